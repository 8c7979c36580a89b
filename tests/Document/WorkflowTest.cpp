// Tests of the workflow document: a new document, the file reader and writer, and saving.
#include "VantrelCore/Document/Workflow.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace vantrel {
namespace {

JSONObject objectOf(std::string_view json) {
    return *JSONValue::parse(json).asObject();
}

JSONObject encodedObject(const Workflow& workflow) {
    return *JSONValue::parse(workflow.encoded()).asObject();
}

TEST(WorkflowTest, NewDocumentHoldsExactlyTheDefaults) {
    const Workflow workflow("Invoices", {Activity("click", "Click", {})});
    EXPECT_EQ(workflow.raw, objectOf(R"({"format":"orvo-vantrel-workflow","version":1,"name":"Invoices",
                                        "variables":[]})"));
    EXPECT_EQ(workflow.activities.size(), 1u);
    EXPECT_EQ(workflow.name(), "Invoices");
}

TEST(WorkflowTest, NameReadsTextFormOrUntitled) {
    Workflow workflow;
    workflow.raw.erase("name");
    EXPECT_EQ(workflow.name(), "Untitled");
    workflow.raw.set("name", JSONValue::Array{});
    EXPECT_EQ(workflow.name(), "Untitled");
    workflow.raw.set("name", 7);
    EXPECT_EQ(workflow.name(), "7");
    workflow.setName("Payroll");
    EXPECT_EQ(*workflow.raw.find("name"), JSONValue("Payroll"));
}

TEST(WorkflowTest, EncodedWritesFormatVersionAndSortedMembers) {
    Workflow workflow("W");
    workflow.raw.set("format", "something else");
    workflow.raw.erase("version");
    workflow.raw.set("visualGroups", JSONValue::Array{});
    workflow.raw.set("zzUnknown", objectOf(R"({"keep":["a/b"]})"));
    workflow.activities.emplace_back(objectOf(R"({"id":"s1","type":"click","custom":{"x":1}})"));
    const Workflow before = workflow;

    const std::string text = workflow.encoded();
    EXPECT_EQ(workflow, before); // writing does not change the document
    const JSONObject written = *JSONValue::parse(text).asObject();
    EXPECT_EQ(*written.find("format"), JSONValue("orvo-vantrel-workflow"));
    EXPECT_EQ(*written.find("version"), JSONValue(1));
    EXPECT_EQ(*written.find("zzUnknown"), JSONValue(objectOf(R"({"keep":["a/b"]})")));
    EXPECT_EQ(*written.find("activities"),
              JSONValue(JSONValue::Array{JSONValue(objectOf(R"({"id":"s1","type":"click","custom":{"x":1},
                                                               "properties":{}})"))}));
    // Sorted keys at the top; one member per line; the solidus is not escaped.
    std::size_t last = 0;
    for (const char* key : {"\"activities\"", "\"format\"", "\"name\"", "\"variables\"", "\"version\"",
                            "\"visualGroups\"", "\"zzUnknown\""}) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_NE(text.find("a/b"), std::string::npos);
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST(WorkflowTest, VersionOneIsWrittenAsAnInteger) {
    const std::string text = Workflow("W").encoded();
    const std::size_t at = text.find("\"version\"");
    ASSERT_NE(at, std::string::npos);
    std::size_t value = text.find_first_not_of(" :", at + 9);
    EXPECT_EQ(text.substr(value, text.find_first_of(",\n}", value) - value), "1");
}

TEST(WorkflowTest, NumbersKeepTheirForm) {
    Workflow workflow("W");
    Activity step("set", "n", {});
    step.setProperty("half", JSONValue(2.5));
    step.setProperty("big", JSONValue(1e15));
    step.setProperty("whole", JSONValue(999999999999999.0));
    workflow.activities.push_back(step);
    const std::string text = workflow.encoded();
    EXPECT_NE(text.find("2.5"), std::string::npos);
    EXPECT_NE(text.find("999999999999999"), std::string::npos);
    EXPECT_EQ(text.find("1000000000000000"), std::string::npos); // 1e15 is in floating-point form
    EXPECT_EQ(Workflow::decode(text), workflow);
}

TEST(WorkflowTest, NonFiniteNumberFailsToEncode) {
    Workflow workflow("W");
    Activity step("set", "n", {});
    step.setProperty("bad", JSONValue(std::nan("")));
    workflow.activities.push_back(step);
    EXPECT_THROW((void)workflow.encoded(), JSONEncodeError);
}

struct DecodeFailure {
    std::string name;
    std::string text;
    bool parseError; // the JSON reader's error rather than "not a workflow"
};

TEST(WorkflowTest, DecodeRefusesWhatIsNotAWorkflow) {
    const DecodeFailure cases[] = {
        {"Array", "[]", false},
        {"Number", "3", false},
        {"NeitherActivitiesNorWrapper", R"({"name":"x"})", false},
        {"WrapperNotObject", R"({"workflow":[1]})", false},
        {"ActivitiesObjectBesideWrapper", R"({"activities":{},"workflow":{"activities":[]}})", false},
        {"WrapperWithoutActivities", R"({"workflow":{"name":"x"}})", false},
        {"ActivitiesNull", R"({"activities":null})", false},
        {"Truncated", "{", true},
        {"Empty", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.parseError) {
            EXPECT_THROW((void)Workflow::decode(c.text), JSONParseError);
        } else {
            try {
                (void)Workflow::decode(c.text);
                ADD_FAILURE() << "decoded";
            } catch (const WorkflowLoadError& error) {
                EXPECT_STREQ(error.what(), "The file is not an Orvo Vantrel workflow.");
            }
        }
    }
}

TEST(WorkflowTest, DecodeUnwrapsWorkflowMember) {
    const Workflow workflow = Workflow::decode(R"({"workflow":{"name":"A","activities":[]},"extra":1})");
    EXPECT_EQ(workflow.name(), "A");
    EXPECT_TRUE(workflow.activities.empty());
    EXPECT_FALSE(workflow.raw.contains("extra"));
    EXPECT_FALSE(workflow.raw.contains("workflow"));
}

TEST(WorkflowTest, DecodeNormalisesStepsAndFillsDefaults) {
    const Workflow workflow = Workflow::decode(R"({"activities":[1,{"type":"click"},"x"]})");
    ASSERT_EQ(workflow.activities.size(), 1u);
    EXPECT_EQ(workflow.activities[0].id().size(), 36u);
    EXPECT_EQ(*workflow.activities[0].raw().find("properties"), JSONValue(JSONObject{}));
    EXPECT_EQ(workflow.name(), "Untitled");
    EXPECT_FALSE(workflow.raw.contains("activities"));

    const JSONObject written = encodedObject(workflow);
    EXPECT_EQ(*written.find("format"), JSONValue("orvo-vantrel-workflow"));
    EXPECT_EQ(*written.find("version"), JSONValue(1));
    EXPECT_EQ(*written.find("name"), JSONValue("Untitled"));
    EXPECT_EQ(*written.find("variables"), JSONValue(JSONValue::Array{}));
    // The fresh id is now permanent.
    EXPECT_EQ(Workflow::decode(workflow.encoded()).activities[0].id(), workflow.activities[0].id());
}

TEST(WorkflowTest, FormatIsRewrittenAndVersionKept) {
    const Workflow workflow = Workflow::decode(
        R"({"format":"other","version":7,"name":{"x":1},"variables":"odd","activities":[]})");
    EXPECT_EQ(workflow.name(), "Untitled"); // the file's own "name" wins, even without a text form
    const JSONObject written = encodedObject(workflow);
    EXPECT_EQ(*written.find("format"), JSONValue("orvo-vantrel-workflow"));
    EXPECT_EQ(*written.find("version"), JSONValue(7));
    EXPECT_EQ(*written.find("variables"), JSONValue("odd"));
    EXPECT_EQ(*written.find("name"), JSONValue(objectOf(R"({"x":1})")));
}

TEST(WorkflowTest, RoundTripKeepsUnknownMembers) {
    const char* text = R"({"activities":[{"id":"s","type":"loop","mystery":[1,{"a":null}],
        "children":[{"id":"c","properties":{"p":"q"},"inner":true}]}],
        "format":"orvo-vantrel-workflow","name":"W","future":{"x":[true]},"variables":[{"id":"v","name":"n",
        "extra":5}],"version":1,"visualGroups":[{"id":"g","name":"G","color":"#A855F7","note":1}]})";
    const Workflow workflow = Workflow::decode(text);
    EXPECT_EQ(Workflow::decode(workflow.encoded()), workflow);
    const JSONValue expected = JSONValue::parse(text);
    JSONValue written = JSONValue::parse(workflow.encoded());
    // Only the normalisation of steps (an empty "properties") differs from the file.
    written.asObject()->find("activities")->asArray()->at(0).asObject()->erase("properties");
    EXPECT_EQ(written, expected);
}

TEST(WorkflowTest, EqualValuesHashAlike) {
    // Member order in the text and -0 against 0 do not matter to equality, so not to the hash either.
    const char* text =
        R"({"name":"W","n":0,"activities":[{"id":"s","type":"click","properties":{"a":1,"b":2}}],
        "variables":[{"id":"v","name":"x","value":"1"}],"visualGroups":[{"id":"g","name":"G","parentId":"p"}]})";
    const char* reordered = R"({"activities":[{"properties":{"b":2,"a":1},"type":"click","id":"s"}],"n":-0,
        "visualGroups":[{"parentId":"p","name":"G","id":"g"}],"variables":[{"value":"1","name":"x","id":"v"}],
        "name":"W"})";
    const Workflow a = Workflow::decode(text);
    const Workflow b = Workflow::decode(reordered);
    ASSERT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.activities[0].hash(), b.activities[0].hash());
    EXPECT_EQ(a.activities[0].hash(), JSONValue(a.activities[0].raw()).hash());
    EXPECT_EQ(a.visualGroups(), b.visualGroups());
    EXPECT_EQ(a.visualGroups()[0].hash(), b.visualGroups()[0].hash());
    EXPECT_EQ(a.variables()[0].hash(), b.variables()[0].hash());
}

