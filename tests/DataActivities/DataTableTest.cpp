// tests/DataActivities/DataTableTest.cpp: the table value, its JSON text, reading it and keeping it as a
// variable's value.
#include "VantrelCore/DataActivities/DataTable.h"

#include "TestSupport/PiecesForm.h"
#include "TestSupport/RunHarness.h"
#include "VantrelCore/DataActivities/DataTableInternal.h"
#include "VantrelCore/DataActivities/TableText.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr const char* kShape = "DataTable must contain columns and rows arrays. Use Create DataTable first.";
constexpr const char* kColumns = "Table columns must be nonempty and unique.";
constexpr const char* kRows = "Each table row must contain exactly its declared columns.";

// The reading the table must agree with: the general JSON reader, then the table checks.
DataTable referenceTable(std::string_view text) {
    const JSONValue value = JSONValue::parse(text);
    std::vector<std::string> columns;
    for (const JSONValue& entry : *(*value["columns"]).asArray())
        columns.push_back(entry.stringValue().value_or(""));
    DataTable table(columns);
    for (const JSONValue& row : *(*value["rows"]).asArray()) {
        DataTable::Row cells;
        for (const auto& column : columns)
            cells.push_back(*row[column]);
        table.addRow(std::move(cells));
    }
    return table;
}

TEST(DataTableTest, WritesColumnsAndRowsInColumnOrder) {
    DataTable table({"Name", "Age"});
    EXPECT_EQ(table.json(), R"({"columns":["Name","Age"],"rows":[]})");
    table.addRow({"Ann", 41});
    table.addRow({JSONValue(JSONObject{{"b", 1}, {"a", "x/y"}}), nullptr});
    table.addRow({"quote \" and \\"}); // a short row is padded with null
    EXPECT_EQ(table.json(),
              R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":41},)"
              R"({"Name":{"a":"x/y","b":1},"Age":null},{"Name":"quote \" and \\","Age":null}]})");
    EXPECT_EQ(table.rowJSON(0), R"({"Name":"Ann","Age":41})");
}

