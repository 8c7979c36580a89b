// Tests of group files: export, the file check, missing variables, import, and reading from disk.
#include "VantrelCore/Document/GroupFile.h"

#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/StepTree.h"

#include "ExpectGroupError.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace vantrel {
namespace {

using testsupport::expectGroupError;

Workflow document(std::string_view json) {
    return Workflow::decode(json);
}

bool isHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::vector<std::string> namesOf(const JSONValue& variables) {
    std::vector<std::string> names;
    for (const JSONValue& variable : *variables.asArray())
        names.push_back(variable.asObject()->find("name")->stringValue().value_or("?"));
    return names;
}

// A document with a nested group "sub" (under "outer") to export, its subgroup "leaf", a group "deep"
// used only inside a container, and variables referred to in several ways.
const char* const kSource = R"({"name":"Source","activities":[
    {"id":"before","type":"click","properties":{"text":"{{ignored}}"}},
    {"id":"s1","type":"type_text","visualGroupId":"sub","name":"{{stepName}}",
     "properties":{"text":"Hello {{ User }} and {{total}} but not ${dollar}","outputVariable":"Result",
                   "note":"Plain","list":["looseName","x {{inList}}"],"nested":{"saveToVariable":"Saved"}}},
    {"id":"s2","type":"loop","visualGroupId":"leaf","properties":{},
     "children":[{"id":"c1","type":"set_variable","visualGroupId":"deep","properties":{"variableName":"counter"}}]},
    {"id":"after","type":"click","visualGroupId":"outer","properties":{"text":"{{afterOnly}}"}}],
    "variables":[
     {"id":"v1","name":"USER","type":"string","value":"u","extra":{"keep":true}},
     {"id":"v2","name":"afterOnly","value":"a"},
     "odd",
     {"id":"v3","value":"no name"},
     {"id":"v4","name":"Total","type":"string","value":5},
     {"id":"v5","name":"result","value":"r"},
     {"id":"v6","name":"plain","value":"p"},
     {"id":"v7","name":"looseName","value":"l"},
     {"id":"v8","name":"inlist","value":"i"},
     {"id":"v9","name":"saved","isSecure":"yes","value":"s3cret","defaultValue":"d","default":"x","type":"string"},
     {"id":"v10","name":"counter","value":"0"},
     {"id":"v11","name":"stepName","value":"n"},
     {"id":"v12","name":"dollar","value":"d"}],
    "visualGroups":[
     {"id":"outer","name":"Outer","color":"#22C55E"},
     {"id":"deepParent","name":"Deep parent","parentId":"outer"},
     {"id":"deep","name":"Deep","parentId":"deepParent"},
     {"id":"leaf","name":"Leaf","parentId":"sub","color":"#EF4444"},
     {"id":"sub","name":"Sub","parentId":"outer","color":"#3B82F6"},
     {"id":"unused","name":"Unused","parentId":"sub"}]})";

TEST(GroupFileTest, ExportWritesTheGroupFile) {
    const Workflow source = document(kSource);
    const Workflow before = source;
    const std::string bytes = source.exportGroup("sub");
    EXPECT_EQ(source, before);

    const JSONValue file = JSONValue::parse(bytes);
    const JSONObject& members = *file.asObject();
    std::vector<std::string> keys;
    for (const auto& [key, value] : members)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"activities", "format", "name", "variables", "version",
                                              "visualGroups"}));
    EXPECT_EQ(*members.find("format"), JSONValue("orvo-vantrel-visual-group"));
    EXPECT_EQ(*members.find("name"), JSONValue("Sub"));
    EXPECT_EQ(*members.find("version"), JSONValue(1));

    // The steps of the group at its level, whole, in document order.
    const JSONValue::Array& steps = *members.find("activities")->asArray();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], JSONValue(source.activities[1].raw()));
    EXPECT_EQ(steps[1], JSONValue(source.activities[2].raw()));

    // Placeholders anywhere (blanks allowed), bare names under a key that mentions "variable",
    // placeholders inside lists; in document order, copied whole.
    EXPECT_EQ(namesOf(*members.find("variables")),
              (std::vector<std::string>{"USER", "Total", "result", "inlist", "saved", "counter"}));
    EXPECT_EQ(
        members.find("variables")->asArray()->at(0),
        JSONValue::parse(R"({"id":"v1","name":"USER","type":"string","value":"u","extra":{"keep":true}})"));

    // The exported root loses its parent; groups of nested steps come with their ancestors up to
    // the top; unused subgroups stay behind; document order.
    EXPECT_EQ(*members.find("visualGroups"), JSONValue::parse(R"([
        {"id":"outer","name":"Outer","color":"#22C55E"},
        {"id":"deepParent","name":"Deep parent","color":"#A855F7","parentId":"outer"},
        {"id":"deep","name":"Deep","color":"#A855F7","parentId":"deepParent"},
        {"id":"leaf","name":"Leaf","color":"#EF4444","parentId":"sub"},
        {"id":"sub","name":"Sub","color":"#3B82F6"}])"));
}

