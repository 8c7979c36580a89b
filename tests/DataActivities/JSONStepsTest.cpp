// tests/DataActivities/JSONStepsTest.cpp: json_operation on real files, and parse_data with a JSON path.
#include "TestSupport/FileBytes.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

class JSONStepsTest : public testing::Test {
protected:
    testsupport::RunHarness harness;
    testsupport::TemporaryFolder folder;
    std::string file = folder / "data.json";

    /// The text stored in V, or the failure message.
    std::string json(JSONObject properties) {
        harness.scope().variables->remove("V");
        if (!properties.contains("variable")) properties.set("variable", "V");
        const std::string failure = harness.failure("json_operation", std::move(properties));
        if (failure != "<no failure>") return failure;
        return harness.value("V").value_or("<nothing stored>");
    }
};

TEST_F(JSONStepsTest, ReadNormalisesTheFile) {
    writeBytes(file, "{\n  \"b\": 1,\n  \"a\": [1, 2.50, \"x/y\"]\n}\n");
    EXPECT_EQ(json({{"filePath", file}}), R"({"a":[1,2.5,"x/y"],"b":1})");
    ASSERT_FALSE(harness.variableEvents().empty());
    EXPECT_EQ(harness.variableEvents().back().first, "V");
    writeBytes(file, "\"\xFF\""); // invalid bytes are replaced, never refused
    EXPECT_EQ(json({{"filePath", file}, {"operation", "read"}}), "\"\xEF\xBF\xBD\"");
}

TEST_F(JSONStepsTest, ReadFailures) {
    writeBytes(file, "{\"a\":");
    EXPECT_EQ(json({{"filePath", file}}), "The text is not valid JSON.");
    EXPECT_EQ(json({{"filePath", folder / "missing.json"}}),
              "Could not find file '" + folder / "missing.json" + "'.");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(json({{"filePath", folder / "fifo"}}), "Could not find file '" + folder / "fifo" + "'.");
    writeBytes(file, "[]");
    EXPECT_EQ(json({{"filePath", file}, {"variable", ""}}), "json_operation: variable is required.");
}

TEST_F(JSONStepsTest, WriteReplacesTheFileWithCompactJSON) {
    writeBytes(file, "old content that is longer");
    harness.set("Doc", "{ \"z\": null, \"a\": {\"d\": true, \"c\": \"\\u00e9\"} }");
    EXPECT_EQ(json({{"operation", "write"}, {"variable", "doc"}, {"filePath", file}}), "<nothing stored>");
    EXPECT_EQ(readBytes(file), "{\"a\":{\"c\":\"\xC3\xA9\",\"d\":true},\"z\":null}");
    EXPECT_TRUE(harness.variableEvents().empty());
}

TEST_F(JSONStepsTest, WriteFailuresLeaveTheFile) {
    writeBytes(file, "old");
    EXPECT_EQ(json({{"operation", "write"}, {"variable", "Missing"}, {"filePath", file}}),
              "Variable 'Missing' does not exist.");
    harness.set("Doc", "{nope}");
    EXPECT_EQ(json({{"operation", "write"}, {"variable", "Doc"}, {"filePath", file}}),
              "The text is not valid JSON.");
    EXPECT_EQ(readBytes(file), "old");
    harness.set("Doc", "1");
    EXPECT_EQ(json({{"operation", "write"}, {"variable", "Doc"}, {"filePath", folder / "no/x.json"}}),
              "Could not write file '" + folder / "no/x.json" + "': No such file or directory.");
}

TEST_F(JSONStepsTest, ParseStoresCompactJSON) {
    harness.set("n", "2");
    EXPECT_EQ(json({{"operation", "parse"}, {"content", " [1, {{n}}, {\"b\":0,\"a\":1}] "}}),
              R"([1,2,{"a":1,"b":0}])");
    EXPECT_EQ(json({{"operation", "parse"}, {"content", "3"}}), "3");
    EXPECT_EQ(json({{"operation", "parse"}, {"content", "\"text\""}}), "\"text\"");
    EXPECT_EQ(json({{"operation", "parse"}}), "The text is not valid JSON.");
    EXPECT_EQ(json({{"operation", "parse"}, {"content", "[1,]"}}), "The text is not valid JSON.");
    EXPECT_EQ(json({{"operation", "READ"}, {"variable", ""}}), "Unknown JSON operation.");
}

