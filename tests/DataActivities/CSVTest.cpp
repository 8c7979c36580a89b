// tests/DataActivities/CSVTest.cpp: the CSV reader, and csv_operation reading and writing real files.
#include "VantrelCore/DataActivities/CSV.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/DataTable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using Rows = std::vector<CSV::Row>;
using testsupport::readBytes;
using testsupport::writeBytes;

constexpr const char* kUnclosed = "CSV has an unclosed quoted field.";

struct CSVParseCase {
    std::string name;
    std::string text;
    std::string delimiter;
    Rows rows;
    std::string failure = {};
};

const std::vector<CSVParseCase>& parseCases() {
    static const std::vector<CSVParseCase> cases = {
        {"CRLF", "a,b\r\n1,2\r\n", ",", {{"a", "b"}, {"1", "2"}}},
        {"LF", "a,b\n1,2\n", ",", {{"a", "b"}, {"1", "2"}}},
        {"CR", "a,b\r1,2", ",", {{"a", "b"}, {"1", "2"}}},
        {"QuotedSpecials", "\"x,\ny\"\"z\",w", ",", {{"x,\ny\"z", "w"}}},
        {"QuotedCRLFKept", "\"a\r\nb\"", ",", {{"a\r\nb"}}},
        {"BlankLinesDropped", "\n\na\r\n\r\n\rb\n\n", ",", {{"a"}, {"b"}}},
        {"OnlyCommaIsTwoEmptyFields", "a,b\n,\n", ",", {{"a", "b"}, {"", ""}}},
        {"EndsWithDelimiter", "a,", ",", {{"a", ""}}},
        {"TextAfterClosingQuote", "\"ab\"cd,e", ",", {{"abcd", "e"}}},
        {"QuoteInsideField", "a\"b\",\"\"\"\",c", ",", {{"a\"b\"", "\"", "c"}}},
        {"DoubledQuoteAtEnd", "a,\"\"\"", ",", {}, kUnclosed},
        {"QuoteAfterClosingQuote", "\"a\"\"", ",", {}, kUnclosed},
        {"SpacesKept", " a , \"b\" ", ",", {{" a ", " \"b\" "}}},
        {"Empty", "", ",", {}},
        {"OnlyLineBreaks", "\r\n\n", ",", {}},
        // A line of one empty quoted field is a record, so a one-column table with an empty cell survives.
        {"EmptyQuotedField", "a\n\"\"\n\nb", ",", {{"a"}, {""}, {"b"}}},
        {"EmptyQuotedFieldAtEnd", "\"\"", ",", {{""}}},
        {"Unclosed", "a\n\"bc", ",", {}, kUnclosed},
        {"UnclosedLoneQuote", "\"", ",", {}, kUnclosed},
        {"UnclosedAfterDelimiter", "a,\"b,c\nd", ",", {}, kUnclosed},
        {"TwoCharacterDelimiter", "a||b||c\nx|y", "||", {{"a", "b", "c"}, {"x|y"}}},
        {"TabDelimiter", "a\tb\t\n", "\t", {{"a", "b", ""}}},
        // A quote or a delimiter with a combining mark attached is another character.
        {"CombiningAfterQuote",
         "\"\xCC\x81"
         "a,b",
         ",",
         {{"\"\xCC\x81"
           "a",
           "b"}}},
        {"CombiningAfterDelimiter",
         "a,\xCC\x81"
         "b,c",
         ",",
         {{"a,\xCC\x81"
           "b",
           "c"}}},
        {"CombiningAfterClosingQuote", "\"a\"\xCC\x81\"", ",", {{"a\"\xCC\x81"}}},
        {"PrependBeforeDelimiter", "a\xD8\x80,b", ",", {{"a\xD8\x80,b"}}},
        {"NonASCIIDelimiter",
         "a\xC2\xA7"
         "b\xC2\xA7\xCC\x81"
         "c",
         "\xC2\xA7",
         {{"a", "b\xC2\xA7\xCC\x81"
                "c"}}},
        {"EmojiDelimiter",
         "1\xF0\x9F\x98\x80"
         "2",
         "\xF0\x9F\x98\x80",
         {{"1", "2"}}},
    };
    return cases;
}

class CSVParseTest : public testing::TestWithParam<CSVParseCase> {};

