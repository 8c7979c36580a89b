// DataActivities/DataTableInternal.h: a data table kept as a variable's value in place of its JSON text.
#pragma once

#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Runner/VariableValue.h"

#include <memory>
#include <string>

namespace vantrel {

/// A table kept in place of its JSON text (`DataTable::json`) as a variable's value. The text is written
/// from the rows' kept texts when something reads it, so a table step that changes one row of a kept
/// table stores the new version without writing or copying the rest of the text.
/// Thread: any; the table never changes once kept.
class KeptTable final : public VariableValue::Form {
public:
    /// The table (not null) must be writable (`DataTable::isWritable`): its text describes it exactly.
    explicit KeptTable(std::shared_ptr<const DataTable> table);

    [[nodiscard]] const std::shared_ptr<const DataTable>& table() const { return m_table; }
    /// The text before the rows, then each row's text with its separating comma, then the closing
    /// brackets; the rows are written (and kept with them) only as far as the sink asks.
    bool write(const VariableValue::PieceSink& sink) const override;
    /// The whole text, in one allocation of its final size.
    [[nodiscard]] std::string text() const override;

private:
    std::shared_ptr<const DataTable> m_table;
};

/// The value that stores `table`: kept as the table when it is writable, else its JSON text (which then
/// describes another table: one with null in place of each cell that cannot be written).
[[nodiscard]] VariableValue tableValue(std::shared_ptr<const DataTable> table);

} // namespace vantrel