TEST(DataTableTest, WritesACellThatCannotBeEncodedAsNull) {
    DataTable table({"x", "y"});
    table.addRow({std::numeric_limits<double>::quiet_NaN(),
                  JSONValue::Array{1, std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(table.json(), R"({"columns":["x","y"],"rows":[{"x":null,"y":null}]})");
}

struct TableParseCase {
    std::string name;
    std::string text;
    std::string expected; // the table's JSON text after reading, or the failure message
};

const TableParseCase kTableParseCases[] = {
    {"Plain", R"({"columns":["a","b"],"rows":[{"a":1,"b":"x"}]})",
     R"({"columns":["a","b"],"rows":[{"a":1,"b":"x"}]})"},
    {"KeysInOtherOrder", R"({"rows":[{"b":true,"a":null}],"columns":["a","b"]})",
     R"({"columns":["a","b"],"rows":[{"a":null,"b":true}]})"},
    {"NestedCells", R"({"columns":["a"],"rows":[{"a":{"z":[1,{"y":2}],"c":"d"}}]})",
     R"({"columns":["a"],"rows":[{"a":{"c":"d","z":[1,{"y":2}]}}]})"},
    {"NumberAndBoolColumnNames", R"({"columns":[3,true,"x"],"rows":[{"3":1,"true":2,"x":3}]})",
     R"({"columns":["3","true","x"],"rows":[{"3":1,"true":2,"x":3}]})"},
    {"CaseDifferentColumns", R"({"columns":["a","A"],"rows":[]})", R"({"columns":["a","A"],"rows":[]})"},
    {"LeadingSpaceKept", R"({"columns":[" a"],"rows":[{" a":"v"}]})",
     R"({"columns":[" a"],"rows":[{" a":"v"}]})"},
    {"LineBreakIsNotBlank", R"({"columns":["\n"],"rows":[]})", R"({"columns":["\n"],"rows":[]})"},
    {"BigIntegerCell", R"({"columns":["a"],"rows":[{"a":123456789012345678901234567890}]})",
     R"({"columns":["a"],"rows":[{"a":1.2345678901234568e+29}]})"},
    {"EscapesAndPairs", R"({"columns":["\u00e9"],"rows":[{"\u00e9":"\ud83d\ude00 \t"}]})",
     "{\"columns\":[\"\xC3\xA9\"],\"rows\":[{\"\xC3\xA9\":\"\xF0\x9F\x98\x80 \\t\"}]}"},
    {"NotJSON", R"({"columns":["a"],"rows":[)", kShape},
    {"Empty", "", kShape},
    {"NotAnObject", R"([1,2])", kShape},
    {"MissingRows", R"({"columns":["a"]})", kShape},
    {"RowsNotArray", R"({"columns":["a"],"rows":{}})", kShape},
    {"LoneSurrogate", R"({"columns":["a"],"rows":[{"a":"\ud800"}]})", kShape},
    {"NoColumns", R"({"columns":[],"rows":[]})", kColumns},
    {"BlankColumn", R"({"columns":["a"," \t"],"rows":[]})", kColumns},
    {"NullColumn", R"({"columns":[null],"rows":[]})", kColumns},
    {"RepeatedColumn", R"({"columns":["a","a"],"rows":[]})", kColumns},
    {"RepeatedAfterNumberText", R"({"columns":["1",1],"rows":[]})", kColumns},
    {"ColumnsCheckedBeforeRows", R"({"columns":["a","a"],"rows":[5]})", kColumns},
    {"RowMissingColumn", R"({"columns":["a","b"],"rows":[{"a":1}]})", kRows},
    {"RowExtraKey", R"({"columns":["a"],"rows":[{"a":1,"b":2}]})", kRows},
    {"RowWrongKey", R"({"columns":["a"],"rows":[{"A":1}]})", kRows},
    {"RowNotObject", R"({"columns":["a"],"rows":[[1]]})", kRows},
    {"RowNestedNotObject", R"({"columns":["a"],"rows":[{"a":[]},[{"a":1}]]})", kRows},
};

class DataTableParseTest : public testing::TestWithParam<TableParseCase> {};

TEST_P(DataTableParseTest, ReadsOrRefuses) {
    const TableParseCase& c = GetParam();
    try {
        EXPECT_EQ(DataTable::parse(c.text).json(), c.expected);
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(DataTable, DataTableParseTest, testing::ValuesIn(kTableParseCases),
                         [](const auto& info) { return info.param.name; });

TEST(DataTableTest, FastReadingAgreesWithTheJSONReader) {
    const std::vector<std::string> texts = {
        R"({"columns":["a","b","c"],"rows":[{"a":-0,"b":1e-400,"c":18446744073709551615},{"c":0.1,"b":-2.5e300,"a":""}]})",
        R"({"columns":["k"],"rows":[{"k":"x"},{"k":[]},{"k":{}}]})",
        R"(  {"columns":["k"], "rows":[ {"k" : "\"\\\/\b\f\n\r\t"} ]}  )",
        R"({"columns":["x"],"columns":["k"],"rows":[{"k":1}]})",
        R"({"columns":["k"],"rows":[{"k":1,"k":2}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DataTable::parse(text), referenceTable(text));
    }
}

TEST(DataTableTest, CellTextOfEachKind) {
    EXPECT_EQ(cellText("x y"), "x y");
    EXPECT_EQ(cellText(nullptr), "");
    EXPECT_EQ(cellText(42), "42");
    EXPECT_EQ(cellText(2.5), "2.5");
    EXPECT_EQ(cellText(true), "true");
    EXPECT_EQ(cellText(JSONObject{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");
}

class DataTableStoreTest : public testing::Test {
protected:
    testsupport::RunHarness harness;
    std::shared_ptr<const DataTable> table = [] {
        auto made = std::make_shared<DataTable>(std::vector<std::string>{"Name", "Age"});
        made->addRow({"Ann", 41});
        return std::shared_ptr<const DataTable>(std::move(made));
    }();
};

TEST_F(DataTableStoreTest, AStoredTableIsReadWithoutParsingWhateverTheNameCase) {
    storeTable(harness.runner, "People", table, harness.scope());
    EXPECT_EQ(harness.value("people"), table->json());
    ASSERT_EQ(harness.variableEvents().size(), 1u);
    EXPECT_EQ(harness.variableEvents()[0].first, "People");
    EXPECT_EQ(readTable("PEOPLE", harness.scope()), table); // the same object: no parse
}

TEST_F(DataTableStoreTest, AnyOtherWriteDropsTheKeptTable) {
    storeTable(harness.runner, "People", table, harness.scope());
    harness.set("People", table->json()); // the same text, written by something else
    const auto reread = readTable("People", harness.scope());
    EXPECT_NE(reread, table);
    EXPECT_EQ(*reread, *table);

    harness.set("People", R"({"columns":["Other"],"rows":[]})");
    EXPECT_EQ(readTable("People", harness.scope())->columns(), std::vector<std::string>{"Other"});
}

TEST_F(DataTableStoreTest, AKeptFormOfAnotherKindIsNotTakenForATable) {
    harness.scope().variables->set("People",
                                   VariableValue::kept(std::make_shared<const testsupport::PiecesForm>(
                                       std::string(R"({"columns":["x"],"rows":[]})"))));
    EXPECT_EQ(readTable("People", harness.scope())->columns(), std::vector<std::string>{"x"});
}

TEST_F(DataTableStoreTest, AMissingVariableIsNamedInTheFailure) {
    try {
        (void)readTable("Missing", harness.scope());
        FAIL() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), "Table variable 'Missing' does not exist.");
    }
}

TEST_F(DataTableStoreTest, APlaceholderOfAStoredTableIsNotParsedAgain) {
    storeTable(harness.runner, "People", table, harness.scope());
    const std::string text = *harness.value("People");
    EXPECT_EQ(tableFromText("{{people}}", text, harness.scope()), table);
    EXPECT_EQ(tableFromText("${ People }", text, harness.scope()), table);
    const auto other =
        tableFromText("{{People}}", R"({"columns":["Name","Age"],"rows":[]})", harness.scope());
    EXPECT_NE(other, table);
    EXPECT_EQ(other->rowCount(), 0u);
    const auto literal = tableFromText(text, text, harness.scope());
    EXPECT_NE(literal, table);
    EXPECT_EQ(*literal, *table);
}

TEST_F(DataTableStoreTest, ATableWithAnUnwritableCellIsKeptOnlyAsItsText) {
    auto odd = std::make_shared<DataTable>(std::vector<std::string>{"x"});
    odd->addRow({std::numeric_limits<double>::infinity()});
    storeTable(harness.runner, "Odd", odd, harness.scope());
    const auto reread = readTable("Odd", harness.scope());
    ASSERT_EQ(reread->rowCount(), 1u);
    EXPECT_TRUE(reread->cell(0, 0).isNull()); // what the text says, not the infinity
}

// A table written in one piece with its row positions (as the database step writes its result) is kept
// together with that text, and the next table steps read and change it as if it had been parsed.
TEST_F(DataTableStoreTest, ATableWrittenInOnePieceIsKeptWithItsText) {
    auto large = std::make_shared<DataTable>(std::vector<std::string>{"a", "b"});
    for (int i = 0; i < 600; ++i)
        large->addRow({static_cast<double>(i), "v" + std::to_string(i)});
    TableText text;
    text.text = large->json();
    std::size_t at = text.text.find(R"(,"rows":[)") + 9;
    for (std::size_t r = 0; r < large->rowCount(); ++r) {
        text.rowStarts.push_back(at);
        at += large->rowJSON(r).size() + 1;
    }
    const std::string written = text.text;
    outputTableText(harness.runner, Activity("database_query", "Step", {{"saveToVariable", "T"}}), large,
                    std::move(text), harness.scope());
    EXPECT_EQ(harness.value("T"), written);
    EXPECT_EQ(readTable("T", harness.scope()), large); // kept, not parsed

    harness.execute("datatable_set_cell", {{"tableVariable", "T"}, {"rowIndex", "300"}, {"columnName", "b"}});
    harness.execute("datatable_get_row",
                    {{"tableVariable", "T"}, {"rowIndex", "599"}, {"saveToVariable", "R"}});
    auto expected = std::make_shared<DataTable>(*large);
    expected->setCell(300, 1, "");
    EXPECT_EQ(harness.value("T"), expected->json());
    EXPECT_EQ(harness.value("R"), R"({"a":599,"b":"v599"})");
}

// A preview of a kept table is the start of its text, cut between characters, and writes only the rows
// it shows: the whole text is still unwritten afterwards.
TEST(DataTableTest, APreviewOfAKeptTableIsTheStartOfItsText) {
    auto table = std::make_shared<DataTable>(std::vector<std::string>{"name"});
    for (int i = 0; i < 5000; ++i)
        table->addRow({"\u00e9t\u00e9 " + std::to_string(i)});
    const std::string text = table->json();
    const VariableValue value = tableValue(table);
    ASSERT_NE(value.form(), nullptr);
    for (const std::size_t bound : {0u, 1u, 30u, 31u, 32u, 33u, 100u}) {
        SCOPED_TRACE(bound);
        const auto preview = value.preview(bound);
        EXPECT_TRUE(preview.cut);
        EXPECT_TRUE(text.starts_with(preview.text));
        EXPECT_TRUE(isValidUTF8(preview.text));
        EXPECT_GE(preview.text.size() + 1, bound); // an é is two bytes: at most one is left out
    }
    EXPECT_FALSE(value.hasText());
    EXPECT_EQ(value.preview(text.size()), (VariableValue::Preview{text, false}));
}

TEST(DataTableTest, ChangingACopyLeavesTheOriginal) {
    DataTable original({"a"});
    original.addRow({"x"});
    original.addRow({"y"});
    DataTable copy = original;
    copy.setCell(0, 0, "changed");
    copy.reorderRows({1});
    EXPECT_EQ(original.json(), R"({"columns":["a"],"rows":[{"a":"x"},{"a":"y"}]})");
    EXPECT_EQ(copy.json(), R"({"columns":["a"],"rows":[{"a":"y"}]})");
}

// Tables of several hundred rows hold them in several shared nodes: a change to a copy, at a node's
// edge or past the last full node, must leave every other copy as it was.
TEST(DataTableTest, CopiesOfLargeTablesStayIndependent) {
    auto numbered = [](std::size_t count) {
        DataTable table({"n"});
        for (std::size_t i = 0; i < count; ++i)
            table.addRow({static_cast<double>(i)});
        return table;
    };
    const DataTable original = numbered(600);
    const std::string originalText = original.json();

    DataTable changed = original;
    for (std::size_t row : {0u, 255u, 256u, 599u})
        changed.setCell(row, 0, "x");
    changed.addRow({"added"});
    DataTable expected = numbered(600);
    for (std::size_t row : {0u, 255u, 256u, 599u})
        expected.setCell(row, 0, "x");
    expected.addRow({"added"});
    EXPECT_EQ(changed.json(), expected.json());
    EXPECT_EQ(changed.rowCount(), 601u);

    DataTable full = numbered(512); // sixteen full bottom nodes: the next row starts another
    const DataTable fullCopy = full;
    full.addRow({"next"});
    EXPECT_EQ(fullCopy.rowCount(), 512u);
    EXPECT_EQ(full.cell(512, 0), JSONValue("next"));

    DataTable reordered = original;
    std::vector<std::size_t> order;
    for (std::size_t i = 600; i-- > 0;)
        order.push_back(i);
    order.push_back(300);
    reordered.reorderRows(order);
    ASSERT_EQ(reordered.rowCount(), 601u);
    EXPECT_EQ(reordered.cell(0, 0), JSONValue(599));
    EXPECT_EQ(reordered.cell(599, 0), JSONValue(0));
    EXPECT_EQ(reordered.cell(600, 0), JSONValue(300));
    reordered.setCell(600, 0, "changed");
    EXPECT_EQ(reordered.cell(299, 0), JSONValue(300)); // the repeated row is still shared, not changed

    EXPECT_EQ(original.json(), originalText);
    EXPECT_EQ(DataTable::parse(originalText), original);
}

// A walk lets go of the rows it has handed out in a copy of its own: the table it was made from, a copy
// changed while it walks, and a second walk over the same rows (a loop inside a loop) keep every row.
TEST(DataTableTest, AWalkLetsGoOfRowsInItsOwnCopyOnly) {
    DataTable original({"n"});
    for (std::size_t i = 0; i < 600; ++i)
        original.addRow({static_cast<double>(i)});
    const std::string originalText = original.json();
    DataTable changing = original;

    DataTable::RowWalk outer(original);
    std::size_t outerIndex = 0;
    while (!outer.atEnd()) {
        ASSERT_EQ(outer.next(), original.rowJSON(outerIndex)) << outerIndex;
        changing.setCell(outerIndex, 0, "done");
        if (outerIndex % 250 == 0) {
            // Walks the version changed so far, sharing its unchanged rows with `outer` and `original`.
            DataTable::RowWalk inner(changing);
            for (std::size_t i = 0; !inner.atEnd(); ++i)
                ASSERT_EQ(inner.next(), changing.rowJSON(i)) << outerIndex << " " << i;
        }
        ++outerIndex;
    }
    EXPECT_EQ(outerIndex, 600u);
    EXPECT_EQ(original.json(), originalText);
    for (std::size_t i = 0; i < 600; ++i)
        ASSERT_EQ(changing.cell(i, 0), JSONValue("done")) << i;

    DataTable::RowWalk empty{DataTable({"n"})};
    EXPECT_TRUE(empty.atEnd());
}

} // namespace
} // namespace vantrel
