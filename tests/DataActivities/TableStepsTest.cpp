// tests/DataActivities/TableStepsTest.cpp: the seven datatable_ steps, their failures and their kept tables.
#include "TestSupport/RunHarness.h"
#include "VantrelCore/DataActivities/DataTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel {
namespace {

constexpr const char* kPeople =
    R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":41},{"Name":"Bo","Age":null}]})";
constexpr const char* kRowIndex = "Row index must be inside the table (indices start at zero).";

struct StepCase {
    std::string name;
    std::string type;
    JSONObject properties;
    std::string expected;                       // the variable's text afterwards, or the failure message
    std::string variable = "R";                 // where the result is looked for
    std::optional<std::string> table = kPeople; // the text of the variable T before the step
    std::vector<std::pair<std::string, std::string>> extra = {};
};

JSONObject props(std::initializer_list<JSONObject::Member> members) {
    return JSONObject(members);
}

const std::vector<StepCase>& stepCases() {
    static const std::vector<StepCase> cases = {
        // datatable_create
        {"CreateTrimsNames", "datatable_create",
         props({{"columns", " Name ,\tAge "}, {"saveToVariable", "R"}}),
         R"({"columns":["Name","Age"],"rows":[]})"},
        {"CreateNamesDifferingInCase", "datatable_create",
         props({{"columns", "a,A"}, {"saveToVariable", "R"}}), R"({"columns":["a","A"],"rows":[]})"},
        {"CreateTwoCommas", "datatable_create", props({{"columns", "a,,b"}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique."},
        {"CreateTrailingComma", "datatable_create", props({{"columns", "a,b,"}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique."},
        {"CreateRepeated", "datatable_create", props({{"columns", "a,b, a"}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique."},
        {"CreateSpacesAndComma", "datatable_create", props({{"columns", " , "}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique."},
        {"CreateOnlySpaces", "datatable_create", props({{"columns", "   "}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique."},
        {"CreateOnlySpacesAndTabs", "datatable_create", props({{"columns", " \t "}}),
         "Columns must be nonempty and unique."},
        {"CreateEmptyList", "datatable_create", props({{"columns", ""}, {"saveToVariable", "R"}}),
         "datatable_create: columns is required."},
        {"CreateWithoutList", "datatable_create", props({{"saveToVariable", "R"}}),
         "datatable_create: columns is required."},
        {"CreateOnlyLineBreak", "datatable_create", props({{"columns", " \n "}, {"saveToVariable", "R"}}),
         "datatable_create: columns is required."},
        {"CreateBlankPlaceholder",
         "datatable_create",
         props({{"columns", "{{cols}}"}, {"saveToVariable", "R"}}),
         "Columns must be nonempty and unique.",
         "R",
         std::nullopt,
         {{"cols", "  "}}},
        {"CreateWithoutTarget", "datatable_create", props({{"columns", "a"}}),
         "datatable_create: saveToVariable is required."},
        {"CreateTargetResolved",
         "datatable_create",
         props({{"columns", "a"}, {"saveToVariable", "{{target}}"}}),
         R"({"columns":["a"],"rows":[]})",
         "Made",
         std::nullopt,
         {{"target", "Made"}}},
        // common start
        {"MissingTable", "datatable_get_row", props({{"tableVariable", "Nope"}}),
         "Table variable 'Nope' does not exist."},
        {"MissingTableBeforeType", "datatable_shuffle", props({{"tableVariable", "Nope"}}),
         "Table variable 'Nope' does not exist."},
        {"BlankTableName", "datatable_get_row", props({{"tableVariable", " "}}),
         "datatable_get_row: tableVariable is required."},
        {"NotATable", "datatable_get_row", props({{"tableVariable", "T"}}),
         "DataTable must contain columns and rows arrays. Use Create DataTable first.", "R", "[1,2]"},
        {"UnknownType", "datatable_shuffle", props({{"tableVariable", "T"}}), "Unknown DataTable activity."},
        // datatable_add_row
        {"AddRowFillsNull", "datatable_add_row",
         props({{"tableVariable", "t"}, {"rowData", R"({"Name":"Cy"})"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":41},{"Name":"Bo","Age":null},{"Name":"Cy","Age":null}]})",
         "T"},
        {"AddRowKeepsTypes", "datatable_add_row",
         props({{"tableVariable", "T"}, {"rowData", R"({"Age":7.5,"Name":{"b":[true],"a":1}})"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":{"a":1,"b":[true]},"Age":7.5}]})", "T",
         R"({"columns":["Name","Age"],"rows":[]})"},
        {"AddRowUndeclared", "datatable_add_row",
         props({{"tableVariable", "T"}, {"rowData", R"({"Name":"x","age":1})"}}),
         "Row contains an undeclared column."},
        {"AddRowArray", "datatable_add_row", props({{"tableVariable", "T"}, {"rowData", "[1]"}}),
         "Row data must be a JSON object."},
        {"AddRowNotJSON", "datatable_add_row", props({{"tableVariable", "T"}, {"rowData", "{Name:1}"}}),
         "Row data must be a JSON object."},
        // datatable_get_row and the row index
        {"GetRowDefaultsToFirst", "datatable_get_row",
         props({{"tableVariable", "T"}, {"saveToVariable", "R"}}), R"({"Name":"Ann","Age":41})"},
        {"GetRowPlusSign", "datatable_get_row",
         props({{"tableVariable", "T"}, {"rowIndex", "+1"}, {"saveToVariable", "R"}}),
         R"({"Name":"Bo","Age":null})"},
        {"GetRowIndexAsNumber", "datatable_get_row",
         props({{"tableVariable", "T"}, {"rowIndex", 1}, {"saveToVariable", "R"}}),
         R"({"Name":"Bo","Age":null})"},
        {"GetRowIndexPlaceholder",
         "datatable_get_row",
         props({{"tableVariable", "T"}, {"rowIndex", "{{i}}"}, {"saveToVariable", "R"}}),
         R"({"Name":"Bo","Age":null})",
         "R",
         kPeople,
         {{"i", "1"}}},
        {"GetRowKeysInColumnOrder", "datatable_get_row",
         props({{"tableVariable", "T"}, {"saveToVariable", "R"}}), R"({"b":2,"a":1})", "R",
         R"({"columns":["b","a"],"rows":[{"a":1,"b":2}]})"},
        {"GetRowOnEmptyTable", "datatable_get_row", props({{"tableVariable", "T"}}), kRowIndex, "R",
         R"({"columns":["a"],"rows":[]})"},
        {"GetRowPastEnd", "datatable_get_row", props({{"tableVariable", "T"}, {"rowIndex", "2"}}), kRowIndex},
        {"GetRowNegative", "datatable_get_row", props({{"tableVariable", "T"}, {"rowIndex", "-1"}}),
         kRowIndex},
        {"GetRowFraction", "datatable_get_row", props({{"tableVariable", "T"}, {"rowIndex", "1.0"}}),
         kRowIndex},
        {"GetRowLeadingSpace", "datatable_get_row", props({{"tableVariable", "T"}, {"rowIndex", " 1"}}),
         kRowIndex},
        {"GetRowEmptyIndex", "datatable_get_row", props({{"tableVariable", "T"}, {"rowIndex", ""}}),
         kRowIndex},
        {"GetRowHugeIndex", "datatable_get_row",
         props({{"tableVariable", "T"}, {"rowIndex", "99999999999999999999999"}}), kRowIndex},
        // datatable_get_cell
        {"GetCellNumber", "datatable_get_cell",
         props({{"tableVariable", "T"}, {"columnName", "Age"}, {"saveToVariable", "R"}}), "41"},
        {"GetCellNull", "datatable_get_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "1"}, {"columnName", "Age"}, {"saveToVariable", "R"}}),
         ""},
        {"GetCellObject", "datatable_get_cell",
         props({{"tableVariable", "T"}, {"columnName", "a"}, {"saveToVariable", "R"}}),
         R"({"x":[1.5],"y":"z"})", "R", R"({"columns":["a"],"rows":[{"a":{"y":"z","x":[1.5]}}]})"},
        {"GetCellUnknownColumn", "datatable_get_cell", props({{"tableVariable", "T"}, {"columnName", "age"}}),
         "Unknown table column 'age'."},
        {"GetCellIndexCheckedFirst", "datatable_get_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "5"}, {"columnName", "nope"}}), kRowIndex},
        // datatable_set_cell
        {"SetCellStoresAString", "datatable_set_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "1"}, {"columnName", "Age"}, {"value", "42"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":41},{"Name":"Bo","Age":"42"}]})", "T"},
        {"SetCellEmptyByDefault", "datatable_set_cell",
         props({{"tableVariable", "T"}, {"columnName", "Name"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":"","Age":41},{"Name":"Bo","Age":null}]})", "T"},
        {"SetCellUnknownColumn", "datatable_set_cell", props({{"tableVariable", "T"}, {"columnName", "X"}}),
         "Unknown table column 'X'."},
        // datatable_filter
        {"FilterEqualsByDefault", "datatable_filter",
         props({{"tableVariable", "T"}, {"column", "Name"}, {"value", "Bo"}, {"saveToVariable", "R"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":"Bo","Age":null}]})"},
        {"FilterGreater", "datatable_filter",
         props({{"tableVariable", "T"},
                {"column", "Age"},
                {"operator", "greater"},
                {"value", "30"},
                {"saveToVariable", "R"}}),
         R"({"columns":["Age"],"rows":[{"Age":41},{"Age":"31"}]})", "R",
         R"({"columns":["Age"],"rows":[{"Age":41},{"Age":3},{"Age":"31"},{"Age":30}]})"},
        {"FilterNumericOnNull", "datatable_filter",
         props({{"tableVariable", "T"},
                {"column", "Age"},
                {"operator", "less"},
                {"value", "30"},
                {"saveToVariable", "R"}}),
         "A numeric comparison needs finite numbers."},
        {"FilterUnknownOperator", "datatable_filter",
         props({{"tableVariable", "T"}, {"column", "Age"}, {"operator", "EQUALS"}, {"saveToVariable", "R"}}),
         "Unknown condition operator 'EQUALS'."},
        {"FilterEmptyTableAnyOperator", "datatable_filter",
         props({{"tableVariable", "T"}, {"column", "a"}, {"operator", "nonsense"}, {"saveToVariable", "R"}}),
         R"({"columns":["a"],"rows":[]})", "R", R"({"columns":["a"],"rows":[]})"},
        {"FilterComparisonBeforeTarget", "datatable_filter",
         props({{"tableVariable", "T"}, {"column", "Age"}, {"operator", "bad"}}),
         "Unknown condition operator 'bad'."},
        {"FilterWithoutTarget", "datatable_filter", props({{"tableVariable", "T"}, {"column", "Name"}}),
         "datatable_filter: saveToVariable is required."},
        {"FilterUnknownColumn", "datatable_filter", props({{"tableVariable", "T"}, {"column", "x"}}),
         "Unknown table column 'x'."},
        {"FilterNullCellAsEmptyText", "datatable_filter",
         props(
             {{"tableVariable", "T"}, {"column", "Age"}, {"operator", "is_empty"}, {"saveToVariable", "R"}}),
         R"({"columns":["Name","Age"],"rows":[{"Name":"Bo","Age":null}]})"},
        {"FilterLeavesSource", "datatable_filter",
         props({{"tableVariable", "T"}, {"column", "Name"}, {"value", "x"}, {"saveToVariable", "R"}}),
         kPeople, "T"},
        // datatable_sort
        {"SortAscendingNullsFirst", "datatable_sort", props({{"tableVariable", "T"}, {"column", "n"}}),
         R"({"columns":["n","i"],"rows":[{"n":null,"i":1},{"n":9,"i":2},{"n":10,"i":0}]})", "T",
         R"({"columns":["n","i"],"rows":[{"n":10,"i":0},{"n":null,"i":1},{"n":9,"i":2}]})"},
        {"SortDescendingNullsLast", "datatable_sort",
         props({{"tableVariable", "T"}, {"column", "n"}, {"direction", "desc"}}),
         R"({"columns":["n","i"],"rows":[{"n":10,"i":0},{"n":9,"i":2},{"n":null,"i":1}]})", "T",
         R"({"columns":["n","i"],"rows":[{"n":10,"i":0},{"n":null,"i":1},{"n":9,"i":2}]})"},
        {"SortTiesKeepOrderAscending", "datatable_sort", props({{"tableVariable", "T"}, {"column", "k"}}),
         R"({"columns":["k","i"],"rows":[{"k":"a","i":1},{"k":"a","i":3},{"k":"b","i":0},{"k":"b","i":2}]})",
         "T",
         R"({"columns":["k","i"],"rows":[{"k":"b","i":0},{"k":"a","i":1},{"k":"b","i":2},{"k":"a","i":3}]})"},
        {"SortTiesKeepOrderDescending", "datatable_sort",
         props({{"tableVariable", "T"}, {"column", "k"}, {"direction", "desc"}}),
         R"({"columns":["k","i"],"rows":[{"k":"b","i":0},{"k":"b","i":2},{"k":"a","i":1},{"k":"a","i":3}]})",
         "T",
         R"({"columns":["k","i"],"rows":[{"k":"b","i":0},{"k":"a","i":1},{"k":"b","i":2},{"k":"a","i":3}]})"},
        {"SortTextByCodePoints", "datatable_sort", props({{"tableVariable", "T"}, {"column", "k"}}),
         "{\"columns\":[\"k\"],\"rows\":[{\"k\":\"B\"},{\"k\":\"a\"},{\"k\":\"z\"},{\"k\":\"e\xCC\x81\"},{"
         "\"k\":"
         "\"\xC3\xA9\"}]}",
         "T",
         "{\"columns\":[\"k\"],\"rows\":[{\"k\":\"e\xCC\x81\"},{\"k\":\"z\"},{\"k\":\"\xC3\xA9\"},{\"k\":"
         "\"a\"},{\"k\":"
         "\"B\"}]}"},
        {"SortBoolsAndObjectsAsText", "datatable_sort", props({{"tableVariable", "T"}, {"column", "k"}}),
         R"({"columns":["k"],"rows":[{"k":[1]},{"k":false},{"k":"g"},{"k":true}]})", "T",
         R"({"columns":["k"],"rows":[{"k":true},{"k":"g"},{"k":[1]},{"k":false}]})"},
        // A column mixing numbers and texts is ordered numbers first, then texts, consistently.
        {"SortMixedNumbersBeforeTexts", "datatable_sort", props({{"tableVariable", "T"}, {"column", "k"}}),
         R"({"columns":["k"],"rows":[{"k":null},{"k":2},{"k":10},{"k":"10"},{"k":"9"},{"k":"apple"}]})", "T",
         R"({"columns":["k"],"rows":[{"k":"9"},{"k":10},{"k":"apple"},{"k":2},{"k":null},{"k":"10"}]})"},
        {"SortMixedDescending", "datatable_sort",
         props({{"tableVariable", "T"}, {"column", "k"}, {"direction", "desc"}}),
         R"({"columns":["k"],"rows":[{"k":"apple"},{"k":"9"},{"k":"10"},{"k":10},{"k":2},{"k":null}]})", "T",
         R"({"columns":["k"],"rows":[{"k":"9"},{"k":10},{"k":"apple"},{"k":2},{"k":null},{"k":"10"}]})"},
        {"SortUnknownDirection", "datatable_sort",
         props({{"tableVariable", "T"}, {"column", "Age"}, {"direction", "ASC"}}), "Unknown sort direction."},
        {"SortUnknownColumn", "datatable_sort", props({{"tableVariable", "T"}, {"column", "age"}}),
         "Unknown table column 'age'."},
    };
    return cases;
}

class TableStepsTest : public testing::TestWithParam<StepCase> {};

TEST_P(TableStepsTest, StoresOrFails) {
    const StepCase& c = GetParam();
    testsupport::RunHarness harness;
    if (c.table) harness.set("T", *c.table);
    for (const auto& [name, value] : c.extra)
        harness.set(name, value);
    const std::string outcome = harness.failure(c.type, c.properties);
    if (outcome == "<no failure>") {
        EXPECT_EQ(harness.value(c.variable).value_or("<unset>"), c.expected);
    } else {
        EXPECT_EQ(outcome, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(TableSteps, TableStepsTest, testing::ValuesIn(stepCases()),
                         [](const auto& info) { return info.param.name; });

// A step that changes a table writes its text under the name as read from tableVariable, with an event.
TEST(TableStepsWriteTest, WritesBackUnderTheNameReadAndReportsIt) {
    testsupport::RunHarness harness;
    harness.set("People", kPeople);
    harness.execute("datatable_set_cell",
                    props({{"tableVariable", "PEOPLE"}, {"columnName", "Name"}, {"value", "Al"}}));
    ASSERT_EQ(harness.variableEvents().size(), 1u);
    EXPECT_EQ(harness.variableEvents()[0].first, "PEOPLE");
    EXPECT_EQ(harness.variableEvents()[0].second, *harness.value("people"));
    EXPECT_EQ(harness.scope().variables->all().front().first, "People"); // the display name stays
}

// Each step that writes a table keeps it as the variable's value, so the next table step reads it without a
// parse.
TEST(TableStepsWriteTest, EveryWrittenTableIsKept) {
    testsupport::RunHarness harness;
    const std::vector<std::pair<std::string, JSONObject>> steps = {
        {"datatable_create", props({{"columns", "a"}, {"saveToVariable", "T"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"a":2})"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"a":1})"}})},
        {"datatable_set_cell", props({{"tableVariable", "T"}, {"columnName", "a"}, {"value", "3"}})},
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "a"}})},
        {"datatable_filter", props({{"tableVariable", "T"},
                                    {"column", "a"},
                                    {"operator", "is_not_empty"},
                                    {"saveToVariable", "T"}})},
    };
    for (const auto& [type, properties] : steps) {
        SCOPED_TRACE(type);
        harness.execute(type, properties);
        EXPECT_EQ(readTable("T", harness.scope()), readTable("T", harness.scope()));
    }
    EXPECT_EQ(harness.value("T"), R"({"columns":["a"],"rows":[{"a":1},{"a":"3"}]})");
}

// Runs the same steps twice: once where each step reads the table kept by the step before, once where
// the text is written again by hand before every step so that it must be parsed. The texts must agree
// after every step, and each must be exactly the table text of what it holds.
TEST(TableStepsWriteTest, KeptTablesGiveTheSameTextsAsParsedOnes) {
    const std::vector<std::pair<std::string, JSONObject>> steps = {
        {"datatable_create", props({{"columns", "id, name,score"}, {"saveToVariable", "T"}})},
        {"datatable_add_row",
         props({{"tableVariable", "T"}, {"rowData", R"({"id":3,"name":"c\"q","score":1.5})"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"id":1,"name":"a"})"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"id":2,"score":{"x":[1]}})"}})},
        {"datatable_set_cell",
         props(
             {{"tableVariable", "T"}, {"rowIndex", "1"}, {"columnName", "name"}, {"value", "longer name"}})},
        {"datatable_set_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "0"}, {"columnName", "score"}, {"value", ""}})},
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "id"}})},
        {"datatable_set_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "2"}, {"columnName", "id"}, {"value", "x"}})},
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "name"}, {"direction", "desc"}})},
        {"datatable_filter", props({{"tableVariable", "T"},
                                    {"column", "name"},
                                    {"operator", "not_equals"},
                                    {"value", "a"},
                                    {"saveToVariable", "T"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"id":9})"}})},
        {"datatable_filter",
         props({{"tableVariable", "T"}, {"column", "id"}, {"value", "none"}, {"saveToVariable", "T"}})},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"name":"first"})"}})},
        {"datatable_get_row", props({{"tableVariable", "T"}, {"saveToVariable", "Row"}})},
    };
    testsupport::RunHarness kept;
    testsupport::RunHarness parsed;
    for (const auto& [type, properties] : steps) {
        SCOPED_TRACE(type);
        if (auto text = parsed.value("T")) parsed.set("T", *text); // drops the kept table
        kept.execute(type, properties);
        parsed.execute(type, properties);
        const std::string text = kept.value("T").value_or("");
        EXPECT_EQ(text, parsed.value("T").value_or(""));
        EXPECT_EQ(text, DataTable::parse(text).json());
    }
    EXPECT_EQ(kept.value("Row"), R"({"id":null,"name":"first","score":null})");
    EXPECT_EQ(kept.value("Row"), parsed.value("Row"));
}

// The same agreement on a table of several hundred rows, kept in several shared nodes of rows: changes at
// the first and last row of a node, rows added into a partly filled node and into a new one, and rows
// read from either side of a node's edge.
TEST(TableStepsWriteTest, LargeKeptTablesGiveTheSameTextsAsParsedOnes) {
    std::string table = R"({"columns":["n","s"],"rows":[)";
    for (int i = 0; i < 700; ++i) {
        if (i > 0) table += ',';
        table += R"({"n":)" + std::to_string((i * 37) % 700) + R"(,"s":"row \")" + std::to_string(i) + "\"}";
    }
    table += "]}";
    std::vector<std::pair<std::string, JSONObject>> steps = {
        // The first step writes the table kept; every later one reads what the step before kept.
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "n"}})},
    };
    for (const char* row : {"0", "255", "256", "511", "512", "699"}) {
        steps.push_back({"datatable_set_cell", props({{"tableVariable", "T"},
                                                      {"rowIndex", row},
                                                      {"columnName", "s"},
                                                      {"value", std::string("set \u00e9 ") + row}})});
        steps.push_back({"datatable_get_row",
                         props({{"tableVariable", "T"}, {"rowIndex", row}, {"saveToVariable", "Row"}})});
    }
    for (int i = 0; i < 70; ++i) // 700 rows end inside a node; 768 start another
        steps.push_back({"datatable_add_row",
                         props({{"tableVariable", "T"}, {"rowData", R"({"n":)" + std::to_string(i) + "}"}})});
    steps.push_back(
        {"datatable_set_cell",
         props({{"tableVariable", "T"}, {"rowIndex", "769"}, {"columnName", "s"}, {"value", "last"}})});
    steps.push_back({"datatable_filter", props({{"tableVariable", "T"},
                                                {"column", "n"},
                                                {"operator", "less"},
                                                {"value", "400"},
                                                {"saveToVariable", "T"}})});
    steps.push_back(
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "s"}, {"direction", "desc"}})});
    steps.push_back({"datatable_get_row",
                     props({{"tableVariable", "T"}, {"rowIndex", "300"}, {"saveToVariable", "Row"}})});
    steps.push_back(
        {"datatable_get_cell",
         props(
             {{"tableVariable", "T"}, {"rowIndex", "257"}, {"columnName", "s"}, {"saveToVariable", "Row"}})});

    testsupport::RunHarness kept;
    testsupport::RunHarness parsed;
    kept.set("T", table);
    parsed.set("T", table);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& [type, properties] = steps[i];
        SCOPED_TRACE(std::to_string(i) + " " + type);
        parsed.set("T", parsed.value("T").value_or("")); // drops the kept table
        kept.execute(type, properties);
        parsed.execute(type, properties);
        const std::string text = kept.value("T").value_or("");
        ASSERT_EQ(text, parsed.value("T").value_or(""));
        ASSERT_EQ(text, DataTable::parse(text).json());
        ASSERT_EQ(kept.value("Row"), parsed.value("Row"));
    }
    EXPECT_EQ(readTable("T", kept.scope())->rowCount(), 470u);
}

// A table built from scratch, row by row, from the cells it should hold.
DataTable tableOf(const std::vector<std::string>& columns, const std::vector<DataTable::Row>& rows) {
    DataTable table(columns);
    for (const auto& row : rows)
        table.addRow(row);
    return table;
}

struct KeptTextCase {
    std::string name;
    std::size_t rows; // of the table kept before the steps
    // "set": datatable_set_cell on that row; "add": datatable_add_row, which becomes that row.
    std::vector<std::pair<std::string, std::size_t>> changes;
};

// Row counts at the edges of the nodes that kept tables hold their rows in (32 rows, 32 nodes of
// those, and so on): changes on either side of an edge, and rows added into a full tree.
const KeptTextCase kKeptTextCases[] = {
    {"EmptyTable", 0, {{"add", 0}, {"add", 1}, {"set", 1}, {"add", 2}, {"set", 0}}},
    {"OneRow", 1, {{"set", 0}, {"add", 1}, {"set", 0}}},
    {"BottomNodeEdges", 64, {{"set", 0}, {"set", 31}, {"set", 32}, {"set", 63}, {"add", 64}, {"set", 64}}},
    {"FullBottomNodeGrowsATop", 32, {{"add", 32}, {"set", 32}, {"set", 31}, {"set", 0}}},
    {"FullTwoLevelsGrowATop",
     1024,
     {{"set", 1023}, {"add", 1024}, {"set", 1024}, {"set", 512}, {"add", 1025}}},
    {"ThreeLevelsGrowAFourth",
     32768,
     {{"set", 32767}, {"add", 32768}, {"set", 32768}, {"set", 0}, {"set", 16384}}},
};

class KeptTableTextTest : public testing::TestWithParam<KeptTextCase> {};

// After set_cell and add_row on a kept table, its text (read from the variable, from the event and row by
// row) is exactly the text of the same table built from scratch. Once with the text read after every
// step, so that each version joins row texts kept by the one before; once read only at the end.
TEST_P(KeptTableTextTest, IsTheTextOfTheSameTableBuiltFromScratch) {
    const KeptTextCase& c = GetParam();
    const std::vector<std::string> columns = {"n", "s"};
    for (const bool readBetween : {true, false}) {
        SCOPED_TRACE(readBetween ? "read after every step" : "read at the end");
        std::vector<DataTable::Row> rows;
        for (std::size_t i = 0; i < c.rows; ++i)
            rows.push_back({static_cast<double>(i), "row \"" + std::to_string(i) + "\" \u00e9"});
        testsupport::RunHarness harness;
        storeTable(harness.runner, "T", std::make_shared<const DataTable>(tableOf(columns, rows)),
                   harness.scope());
        if (readBetween) (void)harness.value("T");
        for (const auto& [change, row] : c.changes) {
            SCOPED_TRACE(change + " " + std::to_string(row));
            if (change == "add") {
                harness.execute(
                    "datatable_add_row",
                    props({{"tableVariable", "T"}, {"rowData", R"({"n":)" + std::to_string(row) + "}"}}));
                rows.push_back({static_cast<double>(row), nullptr});
            } else {
                const std::string value = "set \u00e9 " + std::to_string(row);
                harness.execute("datatable_set_cell", props({{"tableVariable", "T"},
                                                             {"rowIndex", std::to_string(row)},
                                                             {"columnName", "s"},
                                                             {"value", value}}));
                rows[row][1] = JSONValue(value);
            }
            if (readBetween) {
                ASSERT_EQ(harness.value("T"), tableOf(columns, rows).json());
            }
        }
        const DataTable expected = tableOf(columns, rows);
        EXPECT_EQ(harness.variableEvents().back().second, expected.json());
        EXPECT_EQ(harness.value("T"), expected.json());
        EXPECT_EQ(*readTable("T", harness.scope()), expected);
        for (const auto& [change, row] : c.changes) {
            harness.execute(
                "datatable_get_row",
                props({{"tableVariable", "T"}, {"rowIndex", std::to_string(row)}, {"saveToVariable", "R"}}));
            EXPECT_EQ(harness.value("R"), expected.rowJSON(row));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TableSteps, KeptTableTextTest, testing::ValuesIn(kKeptTextCases),
                         [](const auto& info) { return info.param.name; });

// A step that fails on a kept table leaves the variable holding the very value it held: no other text,
// no event, and the same kept table for the next step.
TEST(TableStepsWriteTest, AFailedStepLeavesTheKeptValueAsItWas) {
    testsupport::RunHarness harness;
    harness.execute("datatable_create", props({{"columns", "a, b"}, {"saveToVariable", "T"}}));
    for (int i = 0; i < 40; ++i)
        harness.execute("datatable_add_row",
                        props({{"tableVariable", "T"}, {"rowData", R"({"a":)" + std::to_string(i) + "}"}}));
    const VariableValue before = *harness.scope().variables->value("T");
    const std::string text = before.text();
    ASSERT_NE(before.form(), nullptr);
    const std::vector<std::tuple<std::string, JSONObject, std::string>> failing = {
        {"datatable_set_cell", props({{"tableVariable", "T"}, {"rowIndex", "40"}, {"columnName", "a"}}),
         kRowIndex},
        {"datatable_set_cell", props({{"tableVariable", "T"}, {"rowIndex", "3"}, {"columnName", "c"}}),
         "Unknown table column 'c'."},
        {"datatable_set_cell", props({{"tableVariable", "T"}, {"rowIndex", "3"}}),
         "datatable_set_cell: columnName is required."},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", R"({"c":1})"}}),
         "Row contains an undeclared column."},
        {"datatable_add_row", props({{"tableVariable", "T"}, {"rowData", "[1]"}}),
         "Row data must be a JSON object."},
        {"datatable_sort", props({{"tableVariable", "T"}, {"column", "a"}, {"direction", "up"}}),
         "Unknown sort direction."},
        {"datatable_filter",
         props({{"tableVariable", "T"}, {"column", "z"}, {"operator", "greater"}, {"saveToVariable", "T"}}),
         "Unknown table column 'z'."},
    };
    for (const auto& [type, properties, message] : failing) {
        SCOPED_TRACE(message);
        EXPECT_EQ(harness.failure(type, properties), message);
        const VariableValue after = *harness.scope().variables->value("T");
        EXPECT_EQ(after.form(), before.form());
        EXPECT_EQ(after.text(), text);
    }
}

} // namespace
} // namespace vantrel
