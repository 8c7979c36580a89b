// tests/Integrations/ExcelStepsTest.cpp: excel_read and excel_write on a real runner over real workbooks.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Integrations/XLSX.h"

#include "WorkbookFixtures.h"
#include <gtest/gtest.h>

#include <thread>

namespace vantrel {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

class ExcelStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The steps unpack workbooks with unzip and pack what they write with zip.
        if (const auto missing = missingTool({Tool::zip, Tool::unzip})) GTEST_SKIP() << *missing;
    }

    void read(JSONObject properties) {
        properties.set("saveToVariable", "table");
        executeExcel(h.runner, Activity("excel_read", "Read", std::move(properties)), h.scope());
    }
    void write(JSONObject properties) {
        executeExcel(h.runner, Activity("excel_write", "Write", std::move(properties)), h.scope());
    }
    std::string readFailure(JSONObject properties) {
        return h.failure([&] { read(std::move(properties)); });
    }
    std::string writeFailure(JSONObject properties) {
        return h.failure([&] { write(std::move(properties)); });
    }

    /// A file of zeros of exactly this size (sparse, so it costs no disk).
    std::string sparseFile(std::string_view name, std::uintmax_t size) {
        const std::string path = folder / name;
        writeBytes(path, "");
        fs::resize_file(path, size);
        return path;
    }

    TemporaryFolder folder;
    RunHarness h;
};

TEST_F(ExcelStepsTest, ReadsTheUsedRangeWithTheHeaderRowAsColumns) {
    read({{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}});
    const std::optional<std::string> first = h.value("table");
    EXPECT_EQ(first, R"({"columns":["Name","Age","Joined"],"rows":[)"
                     R"({"Name":"Ann","Age":41,"Joined":"2024-01-01T00:00:00.0000000"},)"
                     R"({"Name":"Bob","Age":7.5,"Joined":"2024-01-01T14:00:00.0000000"},)"
                     R"({"Name":"Cy","Age":true,"Joined":false}]})");
    ASSERT_FALSE(h.events().empty());
    // The same table through a range given in the other corner order, and via placeholders.
    h.set("corner", "D5");
    read({{"filePath", fixture("basic.xlsx")}, {"sheetName", "data"}, {"range", "{{corner}}:B2"}});
    EXPECT_EQ(h.value("table"), first);
    EXPECT_EQ(readTable("table", h.scope())->rowCount(), 3u);
}

TEST_F(ExcelStepsTest, RangesShapeTheTable) {
    struct Case {
        std::string sheet;
        std::string range;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Data", "B2:D2", R"({"columns":["Name","Age","Joined"],"rows":[]})"},
        {"Data", "C2:E3", R"({"columns":["Age","Joined",""],"rows":[]})"},
        {"Data", "B1:C3", ""},
        {"Data", "B3:C5",
         R"({"columns":["Ann","41"],"rows":[{"Ann":"Bob","41":7.5},{"Ann":"Cy","41":true}]})"},
        {"Data", "B4:C7",
         R"({"columns":["Bob","7.5"],"rows":[{"Bob":"Cy","7.5":true},)"
         R"({"Bob":null,"7.5":null},{"Bob":null,"7.5":null}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const std::string failure =
            readFailure({{"filePath", fixture("basic.xlsx")}, {"sheetName", c.sheet}, {"range", c.range}});
        if (c.expected.empty() || c.expected.find("\"\"") != std::string::npos) {
            EXPECT_EQ(failure, "Header cells must be nonempty and unique.");
        } else {
            EXPECT_EQ(failure, RunHarness::kNoFailure);
            EXPECT_EQ(h.value("table"), c.expected);
        }
    }
}

TEST_F(ExcelStepsTest, HeaderCellsBecomeColumnNames) {
    read({{"filePath", fixture("openpyxl.xlsx")}, {"sheetName", "Numbers"}});
    EXPECT_EQ(h.value("table"), R"({"columns":["1","2"],"rows":[{"1":3,"2":4}]})");
    // "Sheet1" finds SHEET1; Name and name are two columns.
    read({{"filePath", fixture("openpyxl.xlsx")}});
    EXPECT_EQ(h.value("table"),
              R"({"columns":["Name","name","Total"],"rows":[{"Name":"x","name":"y","Total":3}]})");
    for (const std::string sheet : {"Blanks", "Dupes"}) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(readFailure({{"filePath", fixture("openpyxl.xlsx")}, {"sheetName", sheet}}),
                  "Header cells must be nonempty and unique.");
    }
}