TEST(GroupFileTest, ExportLeavesOutSecureValues) {
    const JSONValue file = JSONValue::parse(document(kSource).exportGroup("sub"));
    const JSONValue::Array& variables = *file["variables"]->asArray();
    const JSONValue* saved = nullptr;
    for (const JSONValue& variable : variables) {
        if (*variable["name"] == JSONValue("saved")) saved = &variable;
    }
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(*saved, JSONValue::parse(R"({"id":"v9","name":"saved","isSecure":"yes","type":"string"})"));
}

TEST(GroupFileTest, ExportOfANestedLevel) {
    const Workflow source = document(R"({"activities":[{"id":"L","type":"loop","children":[
        {"id":"a","visualGroupId":"g","properties":{"x":"{{v}}"}},{"id":"b"}]}],
        "variables":[{"name":"V","value":"1"}],"visualGroups":[{"id":"g","name":"Inner"}]})");
    const JSONValue file = JSONValue::parse(source.exportGroup("g"));
    EXPECT_EQ(file["activities"]->asArray()->size(), 1u);
    EXPECT_EQ(namesOf(*file["variables"]), std::vector<std::string>{"V"});
}

TEST(GroupFileTest, ExportFailures) {
    const Workflow source = document(R"({"activities":[{"id":"a","visualGroupId":"full"},
        {"id":"L","type":"loop","children":[{"id":"n","properties":{"bad":1}}]}],
        "visualGroups":[{"id":"full"},{"id":"empty"}]})");
    expectGroupError([&] { (void)source.exportGroup("none"); }, "Group is missing.");
    expectGroupError([&] { (void)source.exportGroup("empty"); }, "Group is empty.");

    Workflow withNaN = source;
    modifyStep(withNaN.activities, "a",
               [](Activity& step) { step.setProperty("n", JSONValue(std::nan(""))); });
    EXPECT_THROW((void)withNaN.exportGroup("full"), JSONEncodeError);
}

struct DecodeCase {
    std::string name;
    std::string text;
    std::string message; // empty: the JSON reader's error
};

TEST(GroupFileTest, DecodeChecksTheMarker) {
    const DecodeCase cases[] = {
        {"Invalid", "{", ""},
        {"Array", "[]", "Choose an exported Vantrel group file."},
        {"NoFormat", R"({"activities":[]})", "Choose an exported Vantrel group file."},
        {"WorkflowFormat", R"({"format":"orvo-vantrel-workflow","activities":[]})",
         "Choose an exported Vantrel group file."},
        {"FormatNotText", R"({"format":["orvo-vantrel-visual-group"],"activities":[]})",
         "Choose an exported Vantrel group file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.empty())
            EXPECT_THROW((void)Workflow::decodeGroupFile(c.text), JSONParseError);
        else
            expectGroupError([&] { (void)Workflow::decodeGroupFile(c.text); }, c.message);
    }
    try {
        (void)Workflow::decodeGroupFile(R"({"format":"orvo-vantrel-visual-group","activities":{}})");
        ADD_FAILURE() << "decoded";
    } catch (const WorkflowLoadError& error) {
        EXPECT_STREQ(error.what(), "The file is not an Orvo Vantrel workflow.");
    }
    const Workflow file = Workflow::decodeGroupFile(
        R"({"format":"orvo-vantrel-visual-group","name":"G","activities":[{"type":"click"}],"visualGroups":[]})");
    EXPECT_EQ(*file.raw.find("format"), JSONValue("orvo-vantrel-visual-group"));
    EXPECT_EQ(file.activities.size(), 1u);
}

TEST(GroupFileTest, MissingVariables) {
    const Workflow target = document(R"({"activities":[],"variables":[{"name":"Known"},{"name":5},"odd"]})");
    const Workflow file = document(R"({"activities":[],"variables":[
        {"name":"known"},{"name":"Total"},{"name":"total"},{"name":"Total"},{"name":""},{"value":"x"},"s",
        {"name":"5"},{"name":"New"}]})");
    EXPECT_EQ(target.missingVariables(file), (std::vector<std::string>{"Total", "total", "New"}));
}

