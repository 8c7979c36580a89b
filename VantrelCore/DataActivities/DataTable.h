// DataActivities/DataTable.h: the data-table value, its JSON text, and loading and storing it in run
// variables.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// A table of named columns whose rows hold one JSON cell per column, in column order.
/// A regular value: copies are independent. The rows are shared immutable records in a tree of nodes of
/// up to 32 entries, which copies share too: copying a table of any size costs two reference counts,
/// and changing or appending a row copies only the few nodes on that row's path (when another copy
/// shares them), so every version of a table kept in run variables shares the rows it did not change.
/// Each row keeps its JSON text once something has asked for it, so a version that differs in one row
/// writes its whole text again by joining kept texts and writing that one row.
/// Thread: any; a table is not changed while another thread reads it. The kept row texts are written
/// once, whichever thread asks first.
class DataTable {
public:
    /// The cells of one row, in column order.
    using Row = std::vector<JSONValue>;

    /// A table without columns or rows.
    DataTable();
    /// A table with these columns and no rows. The names are not checked here.
    explicit DataTable(std::vector<std::string> columns);

    [[nodiscard]] const std::vector<std::string>& columns() const { return m_columns->names; }
    [[nodiscard]] std::size_t rowCount() const { return m_rowCount; }
    /// The row at the zero-based index (asserted in range).
    [[nodiscard]] const Row& row(std::size_t index) const;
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
    /// encoded is written as null. No white space between tokens. Uses the row texts kept so far but keeps
    /// none of its own.
    [[nodiscard]] std::string json() const;
    /// The JSON text of one row, exactly as it stands inside `json`.
    [[nodiscard]] std::string rowJSON(std::size_t row) const;
    /// As `rowJSON`, written the first time any copy of the table asks for that row and kept with the
    /// row; the text lives as long as the row does in any copy.
    [[nodiscard]] std::string_view rowText(std::size_t row) const;
    /// Calls `visit` with each row's `rowText`, in row order, until it gives false; gives false when it
    /// stopped early. Walks the rows once, rather than finding each row from the top.
    bool visitRowTexts(const std::function<bool(std::string_view)>& visit) const;
    /// What `json` starts with, before the first row: {"columns":[...],"rows":[
    [[nodiscard]] const std::string& textHead() const { return m_columns->textHead; }
    /// False when some cell holds what JSON text cannot (a NaN, an infinity, nesting deeper than JSON
    /// allows), which `json` writes as null; the text then no longer describes the table exactly.
    [[nodiscard]] bool isWritable() const { return m_unwritableRows == 0; }

    /// Reads table JSON text and checks it: valid JSON object with `columns` and `rows` arrays, column
    /// names nonempty (after trimming spaces and tabs) and unique, every row an object with exactly the
    /// declared columns. Throws StepFailure with the table messages:
    /// "DataTable must contain columns and rows arrays. Use Create DataTable first.",
    /// "Table columns must be nonempty and unique.",
    /// "Each table row must contain exactly its declared columns.".
    [[nodiscard]] static DataTable parse(std::string_view text);

    friend bool operator==(const DataTable& a, const DataTable& b);

    class RowWalk;

private:
    // The column names and the texts made of them, shared by every copy: the columns never change.
    struct Columns {
        std::vector<std::string> names;
        std::vector<std::string> memberPrefixes; // "{" or "," then the name's JSON text and ":"
        std::string textHead;
    };
    struct Entry; // one row, its kept text and whether it can be written exactly
    struct Node;  // up to 32 child nodes or, at the bottom, up to 32 rows

    [[nodiscard]] const Entry& entry(std::size_t index) const;
    [[nodiscard]] const std::shared_ptr<const Entry>& sharedEntry(std::size_t index) const;
    [[nodiscard]] std::string_view entryText(const Entry& entry) const;
    bool visitNode(const Node& node, unsigned level,
                   const std::function<bool(std::string_view)>& visit) const;
    // The place of the row in the tree, every node on its path copied first when another table shares it.
    std::shared_ptr<const Entry>& ownSlot(std::size_t index);
    void appendEntry(std::shared_ptr<const Entry> entry);

    std::shared_ptr<const Columns> m_columns;
    std::shared_ptr<Node> m_root; // null without rows
    unsigned m_height = 0;        // levels of nodes above the bottom one
    std::size_t m_rowCount = 0;
    std::size_t m_unwritableRows = 0;
};

/// Hands out the rows of a table once each, in order, and lets go of each row as it hands it out: a loop
/// whose body replaces the rows of the table it walks (marking each one done, say) then holds one version
/// of each row, not the version it walks beside the one it made. The walk holds a copy of its own, so
/// nothing another table or variable holds changes.
/// Thread: one thread at a time.
class DataTable::RowWalk {
public:
    explicit RowWalk(DataTable table)
        : m_table(std::move(table)) {}

    /// True once every row has been handed out.
    [[nodiscard]] bool atEnd() const { return m_next == m_table.rowCount(); }
    /// The JSON text of the next row (as `rowJSON` gives it); the walk holds that row no longer. Asserted
    /// not `atEnd`.
    [[nodiscard]] std::string next();

private:
    DataTable m_table; // the rows before m_next are let go: their places are empty
    std::size_t m_next = 0;
};

/// The text of a cell as table steps read it: a string itself, null the empty text, any other value
/// its compact JSON text (a whole number without a fraction).
[[nodiscard]] std::string cellText(const JSONValue& cell);

/// Loads the table held in the variable `name` of the scope's variables (names ignore letter case).
/// When the variable was last written by a table writer (`storeTable`, `outputTable`), the table kept
/// in its value is returned without parsing. Throws StepFailure "Table variable '<name>' does not
/// exist." or the messages of `DataTable::parse`.
[[nodiscard]] std::shared_ptr<const DataTable> readTable(std::string_view name, const RunScope& scope);

/// Loads a table from a property's text. `rawProperty` is the property as written (before
/// placeholders were resolved) and `resolvedText` the text it resolved to. When the property is
/// exactly one "{{name}}" placeholder of a variable written by a table writer, and that variable's text
/// is exactly `resolvedText`, its kept table is returned without parsing. Throws as `DataTable::parse`.
[[nodiscard]] std::shared_ptr<const DataTable>
tableFromText(std::string_view rawProperty, std::string_view resolvedText, const RunScope& scope);

/// Stores the table under `name` through `WorkflowRunner::store` (variable event included), kept as
/// the table itself: its JSON text is written only when something reads it, and the next table step
/// need not parse it. A table that its text would not describe exactly is stored as that text.
void storeTable(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                const RunScope& scope);

/// Hands the table to `WorkflowRunner::output` (the step's `saveToVariable`), kept as `storeTable`
/// keeps it. Stores nothing when `saveToVariable` is blank.
void outputTable(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                 const RunScope& scope);

} // namespace vantrel
