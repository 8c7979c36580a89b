// DataActivities/KeptTable.cpp: data tables kept as variable values, and loading and storing them.
#include "VantrelCore/DataActivities/DataTableInternal.h"
#include "VantrelCore/DataActivities/TableText.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"

#include <cassert>
#include <utility>

namespace vantrel {

KeptTable::KeptTable(std::shared_ptr<const DataTable> table)
    : m_table(std::move(table)) {
    assert(m_table && m_table->isWritable() && "a kept table's text describes it exactly");
}

bool KeptTable::write(const VariableValue::PieceSink& sink) const {
    const DataTable& table = *m_table;
    if (!sink(table.textHead())) return false;
    bool first = true;
    const bool whole = table.visitRowTexts([&](std::string_view row) {
        if (!first && !sink(",")) return false;
        first = false;
        return sink(row);
    });
    return whole && sink("]}");
}

std::string KeptTable::text() const {
    const DataTable& table = *m_table;
    // The first pass writes (and keeps) every row's text and counts; the second copies once.
    std::size_t size = table.textHead().size() + 2;
    (void)table.visitRowTexts([&size](std::string_view row) {
        size += row.size() + 1;
        return true;
    });
    std::string out;
    out.reserve(size);
    out += table.textHead();
    (void)table.visitRowTexts([&out](std::string_view row) {
        out += row;
        out += ',';
        return true;
    });
    if (table.rowCount() > 0) out.pop_back();
    out += "]}";
    return out;
}

VariableValue tableValue(std::shared_ptr<const DataTable> table) {
    if (!table->isWritable()) return VariableValue(table->json());
    return VariableValue::kept(std::make_shared<const KeptTable>(std::move(table)));
}

std::shared_ptr<const DataTable> readTable(std::string_view name, const RunScope& scope) {
    const auto value = scope.variables->value(name);
    if (!value) throw StepFailure("Table variable '" + std::string(name) + "' does not exist.");
    if (const auto kept = value->formAs<KeptTable>()) return kept->table();
    return std::make_shared<const DataTable>(DataTable::parse(value->text()));
}

std::shared_ptr<const DataTable> tableFromText(std::string_view rawProperty, std::string_view resolvedText,
                                               const RunScope& scope) {
    // Only a property that is one placeholder and nothing else can spell a variable's text exactly.
    const auto placeholder = RunVariables::findPlaceholder(rawProperty, 0);
    if (placeholder && placeholder->begin == 0 && placeholder->end == rawProperty.size()) {
        if (const auto value = scope.variables->value(placeholder->name)) {
            // The variable may have changed since the placeholder was resolved: the texts must agree.
            const auto kept = value->formAs<KeptTable>();
            if (kept && value->text() == resolvedText) return kept->table();
        }
    }
    return std::make_shared<const DataTable>(DataTable::parse(resolvedText));
}

void storeTable(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                const RunScope& scope) {
    runner.store(name, tableValue(std::move(table)), scope);
}

void outputTable(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                 const RunScope& scope) {
    (void)runner.output(step, tableValue(std::move(table)), scope);
}

void outputTableText(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                     TableText text, const RunScope& scope) {
    if (!text.exact || !table->isWritable() || text.rowStarts.size() != table->rowCount()) {
        (void)runner.output(step, std::move(text.text), scope);
        return;
    }
    // The text written in one piece is the value's text from the start; the rows write texts of their
    // own only when a later version of the table is read.
    auto kept = std::make_shared<const KeptTable>(std::move(table));
    (void)runner.output(step, VariableValue::kept(std::move(kept), std::move(text.text)), scope);
}

} // namespace vantrel
