// DataActivities/CSVSteps.cpp: csv_operation: a CSV file read into a data table, a data table written as CSV.
#include "VantrelCore/DataActivities/AtomicWrite.h"
#include "VantrelCore/DataActivities/CSV.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/DataActivities/DataTableInternal.h"
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

namespace {

void readCSV(WorkflowRunner& runner, const Activity& step, const RunScope& scope, const std::string& path,
             const std::string& delimiter) {
    std::string text = readWholeFile(path);
    if (!isValidUTF8(text)) text = decodeUTF8Lossy(text);
    std::string_view content = text;
    if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);

    // Records go straight into the table; a width that differs from the header is reported only after
    // the whole text has been read, as a quote left open anywhere is reported first.
    std::shared_ptr<DataTable> table;
    bool widthDiffers = false;
    CSV::parse(content, delimiter, [&](CSV::Row&& record) {
        if (!table) {
            table = std::make_shared<DataTable>(std::move(record));
            return;
        }
        if (widthDiffers || record.size() != table->columns().size()) {
            widthDiffers = true;
            return;
        }
        DataTable::Row cells;
        cells.reserve(record.size());
        for (std::string& field : record)
            cells.emplace_back(std::move(field));
        table->addRow(std::move(cells));
    });
    if (!table) throw StepFailure("CSV must have a header row.");
    const auto& headers = table->columns();
    std::vector<std::string_view> sorted(headers.begin(), headers.end());
    std::sort(sorted.begin(), sorted.end());
    const bool blank = std::any_of(headers.begin(), headers.end(),
                                   [](const std::string& header) { return trimSpaces(header).empty(); });
    if (blank || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw StepFailure("CSV headers must be nonempty and unique.");
    if (widthDiffers) throw StepFailure("CSV row width differs from its header.");
    const std::string name = runner.required(step, "variable", scope);
    storeTable(runner, name, std::move(table), scope);
}

void writeCSV(WorkflowRunner& runner, const Activity& step, const RunScope& scope, const std::string& path,
              const std::string& delimiter) {
    const std::string name = runner.required(step, "variable", scope);
    const auto table = readTable(name, scope);
    const auto& columns = table->columns();

    std::string out;
    out.reserve((table->rowCount() + 1) * (columns.size() * 12 + 2));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) out += delimiter;
        CSV::appendQuoted(out, columns[c]);
    }
    out += "\r\n";
    std::string scratch;
    for (std::size_t r = 0; r < table->rowCount(); ++r) {
        const DataTable::Row& row = table->row(r);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out += delimiter;
            if (const std::string* text = row[c].asString()) {
                CSV::appendQuoted(out, *text);
            } else {
                scratch = cellText(row[c]);
                CSV::appendQuoted(out, scratch);
            }
        }
        out += "\r\n";
    }
    atomicWrite(out, path);
}

} // namespace

void executeCSVOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string delimiter = runner.text(step, "delimiter", scope, ",");
    if (delimiter.empty() || delimiter.find_first_of("\"\r\n") != std::string::npos)
        throw StepFailure("CSV delimiter must be nonempty and contain no quotes or newlines.");
    const std::string path = pathProperty(runner, step, "filePath", scope);
    const std::string operation = runner.text(step, "operation", scope, "read");
    if (operation == "read") {
        readCSV(runner, step, scope, path, delimiter);
    } else if (operation == "write") {
        writeCSV(runner, step, scope, path, delimiter);
    } else {
        throw StepFailure("Unknown CSV operation.");
    }
}

} // namespace vantrel