class GroupImportTest : public testing::Test {
protected:
    static Workflow fileFrom(std::string_view json) {
        return Workflow::decodeGroupFile(std::string(R"({"format":"orvo-vantrel-visual-group",)") +
                                         std::string(json.substr(1)));
    }
};

TEST_F(GroupImportTest, ExportedGroupRoundTripsIntoAnotherWorkflow) {
    const Workflow source = document(kSource);
    const Workflow file = Workflow::decodeGroupFile(source.exportGroup("sub"));
    Workflow target =
        document(R"({"activities":[{"id":"t0"}],"variables":[{"id":"tv","name":"user","value":"u",
        "type":"string"}],"visualGroups":[{"id":"mine","name":"Mine"}]})");
    EXPECT_EQ(target.missingVariables(file),
              (std::vector<std::string>{"Total", "result", "inlist", "saved", "counter"}));
    target.importGroup(file, true, 5);

    // Steps: appended, same content, every id fresh, groups re-pointed.
    ASSERT_EQ(target.activities.size(), 3u);
    EXPECT_EQ(target.activities[0].id(), "t0");
    const StepList all = flattened(target.activities);
    ASSERT_EQ(all.size(), 4u);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(isHexId(all[i].id())) << i;
    EXPECT_EQ(all[1].type(), "type_text");
    EXPECT_EQ(all[1].properties(), source.activities[1].properties());
    EXPECT_EQ(all[3].type(), "set_variable");

    // Groups: appended in file order with fresh ids and the same shape.
    const std::vector<VisualGroup> groups = target.visualGroups();
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[0].id, "mine");
    std::map<std::string, VisualGroup> byName;
    for (std::size_t i = 1; i < groups.size(); ++i) {
        EXPECT_TRUE(isHexId(groups[i].id));
        byName[groups[i].name] = groups[i];
    }
    EXPECT_FALSE(byName["Sub"].parentId.has_value());
    EXPECT_FALSE(byName["Outer"].parentId.has_value());
    EXPECT_EQ(byName["Leaf"].parentId, byName["Sub"].id);
    EXPECT_EQ(byName["Deep"].parentId, byName["Deep parent"].id);
    EXPECT_EQ(byName["Deep parent"].parentId, byName["Outer"].id);
    EXPECT_EQ(byName["Leaf"].color, "#EF4444");
    EXPECT_EQ(all[1].visualGroupId(), byName["Sub"].id);
    EXPECT_EQ(all[2].visualGroupId(), byName["Leaf"].id);
    EXPECT_EQ(all[3].visualGroupId(), byName["Deep"].id);
    EXPECT_TRUE(target.belongs(all[3], byName["Outer"].id));

    // Variables: the existing "user" serves; the others are added with fresh ids.
    const std::vector<WorkflowVariable> variables = target.variables();
    ASSERT_EQ(variables.size(), 6u);
    EXPECT_EQ(variables[0].id, "tv");
    for (std::size_t i = 1; i < variables.size(); ++i)
        EXPECT_TRUE(isHexId(variables[i].id));
    EXPECT_EQ(variables[1].name, "Total");
    EXPECT_EQ(variables[1].value, "5");
    EXPECT_EQ(variables[4].name, "saved");
    EXPECT_EQ(variables[4].value, ""); // the secure value stayed in the source
}

TEST_F(GroupImportTest, ImportingTwiceGivesIndependentCopies) {
    const Workflow file = Workflow::decodeGroupFile(document(kSource).exportGroup("sub"));
    Workflow target("Target");
    target.importGroup(file, true, 5);
    const std::size_t variableCount = target.variables().size();
    target.importGroup(file, true, 5);
    EXPECT_EQ(target.variables().size(), variableCount);
    EXPECT_EQ(target.visualGroups().size(), 10u);
    EXPECT_EQ(target.activities.size(), 4u);
    std::set<std::string> ids;
    for (const Activity& step : flattened(target.activities))
        ids.insert(step.id());
    for (const VisualGroup& group : target.visualGroups())
        ids.insert(group.id);
    EXPECT_EQ(ids.size(), 16u);
}

