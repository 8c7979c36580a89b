// DataActivities/DataTableInternal.h: table text with row positions, and the parsed table kept beside it.
#pragma once

#include "VantrelCore/DataActivities/DataTable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// A table's JSON text together with the byte position of each row's opening brace in it, so a step
/// that changes a few rows can splice the text instead of writing it again.
struct TableText {
    std::string text;
    std::vector<std::size_t> rowStarts;
    /// False when a cell could not be encoded and was written as null, so the text no longer
    /// describes the table exactly.
    bool exact = true;
};

/// The parsed form kept beside a variable's text: the table and the row positions in that text.
struct TableAttachment {
    std::shared_ptr<const DataTable> table;
    std::vector<std::size_t> rowStarts;
    std::size_t textSize = 0;

    /// The byte range [start, end) of the row's text inside the table text.
    [[nodiscard]] std::size_t rowEnd(std::size_t row) const {
        return row + 1 < rowStarts.size() ? rowStarts[row + 1] - 1 : textSize - 2;
    }
};

/// A table loaded from a variable: its text, the table and, when the text came with its parsed form,
/// the row positions (null otherwise).
struct LoadedTable {
    std::string text;
    std::shared_ptr<const DataTable> table;
    std::shared_ptr<const TableAttachment> attachment;
};

/// `readTable`, also giving the text and the kept row positions.
[[nodiscard]] LoadedTable loadTable(std::string_view name, const RunScope& scope);

/// The table's JSON text (`DataTable::json`) with its row positions.
[[nodiscard]] TableText writeTableText(const DataTable& table);
/// Appends the JSON text of one row of the table, as it stands inside the table's text; false when a
/// cell could not be encoded and was written as null.
bool appendRowJSON(std::string& out, const DataTable& table, std::size_t row);

/// Stores text made by `writeTableText(*table)` (or spliced from such text) under `name`, keeping the
/// table beside it when the text is exact.
void storeTableText(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                    TableText text, const RunScope& scope);
/// As `storeTableText`, through `WorkflowRunner::output` (the step's `saveToVariable`).
void outputTableText(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                     TableText text, const RunScope& scope);

} // namespace vantrel