TEST_P(CSVParseTest, ReadsRecordsOrRefuses) {
    const CSVParseCase& c = GetParam();
    try {
        EXPECT_EQ(CSV::parse(c.text, c.delimiter), c.rows);
        EXPECT_EQ(c.failure, "");
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(CSV, CSVParseTest, testing::ValuesIn(parseCases()),
                         [](const auto& info) { return info.param.name; });

TEST(CSVTest, QuotesEveryFieldDoublingQuotes) {
    std::string out;
    CSV::appendQuoted(out, "5\"");
    CSV::appendQuoted(out, "");
    CSV::appendQuoted(out, "\"\"");
    EXPECT_EQ(out, "\"5\"\"\"\"\"\"\"\"\"\"\"");
}

class CSVOperationTest : public testing::Test {
protected:
    testsupport::RunHarness harness;
    testsupport::TemporaryFolder folder;
    std::string file = folder / "data.csv";

    std::string run(JSONObject properties) {
        if (!properties.contains("filePath")) properties.set("filePath", file);
        if (!properties.contains("variable")) properties.set("variable", "T");
        return harness.failure("csv_operation", std::move(properties));
    }
    std::string readFile(std::string_view bytes, JSONObject properties = {}) {
        writeBytes(file, bytes);
        harness.scope().variables->remove("T");
        const std::string failure = run(std::move(properties));
        if (failure != "<no failure>") return failure;
        return harness.value("T").value_or("<nothing stored>");
    }
};

TEST_F(CSVOperationTest, ReadsATableOfStrings) {
    EXPECT_EQ(readFile("\xEF\xBB\xBFName,Age\r\nAnn,41\r\n\r\n\"Bo, Jr\",\r\n"),
              R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":"41"},{"Name":"Bo, Jr","Age":""}]})");
    EXPECT_EQ(readFile("a;b\n1;2", {{"delimiter", ";"}, {"operation", "read"}}),
              R"({"columns":["a","b"],"rows":[{"a":"1","b":"2"}]})");
    EXPECT_EQ(readFile("a,a \n1,2"), R"({"columns":["a","a "],"rows":[{"a":"1","a ":"2"}]})");
    EXPECT_EQ(readFile("h\n\xFF"), "{\"columns\":[\"h\"],\"rows\":[{\"h\":\"\xEF\xBF\xBD\"}]}");
    EXPECT_EQ(harness.variableEvents().back().first, "T");
    // What the step stored is kept as the variable's value: reading it twice gives the same table object.
    EXPECT_EQ(readTable("T", harness.scope()), readTable("T", harness.scope()));
}

TEST_F(CSVOperationTest, ReadFailures) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "CSV must have a header row."},
        {"\r\n\n", "CSV must have a header row."},
        {"a,a\n", "CSV headers must be nonempty and unique."},
        {"a, \t\n", "CSV headers must be nonempty and unique."},
        {"a,b\n1\n", "CSV row width differs from its header."},
        {"a,b\n1,2,3\n", "CSV row width differs from its header."},
        {"a,b\n\"\"\n", "CSV row width differs from its header."},
        {"a\n\"open\n", "CSV has an unclosed quoted field."},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(readFile(bytes), message);
    }
    EXPECT_EQ(readFile("a\n1", {{"variable", " "}}), "csv_operation: variable is required.");
}

TEST_F(CSVOperationTest, PropertyFailuresInOrder) {
    for (const char* delimiter : {"", ";\n", "\"", "\r", "a\"b"}) {
        SCOPED_TRACE(delimiter);
        EXPECT_EQ(run({{"delimiter", delimiter}, {"filePath", " "}}),
                  "CSV delimiter must be nonempty and contain no quotes or newlines.");
    }
    EXPECT_EQ(run({{"filePath", " "}, {"operation", "nope"}}), "csv_operation: filePath is required.");
    EXPECT_EQ(run({{"operation", "Read"}}), "Unknown CSV operation.");
    EXPECT_EQ(run({}), "Could not find file '" + file + "'.");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(run({{"filePath", folder / "fifo"}}), "Could not find file '" + folder / "fifo" + "'.");
}

TEST_F(CSVOperationTest, WritesEveryFieldQuotedWithCRLF) {
    harness.set("T", R"({"columns":["a","b \"q\""],"rows":[{"a":"5\"","b \"q\"":null},)"
                     R"({"a":3,"b \"q\"":true},{"a":{"y":1,"x":[2.5]},"b \"q\"":"line\nbreak"}]})");
    EXPECT_EQ(run({{"operation", "write"}}), "<no failure>");
    EXPECT_EQ(readBytes(file), "\"a\",\"b \"\"q\"\"\"\r\n\"5\"\"\",\"\"\r\n\"3\",\"true\"\r\n"
                               "\"{\"\"x\"\":[2.5],\"\"y\"\":1}\",\"line\nbreak\"\r\n");
    EXPECT_TRUE(harness.variableEvents().empty()); // writing changes no variable

    EXPECT_EQ(run({{"operation", "write"}, {"delimiter", "||"}}), "<no failure>");
    EXPECT_TRUE(readBytes(file).starts_with("\"a\"||\"b \"\"q\"\"\"\r\n"));
}

TEST_F(CSVOperationTest, WrittenTablesReadBackAsTheSameTexts) {
    const std::vector<std::string> tables = {
        R"({"columns":["a","b"],"rows":[{"a":"x, \"y\"\r\nz","b":7},{"a":null,"b":""}]})",
        // A one-column table whose cell is empty: its line holds one empty quoted field.
        R"({"columns":["only"],"rows":[{"only":""},{"only":"x"},{"only":""}]})",
        R"({"columns":["e"],"rows":[]})",
    };
    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        harness.set("T", table);
        ASSERT_EQ(run({{"operation", "write"}}), "<no failure>");
        harness.scope().variables->remove("T");
        ASSERT_EQ(run({{"operation", "read"}}), "<no failure>");
        const auto original = DataTable::parse(table);
        const auto reread = readTable("T", harness.scope());
        ASSERT_EQ(reread->columns(), original.columns());
        ASSERT_EQ(reread->rowCount(), original.rowCount());
        for (std::size_t r = 0; r < original.rowCount(); ++r) {
            for (std::size_t c = 0; c < original.columns().size(); ++c)
                EXPECT_EQ(*reread->cell(r, c).asString(), cellText(original.cell(r, c)));
        }
    }
}

TEST_F(CSVOperationTest, WriteFailures) {
    EXPECT_EQ(run({{"operation", "write"}}), "Table variable 'T' does not exist.");
    harness.set("T", R"({"columns":["a"],"rows":[]})");
    const std::string missing = folder / "no/data.csv";
    EXPECT_EQ(run({{"operation", "write"}, {"filePath", missing}}),
              "Could not write file '" + missing + "': No such file or directory.");
}

} // namespace
} // namespace vantrel