TEST_F(GroupImportTest, WithoutCreateMissingVariablesAreNotAdded) {
    const Workflow file = Workflow::decodeGroupFile(document(kSource).exportGroup("sub"));
    Workflow target("Target");
    target.raw.erase("variables");
    target.importGroup(file, false, 5);
    EXPECT_FALSE(target.raw.contains("variables"));
    EXPECT_EQ(target.activities.size(), 2u);
    EXPECT_EQ(target.visualGroups().size(), 5u);
}

TEST_F(GroupImportTest, EqualVariablesAreDroppedAndDifferentOnesConflict) {
    struct Case {
        std::string name;
        std::string own;
        std::string imported;
        std::string message; // empty: no conflict
    };
    const Case cases[] = {
        {"SameTypeAndValue", R"({"name":"total","type":"string","value":"5"})",
         R"({"name":"Total","type":"string","value":5})", ""},
        {"DifferentValue", R"({"name":"total","type":"string","value":"5"})",
         R"({"name":"Total","type":"string","value":6})",
         "Variable conflict: Total. Rename it before importing this group."},
        {"AbsentTypeIsString", R"({"name":"a","type":"string"})", R"({"name":"A"})", ""},
        {"DifferentType", R"({"name":"a","type":"number"})", R"({"name":"A"})",
         "Variable conflict: A. Rename it before importing this group."},
        {"AbsentValueIsEmpty", R"({"name":"a","value":""})", R"({"name":"a"})", ""},
        {"SecureSpellings", R"({"name":"a","isSecure":true})", R"({"name":"a","isSecure":"YES"})", ""},
        {"SecureDiffers", R"({"name":"a","isSecure":true})", R"({"name":"a","isSecure":"no"})",
         "Variable conflict: a. Rename it before importing this group."},
        {"SecureValuesNotCompared", R"({"name":"pin","isSecure":1,"value":"1234"})",
         R"({"name":"PIN","isSecure":true})", ""},
        {"ObjectValueAsJSONText", R"({"name":"a","value":"{\"k\":1}"})", R"({"name":"a","value":{"k":1}})",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow target = document(R"({"activities":[],"variables":[)" + c.own + "]}");
        const Workflow before = target;
        const Workflow file =
            fileFrom(R"({"activities":[],"visualGroups":[],"variables":[)" + c.imported + "]}");
        if (c.message.empty()) {
            target.importGroup(file, true, 3);
            EXPECT_EQ(*target.raw.find("variables"), *before.raw.find("variables"));
        } else {
            expectGroupError([&] { target.importGroup(file, true, 3); }, c.message);
            EXPECT_EQ(target, before);
        }
    }
}

struct ImportFailure {
    std::string name;
    std::string file;
    int maximumDepth;
    std::string message;
};

