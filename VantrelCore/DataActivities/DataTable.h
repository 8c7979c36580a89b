// DataActivities/DataTable.h: the data-table value, its JSON text, and loading and storing it in run
// variables.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// A table of named columns whose rows hold one JSON cell per column, in column order.
/// A regular value: copies are independent. Rows are shared immutable vectors, held in chunks of
/// consecutive rows that copies share too, so copying a table of any size costs a few hundred pointer
/// copies and every version of a table kept in run variables shares the rows it did not change;
/// changing a row copies the one chunk it lies in (when another copy shares it) and replaces that row.
/// Thread: any; a table is not changed while another thread reads it.
class DataTable {
public:
    /// The cells of one row, in column order.
    using Row = std::vector<JSONValue>;

    DataTable() = default;
    /// A table with these columns and no rows. The names are not checked here.
    explicit DataTable(std::vector<std::string> columns);

    [[nodiscard]] const std::vector<std::string>& columns() const { return m_columns; }
    [[nodiscard]] std::size_t rowCount() const { return m_rowCount; }
    /// The row at the zero-based index (asserted in range).
    [[nodiscard]] const Row& row(std::size_t index) const {
        return *(*m_chunks[index / kChunkRows])[index % kChunkRows];
    }
    /// The cell of the row in the column (both asserted in range).
    [[nodiscard]] const JSONValue& cell(std::size_t row, std::size_t column) const;
    /// The position of the column with exactly this name (case-sensitive); nothing when there is none.
    [[nodiscard]] std::optional<std::size_t> columnIndex(std::string_view name) const;

    /// Appends a row. A shorter row is padded with null cells; cells beyond the columns are dropped.
    void addRow(Row row);
    /// Replaces one cell (row and column asserted in range); other rows stay shared.
    void setCell(std::size_t row, std::size_t column, JSONValue value);
    /// Keeps rows in the given order: each entry is an index into the present rows (repeats allowed).
    /// Rows are shared, not copied.
    void reorderRows(const std::vector<std::size_t>& order);

    /// The table as compact JSON text: {"columns":[...],"rows":[{...},...]} with every row's members in
    /// column order, each a JSON string key, ":" and the cell's compact JSON text; a cell that cannot be
    /// encoded is written as null. No white space between tokens.
    [[nodiscard]] std::string json() const;
    /// The JSON text of one row, exactly as it stands inside `json`.
    [[nodiscard]] std::string rowJSON(std::size_t row) const;

    /// Reads table JSON text and checks it: valid JSON object with `columns` and `rows` arrays, column
    /// names nonempty (after trimming spaces and tabs) and unique, every row an object with exactly the
    /// declared columns. Throws StepFailure with the table messages:
    /// "DataTable must contain columns and rows arrays. Use Create DataTable first.",
    /// "Table columns must be nonempty and unique.",
    /// "Each table row must contain exactly its declared columns.".
    [[nodiscard]] static DataTable parse(std::string_view text);

    friend bool operator==(const DataTable& a, const DataTable& b);

private:
    static constexpr std::size_t kChunkRows = 256;
    using Chunk = std::vector<std::shared_ptr<const Row>>;
    // The chunk, copied first when another table shares it, so that it may be changed.
    Chunk& ownChunk(std::size_t index);

    std::vector<std::string> m_columns;
    // Every chunk holds kChunkRows rows but the last, which is never empty. Shared between copies.
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::size_t m_rowCount = 0;
};

/// The text of a cell as table steps read it: a string itself, null the empty text, any other value
/// its compact JSON text (a whole number without a fraction).
[[nodiscard]] std::string cellText(const JSONValue& cell);

/// Loads the table held in the variable `name` of the scope's variables (names ignore letter case).
/// When the variable was last written by a table writer (`storeTable`, `outputTable`), the table kept
/// beside its text is returned without parsing. Throws StepFailure "Table variable '<name>' does not
/// exist." or the messages of `DataTable::parse`.
[[nodiscard]] std::shared_ptr<const DataTable> readTable(std::string_view name, const RunScope& scope);

/// Loads a table from a property's text. `rawProperty` is the property as written (before
/// placeholders were resolved) and `resolvedText` the text it resolved to. When the property is
/// exactly one "{{name}}" placeholder of a variable written by a table writer, and that variable's text
/// is exactly `resolvedText`, its kept table is returned without parsing. Throws as `DataTable::parse`.
[[nodiscard]] std::shared_ptr<const DataTable>
tableFromText(std::string_view rawProperty, std::string_view resolvedText, const RunScope& scope);

/// Stores the table's JSON text under `name` through `WorkflowRunner::store` (variable event
/// included), keeping the table beside the text so the next table step need not parse it.
void storeTable(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                const RunScope& scope);

/// Hands the table's JSON text to `WorkflowRunner::output` (the step's `saveToVariable`), keeping the
/// table beside the text. Stores nothing when `saveToVariable` is blank.
void outputTable(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                 const RunScope& scope);

} // namespace vantrel