TEST_F(ExcelStepsTest, ReadFailuresInTheirOrder) {
    const std::string sparse = sparseFile("sparse.xlsx", 26'214'400);
    const std::string tooLarge = sparseFile("large.xlsx", 26'214'401);
    struct Case {
        JSONObject properties;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"filePath", "  "}}, "excel_read: filePath is required."},
        {{{"filePath", fixture("not-a-zip.xlsx") + ".csv"}}, "Excel activities support .xlsx workbooks."},
        {{{"filePath", tooLarge}}, "Workbook exceeds the 25 MiB input limit."},
        {{{"filePath", sparse}}, "The file is not a valid .xlsx workbook."},
        {{{"filePath", folder / "missing.xlsx"}}, "Workbook not found."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Nope"}}, "Worksheet not found."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", ""}}, "Worksheet not found."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}, {"range", " "}},
         "The range is not valid."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}, {"range", "B0"}},
         "The range is not valid."},
        {{{"filePath", fixture("openpyxl.xlsx")}, {"sheetName", "Empty"}},
         "Worksheet is empty; a header row is required."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}, {"range", "A1:ALL1001"}},
         "Excel range exceeds one million cells."},
        // 1,000 × 1,000 passes the size check and meets the empty header cells.
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}, {"range", "A1:ALL1000"}},
         "Header cells must be nonempty and unique."},
        {{{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}, {"range", "A1:XFD9223372036854775807"}},
         "Excel range exceeds one million cells."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JSONValue(c.properties).jsonText());
        EXPECT_EQ(readFailure(c.properties), c.message);
    }
    EXPECT_EQ(h.value("table"), std::nullopt);
}

// A string table of no bytes at all only means the workbook has no shared strings: the cell that refers
// to one is empty and the rest reads.
TEST_F(ExcelStepsTest, EmptySharedStringsPartReadsAsNoSharedStrings) {
    read({{"filePath", fixture("empty-shared-strings.xlsx")}});
    EXPECT_EQ(h.value("table"), R"({"columns":["Name","Count"],"rows":[{"Name":null,"Count":3}]})");
}

TEST_F(ExcelStepsTest, RowsAtTheLastPossibleNumberRead) {
    read({{"filePath", fixture("huge-row.xlsx")}});
    EXPECT_EQ(h.value("table"), R"({"columns":["1"],"rows":[]})");
}

TEST_F(ExcelStepsTest, StoppedReadEndsWithCancelled) {
    h.runner.requestStop();
    EXPECT_THROW(read({{"filePath", fixture("basic.xlsx")}, {"sheetName", "Data"}}), Cancelled);
}

TEST_F(ExcelStepsTest, WritesTheTableAtTheStartCellAndReadsItBack) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    h.set("people", R"({"columns":["Name","Age","Note"],"rows":[)"
                    R"({"Name":"Ann","Age":41,"Note":null},{"Name":"Bob","Age":7.5,"Note":true}]})");
    const std::string path = folder / "out.xlsx";
    write({{"filePath", path}, {"dataVariable", "people"}, {"sheetName", "People"}, {"startCell", "B2"}});
    EXPECT_EQ(openpyxlView(path).jsonText(),
              R"({"cells":{"People":{"B2":"Name","B3":"Ann","B4":"Bob","C2":"Age","C3":41,"C4":7.5,)"
              R"("D2":"Note","D4":true}},"sheets":["People"]})");
    read({{"filePath", path}, {"sheetName", "People"}});
    EXPECT_EQ(h.value("table"), h.value("people"));

    // A second write over the same place clears the cells that are now null; the rest stays.
    h.set("people", R"({"columns":["Name","Age","Note"],"rows":[{"Name":"Ann","Age":null,"Note":null}]})");
    write({{"filePath", path}, {"dataVariable", "people"}, {"sheetName", "People"}, {"startCell", "B2"}});
    EXPECT_EQ((*openpyxlView(path)["cells"])["People"]->jsonText(),
              R"({"B2":"Name","B3":"Ann","B4":"Bob","C2":"Age","C4":7.5,"D2":"Note","D4":true})");
    // Another sheet name adds a sheet; the default sheet name is Sheet1.
    write({{"filePath", path}, {"dataVariable", "people"}});
    EXPECT_EQ(openpyxlView(path)["sheets"]->jsonText(), R"(["People","Sheet1"])");
}