// ---- parse_data with a JSON path ----

constexpr const char* kSource =
    R"({"data":{"items":[{"name":"a"},{"name":"b","n":3,"z":null}]},"s":"text","e":""})";
constexpr const char* kSyntax = "Use a JSON path such as $.data.items[0].name.";
constexpr const char* kNotFound = "JSON path was not found.";
constexpr const char* kRange = "JSON array index is out of range.";

struct PathCase {
    std::string name;
    std::string query;
    std::string expected;
    std::string source = kSource;
};

const PathCase kPathCases[] = {
    {"Empty", "", R"({"data":{"items":[{"name":"a"},{"n":3,"name":"b","z":null}]},"e":"","s":"text"})"},
    {"Dollar", "$", R"({"data":{"items":[{"name":"a"},{"n":3,"name":"b","z":null}]},"e":"","s":"text"})"},
    {"DollarDot", "$.", R"({"data":{"items":[{"name":"a"},{"n":3,"name":"b","z":null}]},"e":"","s":"text"})"},
    {"MemberElementMember", "$.data.items[1].name", "b"},
    {"WithoutDollar", "data.items[1].n", "3"},
    {"TrimmedSpacesAndTabs", " \t$.s\t ", "text"},
    {"EndsAtNull", "$.data.items[1].z", "null"},
    {"EndsAtEmptyText", "$.e", ""},
    {"EndsAtArray", "$.data.items", R"([{"name":"a"},{"n":3,"name":"b","z":null}])"},
    {"IndexOnArraySource", "[0]", "1", "[1,2]"},
    {"IndexOnNestedArraySource", "$[1].x", "true", R"([0,{"x":true}])"},
    {"TwoIndexes", "items[0][1]", kSyntax},
    {"EmptyPiece", "a..b", kSyntax},
    {"TrailingDot", "$.data.", kSyntax},
    {"LettersInBrackets", "$.data.items[a]", kSyntax},
    {"NegativeIndex", "$.data.items[-1]", kSyntax},
    {"EmptyBrackets", "$.data.items[]", kSyntax},
    {"BracketInName", "$.da]ta", kSyntax},
    {"MissingMember", "$.data.missing", kNotFound},
    {"MemberCaseSensitive", "$.Data", kNotFound},
    {"NameOnText", "$.s.x", kNotFound},
    {"IndexPastEnd", "$.data.items[2]", kRange},
    {"IndexOnObject", "$.data[0]", kRange},
    {"IndexBeyondRange", "$.data.items[99999999999999999999999]", kRange},
    {"SourceNotJSON", "$", "The source is not valid JSON.", "{nope"},
};

class JSONStepsPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(JSONStepsPathTest, WalksThePathOrRefuses) {
    const PathCase& c = GetParam();
    testsupport::RunHarness harness;
    harness.set("Src", c.source);
    const std::string failure = harness.failure(
        "parse_data", {{"sourceVariable", "src"}, {"query", c.query}, {"saveToVariable", "Out"}});
    EXPECT_EQ(failure == "<no failure>" ? harness.value("Out").value_or("<nothing stored>") : failure,
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(JSONSteps, JSONStepsPathTest, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(JSONStepsTest, ParseDataChecksItsProperties) {
    EXPECT_EQ(harness.failure("parse_data", {{"sourceVariable", "Src"}}), "Variable 'Src' does not exist.");
    harness.set("Src", "[1]");
    EXPECT_EQ(harness.failure("parse_data", {{"sourceVariable", "Src"}, {"format", "JSON"}}),
              "Parse Data supports JSON and XML.");
    EXPECT_EQ(harness.failure("parse_data", {{"sourceVariable", "Src"}, {"format", "json"}}), "<no failure>");
    EXPECT_TRUE(harness.variableEvents().empty()); // no saveToVariable: nothing stored
}

} // namespace
} // namespace vantrel
