// Integrations/ExcelSteps.cpp: excel_read and excel_write, between a worksheet range and a data table.
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace vantrel {

namespace {

constexpr std::uintmax_t kMaxWorkbookBytes = 26'214'400;
constexpr std::int64_t kMaxCells = 1'000'000;
constexpr std::int64_t kMaxRow = 1'048'576;
constexpr std::int64_t kMaxColumn = 16'384;

std::string headerText(const JSONValue* value) {
    if (!value || value->isNull()) return {};
    if (const std::string* text = value->asString()) return *text;
    return value->jsonText();
}

std::shared_ptr<const DataTable> readRange(const XLSX::Sheet& sheet, const XLSX::CellRange& range,
                                           const std::stop_token& stop) {
    const XLSX::Cells& cells = sheet.cells;
    std::vector<std::string> columns;
    columns.reserve(static_cast<std::size_t>(range.columnCount));
    std::set<std::string_view> seen;
    for (std::int64_t i = 0; i < range.columnCount; ++i)
        columns.push_back(headerText(cells.find({range.firstRow, range.firstColumn + i})));
    for (const std::string& name : columns) {
        if (trimSpaces(name).empty() || !seen.insert(name).second)
            throw StepFailure("Header cells must be nonempty and unique.");
    }

    auto table = std::make_shared<DataTable>(std::move(columns));
    const std::int64_t lastColumn = range.firstColumn + range.columnCount - 1;
    for (std::int64_t r = 1; r < range.rowCount; ++r) {
        throwIfStopped(stop);
        const std::int64_t row = range.firstRow + r;
        DataTable::Row values(static_cast<std::size_t>(range.columnCount));
        // The cells are sorted by row, then column: one forward walk fills the row.
        for (auto it = cells.lowerBound({row, range.firstColumn});
             it != cells.end() && it->first.row == row && it->first.column <= lastColumn; ++it)
            values[static_cast<std::size_t>(it->first.column - range.firstColumn)] = it->second;
        table->addRow(std::move(values));
    }
    return table;
}

// The workbook both steps name, checked alike before either reads or writes it.
struct WorkbookFile {
    std::string path;
    std::string sheetName;
    bool exists = false;
};

WorkbookFile workbookFile(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    WorkbookFile file;
    file.path = resolvedPath(runner.required(step, "filePath", scope));
    if (!lowercased(file.path).ends_with(".xlsx"))
        throw StepFailure("Excel activities support .xlsx workbooks.");
    file.sheetName = runner.text(step, "sheetName", scope, "Sheet1");

    std::error_code error;
    file.exists = std::filesystem::exists(file.path, error);
    if (file.exists) {
        const std::uintmax_t size = std::filesystem::file_size(file.path, error);
        if (!error && size > kMaxWorkbookBytes) throw StepFailure("Workbook exceeds the 25 MiB input limit.");
    }
    return file;
}

void readExcel(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const WorkbookFile file = workbookFile(runner, step, scope);
    if (!file.exists) throw StepFailure("Workbook not found.");
    const XLSX::Workbook workbook(file.path, runner.stopToken());
    const auto sheet = workbook.sheet(file.sheetName);
    if (!sheet) throw StepFailure("Worksheet not found.");

    const std::string rangeText = runner.text(step, "range", scope);
    std::optional<XLSX::CellRange> range;
    if (!rangeText.empty()) {
        range = XLSX::CellRange::parse(rangeText);
        if (!range) throw StepFailure("The range is not valid.");
    } else {
        range = sheet->usedRange();
        if (!range) throw StepFailure("Worksheet is empty; a header row is required.");
    }
    if (range->cellCount() > kMaxCells) throw StepFailure("Excel range exceeds one million cells.");
    outputTable(runner, step, readRange(*sheet, *range, runner.stopToken()), scope);
}

void writeExcel(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const WorkbookFile file = workbookFile(runner, step, scope);
    const std::shared_ptr<const DataTable> table =
        readTable(runner.required(step, "dataVariable", scope), scope);
    const auto columnCount = static_cast<std::int64_t>(table->columns().size());
    const auto rowCount = static_cast<std::int64_t>(table->rowCount());
    if (saturatingMultiply(columnCount, saturatingAdd(rowCount, 1)) > kMaxCells)
        throw StepFailure("Excel output exceeds one million cells.");
    const auto start = XLSX::CellRef::parse(runner.text(step, "startCell", scope, "A1"));
    if (!start) throw StepFailure("Start Cell is not a valid cell such as A1.");
    if (saturatingAdd(start->row, rowCount) > kMaxRow ||
        saturatingAdd(start->column, columnCount) - 1 > kMaxColumn)
        throw StepFailure("Output exceeds Excel worksheet bounds.");

    std::vector<XLSX::Cells::Entry> entries;
    entries.reserve(static_cast<std::size_t>(columnCount * (rowCount + 1)));
    for (std::int64_t i = 0; i < columnCount; ++i)
        entries.emplace_back(XLSX::CellRef{start->row, start->column + i},
                             JSONValue(table->columns()[static_cast<std::size_t>(i)]));
    for (std::int64_t r = 0; r < rowCount; ++r) {
        const DataTable::Row& row = table->row(static_cast<std::size_t>(r));
        for (std::int64_t i = 0; i < columnCount; ++i) {
            const auto column = static_cast<std::size_t>(i);
            entries.emplace_back(XLSX::CellRef{start->row + 1 + r, start->column + i},
                                 column < row.size() ? row[column] : JSONValue());
        }
    }
    XLSX::write(XLSX::Cells::fromEntries(std::move(entries)), file.sheetName, file.path, runner.stopToken());
}

constexpr TypeHandler kExcelTypes[] = {
    {"excel_read", readExcel},
    {"excel_write", writeExcel},
};

} // namespace

void executeExcel(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    // A type handed here directly that is not excel_read writes.
    handlerOf(kExcelTypes, step.type(), writeExcel)(runner, step, scope);
}

void registerExcelSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::excel, executeExcel);
    handlers.set(kExcelTypes);
}

} // namespace vantrel