TEST_F(ExcelStepsTest, WriteExpandsTildeAndAcceptsAnyCaseOfTheSuffix) {
    if (const auto missing = missingTool(Tool::openpyxl)) GTEST_SKIP() << *missing;
    const EnvironmentValue home("HOME", folder.path());
    fs::create_directory(folder / "Data");
    h.set("t", R"({"columns":["A"],"rows":[]})");
    write({{"filePath", "~/Data/Book.XLSX"}, {"dataVariable", "t"}});
    EXPECT_EQ(openpyxlView(folder / "Data/Book.XLSX").jsonText(),
              R"({"cells":{"Sheet1":{"A1":"A"}},"sheets":["Sheet1"]})");
}

TEST_F(ExcelStepsTest, WriteChecksInTheirOrder) {
    h.set("wide", R"({"columns":["A","B","C"],"rows":[{"A":1,"B":2,"C":3},{"A":4,"B":5,"C":6}]})");
    h.set("narrow", R"({"columns":["A"],"rows":[{"A":1}]})");
    const std::string path = folder / "bounds.xlsx";
    struct Case {
        JSONObject properties;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"filePath", path}}, "excel_write: dataVariable is required."},
        {{{"filePath", path}, {"dataVariable", "nothing"}}, "Table variable 'nothing' does not exist."},
        {{{"filePath", path}, {"dataVariable", "wide"}, {"startCell", "A0"}},
         "Start Cell is not a valid cell such as A1."},
        {{{"filePath", path}, {"dataVariable", "wide"}, {"startCell", ""}},
         "Start Cell is not a valid cell such as A1."},
        {{{"filePath", path}, {"dataVariable", "wide"}, {"startCell", "XFD1"}},
         "Output exceeds Excel worksheet bounds."},
        {{{"filePath", path}, {"dataVariable", "wide"}, {"startCell", "A1048575"}},
         "Output exceeds Excel worksheet bounds."},
        {{{"filePath", path}, {"dataVariable", "narrow"}, {"startCell", "A9223372036854775807"}},
         "Output exceeds Excel worksheet bounds."},
        {{{"filePath", path}, {"dataVariable", "narrow"}, {"startCell", "XFD1048575"}},
         RunHarness::kNoFailure},
        {{{"filePath", path}, {"dataVariable", "wide"}, {"startCell", "XFB1048574"}}, RunHarness::kNoFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JSONValue(c.properties).jsonText());
        EXPECT_EQ(writeFailure(c.properties), c.message);
    }
    const auto sheet = XLSX::Workbook(path).sheet("Sheet1");
    EXPECT_EQ(*sheet->cells.find(XLSX::CellRef{1048575, 16384}), JSONValue(3));
    EXPECT_EQ(*sheet->cells.find(XLSX::CellRef{1048576, 16384}), JSONValue(6));
    EXPECT_EQ(*sheet->cells.find(XLSX::CellRef{1048576, 16384 - 2}), JSONValue(4));
}

TEST_F(ExcelStepsTest, OutputCellLimitCountsTheHeaderRow) {
    for (const std::size_t rows : {std::size_t{999'999}, std::size_t{1'000'000}}) {
        SCOPED_TRACE(rows);
        auto table = std::make_shared<DataTable>(std::vector<std::string>{"A"});
        for (std::size_t i = 0; i < rows; ++i)
            table->addRow({JSONValue()});
        storeTable(h.runner, "big", table, h.scope());
        // An invalid start cell shows that the cell check passed without writing anything.
        EXPECT_EQ(
            writeFailure({{"filePath", folder / "big.xlsx"}, {"dataVariable", "big"}, {"startCell", "?"}}),
            rows == 999'999 ? "Start Cell is not a valid cell such as A1."
                            : "Excel output exceeds one million cells.");
    }
}

TEST_F(ExcelStepsTest, FailedWriteLeavesTheWorkbookAsItWas) {
    h.set("t", R"({"columns":["A"],"rows":[]})");
    const std::string tooLarge = sparseFile("large.xlsx", 26'214'401);
    EXPECT_EQ(writeFailure({{"filePath", tooLarge}, {"dataVariable", "t"}}),
              "Workbook exceeds the 25 MiB input limit.");
    const std::string path = copyFixture(folder, "row-without-ref.xlsx");
    const std::string original = readBytes(path);
    EXPECT_EQ(writeFailure({{"filePath", path}, {"dataVariable", "t"}}),
              "Worksheet could not be written because some of its rows or cells have no usable reference.");
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(writeFailure({{"filePath", folder / "book.xls"}, {"dataVariable", "t"}}),
              "Excel activities support .xlsx workbooks.");
}

} // namespace
} // namespace vantrel