TEST_F(GroupImportTest, FailuresReportTheFirstFaultAndChangeNothing) {
    const ImportFailure cases[] = {
        {"VariableNotObject", R"({"activities":[],"variables":["x"]})", 3, "Imported variable has no name."},
        {"VariableEmptyObject", R"({"activities":[],"variables":[{}]})", 3, "Imported variable has no name."},
        {"VariableEmptyName", R"({"activities":[],"variables":[{"name":""}]})", 3,
         "Imported variable has no name."},
        {"VariableNullName", R"({"activities":[],"variables":[{"name":null,"value":1}]})", 3,
         "Imported variable has no name."},
        {"VariableBeforeGroups",
         R"({"activities":[],"variables":[{"value":1}],"visualGroups":[{"id":"a"},{"id":"a"}]})", 3,
         "Imported variable has no name."},
        {"ConflictBeforeGroups", R"({"activities":[],"variables":[{"name":"Taken","value":"other"}]})", 3,
         "Variable conflict: Taken. Rename it before importing this group."},
        {"NoGroupList", R"({"activities":[]})", 3, "Group definitions are missing."},
        {"GroupListNotArray", R"({"activities":[],"visualGroups":{}})", 3, "Group definitions are missing."},
        {"DuplicateBeforeMissingParent",
         R"({"activities":[],"visualGroups":[{"id":"a","parentId":"zz"},{"id":"b"},{"id":"b"}]})", 3,
         "Duplicate group ID."},
        {"DuplicateNumberAndText", R"({"activities":[],"visualGroups":[{"id":1},{"id":"1"}]})", 3,
         "Duplicate group ID."},
        {"MissingParent", R"({"activities":[],"visualGroups":[{"id":"a","parentId":"zz"}]})", 3,
         "Group parent is missing."},
        {"Cycle", R"({"activities":[],"visualGroups":[{"id":"a","parentId":"b"},{"id":"b","parentId":"a"}]})",
         9, "Group hierarchy contains a cycle."},
        {"SelfParent", R"({"activities":[],"visualGroups":[{"id":"a","parentId":"a"}]})", 9,
         "Group hierarchy contains a cycle."},
        {"TooDeep",
         R"({"activities":[],"visualGroups":[{"id":"a"},{"id":"b","parentId":"a"},{"id":"c","parentId":"b"}]})",
         2, "Imported group exceeds maximum depth. Increase it in Settings."},
        {"TooDeepBeforeLaterCycle",
         R"({"activities":[],"visualGroups":[{"id":"a"},{"id":"b","parentId":"a"},{"id":"c","parentId":"b"},
             {"id":"x","parentId":"y"},{"id":"y","parentId":"x"}]})",
         2, "Imported group exceeds maximum depth. Increase it in Settings."},
        {"CycleBeforeLaterTooDeep",
         R"({"activities":[],"visualGroups":[{"id":"x","parentId":"y"},{"id":"y","parentId":"x"},{"id":"a"},
             {"id":"b","parentId":"a"},{"id":"c","parentId":"b"}]})",
         2, "Group hierarchy contains a cycle."},
        {"ChainIntoCycle",
         R"({"activities":[],"visualGroups":[{"id":"z","parentId":"x"},{"id":"x","parentId":"y"},
             {"id":"y","parentId":"x"}]})",
         9, "Group hierarchy contains a cycle."},
        {"TooDeepBeforeUnknownStepGroup",
         R"({"activities":[{"visualGroupId":"zz"}],"visualGroups":[{"id":"a"},{"id":"b","parentId":"a"}]})",
         1, "Imported group exceeds maximum depth. Increase it in Settings."},
        {"StepGroupUnknown", R"({"activities":[{"id":"s","visualGroupId":"g"}],"visualGroups":[]})", 3,
         "Group definition is missing."},
        {"NestedStepGroupUnknown",
         R"({"activities":[{"id":"s","visualGroupId":"a","tryBlock":[{"visualGroupId":"zz"}]}],
             "visualGroups":[{"id":"a"}]})",
         3, "Group definition is missing."},
        {"ShadowedChildrenStepGroupUnknown",
         R"({"activities":[{"id":"s","activities":[],"children":[{"visualGroupId":"zz"}]}],"visualGroups":[]})",
         3, "Group definition is missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow target =
            document(R"({"activities":[{"id":"t"}],"variables":[{"name":"taken","value":"mine"}],
            "visualGroups":[{"id":"mine","note":1}]})");
        const Workflow before = target;
        const Workflow file = fileFrom(c.file);
        expectGroupError([&] { target.importGroup(file, true, c.maximumDepth); }, c.message);
        EXPECT_EQ(target, before);
    }
}

TEST_F(GroupImportTest, LongChainOfGroups) {
    std::string groups = R"({"id":"g0"})";
    for (int i = 1; i < 20000; ++i)
        groups += R"(,{"id":"g)" + std::to_string(i) + R"(","parentId":"g)" + std::to_string(i - 1) + R"("})";
    const Workflow file = fileFrom(R"({"activities":[],"visualGroups":[)" + groups + "]}");
    Workflow target("T");
    expectGroupError([&] { target.importGroup(file, true, 19999); },
                     "Imported group exceeds maximum depth. Increase it in Settings.");
    target.importGroup(file, true, 20000);
    EXPECT_EQ(target.visualGroups().size(), 20000u);
}

