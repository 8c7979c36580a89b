// DataActivities/DataTableInternal.h: a table's JSON text in shared pieces, and the parsed table kept beside
// a variable's text.
#pragma once

#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/DataActivities/TableText.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// A table's JSON text (`DataTable::json`) in pieces: the text before the first row, then the rows'
/// texts in chunks of consecutive rows. Chunks never change once made and are shared between the
/// versions of a table, so a step that changes one row writes one chunk again, and the whole text is
/// put together once, without reading the text a variable holds.
struct TablePieces {
    static constexpr std::size_t kChunkRows = 256;
    /// The texts of up to kChunkRows consecutive rows joined with ",", and where each begins.
    struct Chunk {
        std::string text;
        std::vector<std::size_t> starts;
    };

    std::string head; // {"columns":[...],"rows":[
    std::vector<std::shared_ptr<const Chunk>> chunks;
    std::size_t rowCount = 0;
    std::size_t size = 0; // bytes of the whole text
    /// False when a cell could not be encoded and was written as null.
    bool exact = true;

    /// The JSON text of one row (asserted in range), as it stands in the whole text.
    [[nodiscard]] std::string_view row(std::size_t index) const;
    /// The whole text, made in one allocation.
    [[nodiscard]] std::string joined() const;
    /// True when `text` is exactly the whole text; compares piece by piece.
    [[nodiscard]] bool spells(std::string_view text) const;
    /// These pieces with row `index` replaced by `rowText` (or appended, when `index` is the row count);
    /// only the chunk holding that row is new.
    [[nodiscard]] TablePieces withRow(std::size_t index, std::string_view rowText, bool rowExact) const;
    /// The pieces of a table made of the given rows of this one, in that order (repeats allowed).
    [[nodiscard]] TablePieces ofRows(const std::vector<std::size_t>& order) const;
};

/// The parsed form kept beside a variable's text: the table and that text in pieces.
struct TableAttachment {
    std::shared_ptr<const DataTable> table;
    TablePieces pieces;
};

/// A table loaded from a variable, and, when the variable was last written by a table writer, the
/// pieces of its text (null otherwise). The variable's text itself is not copied for a kept table.
struct LoadedTable {
    std::shared_ptr<const DataTable> table;
    std::shared_ptr<const TableAttachment> attachment;
};

/// `readTable`, also giving the kept pieces of the text.
[[nodiscard]] LoadedTable loadTable(std::string_view name, const RunScope& scope);

/// The table's JSON text in pieces.
[[nodiscard]] TablePieces tablePieces(const DataTable& table);
/// Appends the JSON text of one row of the table, as it stands inside the table's text; false when a
/// cell could not be encoded and was written as null.
bool appendRowJSON(std::string& out, const DataTable& table, std::size_t row);

/// Stores the text of `pieces` (the pieces of `*table`) under `name` through `WorkflowRunner::store`,
/// keeping the table and the pieces beside it when the text is exact.
void storeTablePieces(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                      TablePieces pieces, const RunScope& scope);
/// As `storeTablePieces`, through `WorkflowRunner::output` (the step's `saveToVariable`).
void outputTablePieces(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                       TablePieces pieces, const RunScope& scope);

} // namespace vantrel
