// DataActivities/TableSteps.cpp: the datatable_ steps: create, add a row, read a row or a cell, set a cell,
// filter and sort.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Runner/Conditions.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

[[noreturn]] void unknownColumn(std::string_view name) {
    throw StepFailure("Unknown table column '" + std::string(name) + "'.");
}

std::size_t requireColumn(const DataTable& table, std::string_view name) {
    auto index = table.columnIndex(name);
    if (!index) unknownColumn(name);
    return *index;
}

// How one cell takes part in a sort: nulls first, then numbers by value, then texts by code points of
// their canonical composition. In a column that holds only numbers or only texts this is exactly the
// documented order; a column that mixes both is ordered numbers before texts, so the order stays
// consistent.
struct SortKey {
    int rank = 0; // 0 null, 1 number, 2 text
    double number = 0;
    std::string text;
};

SortKey sortKey(const JSONValue& cell) {
    SortKey key;
    if (cell.isNull()) return key;
    if (auto number = cell.asNumber()) {
        // JSON text holds no NaN; should a table ever carry one, it sorts with the nulls rather than
        // breaking the ordering.
        if (std::isnan(*number)) return key;
        key.rank = 1;
        key.number = *number;
        return key;
    }
    key.rank = 2;
    key.text = cellText(cell);
    if (!isASCII(key.text)) key.text = nfc(key.text);
    return key;
}

int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    if (a.rank == 1) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.rank == 2) return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
    return 0;
}

// datatable_create is the one table step that loads no table.
void createTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    // A list of nothing but spaces and tabs names one empty column, and is refused as such rather
    // than as a missing list; anything else blank (absent, empty, line breaks) is a missing list.
    std::string list = runner.text(step, "columns", scope);
    if (!list.empty() && trimSpaces(list).empty()) throw StepFailure("Columns must be nonempty and unique.");
    if (isBlank(list)) list = runner.required(step, "columns", scope);
    std::vector<std::string> columns;
    std::set<std::string, std::less<>> seen;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view piece = std::string_view(list).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string_view name = trimSpaces(piece);
        if (name.empty() || !seen.emplace(name).second)
            throw StepFailure("Columns must be nonempty and unique.");
        columns.emplace_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const std::string target = runner.required(step, "saveToVariable", scope);
    storeTable(runner, target, std::make_shared<const DataTable>(std::move(columns)), scope);
}

// The table a step other than datatable_create works on, loaded from its tableVariable, which names the
// variable a changed table is written back to.
struct LoadedTable {
    std::string name;
    std::shared_ptr<const DataTable> table;
};

std::size_t rowIndex(const Activity& step, const RunScope& scope, const DataTable& table) {
    const std::string text = scope.variables->resolve(WorkflowRunner::raw(step, "rowIndex").value_or("0"));
    // "+1" reads as 1; spaces, fractions and exponents are not integers here.
    const auto index = decimalInteger(text);
    if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= table.rowCount())
        throw StepFailure("Row index must be inside the table (indices start at zero).");
    return static_cast<std::size_t>(*index);
}

using TableOperation = void (*)(WorkflowRunner&, const Activity&, const RunScope&, const LoadedTable&);

// Every table step but datatable_create, known or not, loads its table before its operation.
template <TableOperation operation>
void tableStep(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    LoadedTable loaded;
    loaded.name = runner.required(step, "tableVariable", scope);
    loaded.table = readTable(loaded.name, scope);
    operation(runner, step, scope, loaded);
}

void addTableRow(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                 const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    const std::string rowData = runner.required(step, "rowData", scope);
    JSONValue parsed;
    try {
        parsed = JSONValue::parse(rowData);
    } catch (const JSONParseError&) {
        throw StepFailure("Row data must be a JSON object.");
    }
    JSONObject* members = parsed.asObject();
    if (members == nullptr) throw StepFailure("Row data must be a JSON object.");
    DataTable::Row row(table.columns().size());
    for (auto& [key, value] : *members) {
        const auto column = table.columnIndex(key);
        if (!column) throw StepFailure("Row contains an undeclared column.");
        row[*column] = std::move(value);
    }
    auto changed = std::make_shared<DataTable>(table);
    changed->addRow(std::move(row));
    storeTable(runner, loaded.name, std::move(changed), scope);
}

void getTableRow(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                 const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    (void)runner.output(step, std::string(table.rowText(rowIndex(step, scope, table))), scope);
}

void getTableCell(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                  const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    const std::size_t row = rowIndex(step, scope, table);
    const std::size_t column = requireColumn(table, runner.required(step, "columnName", scope));
    (void)runner.output(step, cellText(table.cell(row, column)), scope);
}

void setTableCell(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                  const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    const std::size_t row = rowIndex(step, scope, table);
    const std::size_t column = requireColumn(table, runner.required(step, "columnName", scope));
    std::string value = runner.text(step, "value", scope);
    auto changed = std::make_shared<DataTable>(table);
    changed->setCell(row, column, JSONValue(std::move(value)));
    storeTable(runner, loaded.name, std::move(changed), scope);
}

void filterTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                 const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    const std::size_t column = requireColumn(table, runner.required(step, "column", scope));
    std::string op = runner.text(step, "operator", scope, "equals");
    if (op == "greater") op = "greater_than";
    if (op == "less") op = "less_than";
    const std::string value = runner.text(step, "value", scope);
    std::vector<std::size_t> kept;
    std::string scratch;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const JSONValue& cell = table.cell(r, column);
        std::string_view left;
        if (const std::string* string = cell.asString()) {
            left = *string;
        } else {
            scratch = cellText(cell);
            left = scratch;
        }
        if (compare(left, op, value)) kept.push_back(r);
    }
    const std::string target = runner.required(step, "saveToVariable", scope);
    auto filtered = std::make_shared<DataTable>(table);
    filtered->reorderRows(kept);
    storeTable(runner, target, std::move(filtered), scope);
}

void sortTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
               const LoadedTable& loaded) {
    const DataTable& table = *loaded.table;
    const std::size_t column = requireColumn(table, runner.required(step, "column", scope));
    const std::string direction = runner.text(step, "direction", scope, "asc");
    int sign = 0;
    if (direction == "asc") sign = 1;
    if (direction == "desc") sign = -1;
    if (sign == 0) throw StepFailure("Unknown sort direction.");

    std::vector<SortKey> keys;
    keys.reserve(table.rowCount());
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        keys.push_back(sortKey(table.cell(r, column)));
    std::vector<std::size_t> order(table.rowCount());
    for (std::size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sign * compareKeys(keys[a], keys[b]) < 0; });
    auto sorted = std::make_shared<DataTable>(table);
    sorted->reorderRows(order);
    storeTable(runner, loaded.name, std::move(sorted), scope);
}

void unknownTableActivity(WorkflowRunner&, const Activity&, const RunScope&, const LoadedTable&) {
    throw StepFailure("Unknown DataTable activity.");
}

constexpr TypeHandler kTableTypes[] = {
    {"datatable_create", createTable},
    {"datatable_add_row", tableStep<addTableRow>},
    {"datatable_get_row", tableStep<getTableRow>},
    {"datatable_get_cell", tableStep<getTableCell>},
    {"datatable_set_cell", tableStep<setTableCell>},
    {"datatable_filter", tableStep<filterTable>},
    {"datatable_sort", tableStep<sortTable>},
};

} // namespace

void executeTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    handlerOf(kTableTypes, step.type(), tableStep<unknownTableActivity>)(runner, step, scope);
}

void registerTableSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::table, executeTable);
    handlers.set(kTableTypes);
}

} // namespace vantrel