class WorkflowSaveTest : public testing::Test {
protected:
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    testsupport::TemporaryFolder m_temporary{"vantrel-workflow-"};
    std::filesystem::path m_folder = m_temporary.path();
};

TEST_F(WorkflowSaveTest, SaveWritesTheEncodedFile) {
    Workflow workflow("Saved", {Activity("click", "Click", {})});
    const auto path = m_folder / "w.vantrel.json";
    workflow.save(path.string());
    EXPECT_EQ(read(path), workflow.encoded());
    EXPECT_EQ(Workflow::decode(read(path)), workflow);

    workflow.setName("Again");
    workflow.save(path.string());
    EXPECT_EQ(Workflow::decode(read(path)).name(), "Again");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}

TEST_F(WorkflowSaveTest, SavedFileReadsBackWithUnknownMembers) {
    const char* text =
        R"({"activities":[{"id":"s","type":"loop","properties":{"p":"q"},"mystery":[1,{"a":null}],
        "children":[{"id":"c","properties":{},"inner":true}]}],"format":"orvo-vantrel-workflow","name":"W",
        "future":{"x":[true,"a/b"]},"variables":[{"id":"v","name":"n","extra":5}],"version":3,
        "visualGroups":[{"id":"g","name":"G","color":"#A855F7","note":1}]})";
    const auto path = m_folder / "w.vantrel.json";
    { std::ofstream(path) << "old content"; }
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    Workflow::decode(text).save(path.string());
    EXPECT_EQ(JSONValue::parse(read(path)), JSONValue::parse(text));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Only the target is left: the temporary file became it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}

TEST_F(WorkflowSaveTest, SaveFailsWithoutTouchingTheTarget) {
    Workflow workflow("W");
    const auto path = m_folder / "w.vantrel.json";
    { std::ofstream(path) << "old"; }
    Activity step("set", "n", {});
    step.setProperty("bad", JSONValue(INFINITY));
    workflow.activities.push_back(step);
    EXPECT_THROW(workflow.save(path.string()), JSONEncodeError);
    EXPECT_EQ(read(path), "old");
    EXPECT_THROW(Workflow("W").save((m_folder / "missing" / "w.json").string()), std::system_error);
}

} // namespace
} // namespace vantrel