TEST_F(GroupImportTest, ColoursOutsideThePaletteBecomeTheDefault) {
    Workflow target("T");
    target.importGroup(fileFrom(R"({"activities":[],"visualGroups":[{"id":"a","color":"#ef4444"},
        {"id":"b","color":"#EF4444"},{"id":"c","color":"red"},{"id":"d"}]})"),
                       true, 3);
    std::vector<std::string> colors;
    for (const VisualGroup& group : target.visualGroups())
        colors.push_back(group.color);
    EXPECT_EQ(colors, (std::vector<std::string>{"#A855F7", "#EF4444", "#A855F7", "#A855F7"}));
}

TEST_F(GroupImportTest, EmptyGroupListImportsPlainSteps) {
    Workflow target("T");
    target.importGroup(
        fileFrom(R"({"activities":[{"id":"x","type":"click"},{"type":"wait"}],"visualGroups":[]})"), true, 3);
    ASSERT_EQ(target.activities.size(), 2u);
    EXPECT_TRUE(isHexId(target.activities[0].id()));
    EXPECT_TRUE(isHexId(target.activities[1].id()));
    EXPECT_EQ(target.activities[1].type(), "wait");
    EXPECT_TRUE(target.visualGroups().empty());
    EXPECT_EQ(*target.raw.find("visualGroups"), JSONValue(JSONValue::Array{}));
}

TEST_F(GroupImportTest, BothActivitiesAndChildrenListsKeepTheirOwnSteps) {
    Workflow target("T");
    target.importGroup(fileFrom(R"({"activities":[{"id":"p","type":"loop",
        "activities":[{"id":"a","name":"from activities","visualGroupId":"g"}],
        "children":[{"id":"c","name":"from children"},7],
        "elseBranch":[{"name":"else"}]}],"visualGroups":[{"id":"g"}]})"),
                       true, 3);
    ASSERT_EQ(target.activities.size(), 1u);
    const JSONObject& step = target.activities[0].raw();
    const JSONValue::Array& activities = *step.find("activities")->asArray();
    const JSONValue::Array& children = *step.find("children")->asArray();
    ASSERT_EQ(activities.size(), 1u);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(*activities[0]["name"], JSONValue("from activities"));
    EXPECT_EQ(*children[0]["name"], JSONValue("from children"));
    EXPECT_TRUE(isHexId(*activities[0]["id"]->asString()));
    EXPECT_TRUE(isHexId(*children[0]["id"]->asString()));
    EXPECT_TRUE(children[0]["properties"]->isObject());
    EXPECT_EQ(*activities[0]["visualGroupId"], JSONValue(target.visualGroups()[0].id));
    EXPECT_TRUE(isHexId(*(*step.find("elseBranch")->asArray())[0]["id"]->asString()));
}

class GroupFileReadTest : public testing::Test {
protected:
    testsupport::TemporaryFolder m_temporary{"vantrel-groupfile-"};
    std::filesystem::path m_folder = m_temporary.path();
};

TEST_F(GroupFileReadTest, ReadsAGroupFileWithABound) {
    const auto path = m_folder / "g.vantrelgroup.json";
    const std::string bytes = document(kSource).exportGroup("sub");
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(readGroupFile(path.string()), Workflow::decodeGroupFile(bytes));

    const auto big = m_folder / "big.vantrelgroup.json";
    {
        std::ofstream out(big, std::ios::binary);
        out << bytes;
        out << std::string(kMaxGroupFileBytes + 1 - bytes.size(), ' ');
    }
    expectGroupError([&] { (void)readGroupFile(big.string()); }, "Group file exceeds 5 MiB.");

    const auto fifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    expectGroupError([&] { (void)readGroupFile(fifo.string()); }, "Choose an exported Vantrel group file.");
    expectGroupError([&] { (void)readGroupFile((m_folder / "missing").string()); },
                     "Choose an exported Vantrel group file.");
}

TEST_F(GroupFileReadTest, FileAtTheLimitIsRead) {
    const auto path = m_folder / "edge.vantrelgroup.json";
    const std::string bytes = R"({"format":"orvo-vantrel-visual-group","activities":[]})";
    {
        std::ofstream out(path, std::ios::binary);
        out << bytes << std::string(kMaxGroupFileBytes - bytes.size(), ' ');
    }
    EXPECT_TRUE(readGroupFile(path.string()).activities.empty());
}

} // namespace
} // namespace vantrel
