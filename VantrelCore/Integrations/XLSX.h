// Integrations/XLSX.h: reading and writing .xlsx workbooks through unzip/zip and their XML parts.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::XLSX {

/// An A1-style cell reference: 1-based row and column (A = 1). Ordered by row, then column.
struct CellRef {
    std::int64_t row = 0;
    std::int64_t column = 0;

    /// Upper-cases, trims spaces and tabs, drops every "$"; 1 to 3 letters then a row of at least 1.
    [[nodiscard]] static std::optional<CellRef> parse(std::string_view text);
    /// Column letters (bijective base 26) followed by the row number, such as AB7.
    [[nodiscard]] std::string name() const;
    /// The column letters alone ("" for a column below 1).
    [[nodiscard]] static std::string columnName(std::int64_t column);

    friend bool operator==(const CellRef&, const CellRef&) = default;
    friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

struct CellRefHash {
    [[nodiscard]] std::size_t operator()(const CellRef& ref) const noexcept {
        return std::hash<std::int64_t>()(ref.row) * 1000003u ^ std::hash<std::int64_t>()(ref.column);
    }
};

/// A rectangle of cells; counts are at least 1.
struct CellRange {
    std::int64_t firstRow = 1;
    std::int64_t firstColumn = 1;
    std::int64_t rowCount = 1;
    std::int64_t columnCount = 1;

    /// "A1:C9" in either corner order, a single cell, or a cell followed by ":"; pieces after the
    /// second are ignored.
    [[nodiscard]] static std::optional<CellRange> parse(std::string_view text);
    /// rowCount × columnCount, saturating instead of overflowing.
    [[nodiscard]] std::int64_t cellCount() const;

    friend bool operator==(const CellRange&, const CellRange&) = default;
};

/// Cell reference → value, kept as one vector sorted by reference (a million cells stay cheap to build
/// and to walk row by row). A JSON null value is a cell that is present but holds nothing.
class Cells {
public:
    using Entry = std::pair<CellRef, JSONValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Cells() = default;
    /// Builds the map from entries in any order; for a repeated reference the later entry wins.
    [[nodiscard]] static Cells fromEntries(std::vector<Entry> entries);

    /// The value at the reference, nullptr when the map has no such cell.
    [[nodiscard]] const JSONValue* find(const CellRef& ref) const;
    /// Inserts or replaces (linear for out-of-order inserts; build large maps with `fromEntries`).
    void set(const CellRef& ref, JSONValue value);

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    [[nodiscard]] const_iterator begin() const { return m_entries.begin(); }
    [[nodiscard]] const_iterator end() const { return m_entries.end(); }
    /// The first entry whose reference is not before `ref`.
    [[nodiscard]] const_iterator lowerBound(const CellRef& ref) const;

    friend bool operator==(const Cells&, const Cells&) = default;

private:
    std::vector<Entry> m_entries; // sorted by reference, unique
};

/// The cells of one worksheet.
struct Sheet {
    Cells cells;
    /// The smallest range holding every non-null cell; nothing when there is none.
    [[nodiscard]] std::optional<CellRange> usedRange() const;
};

/// One package member as bytes; nothing for any problem (no such member, not a ZIP archive, a member
/// larger than the extraction cap, a member name that would not name one member). Never fails.
[[nodiscard]] std::optional<std::string> entry(std::string_view archive, std::string_view member,
                                               std::stop_token stop = {});

/// A workbook's structure, read once when made. Made per use and dropped afterwards.
class Workbook {
public:
    struct SheetEntry {
        std::string name;
        std::string target; // member path inside the package, such as xl/worksheets/sheet1.xml
        friend bool operator==(const SheetEntry&, const SheetEntry&) = default;
    };

    /// Reads the sheet list, shared strings and date styles. Throws StepFailure "The file is not a valid
    /// .xlsx workbook." when the workbook part or its relationships are missing, and XMLParseError when
    /// either does not parse. Waits honour the stop token (Cancelled).
    explicit Workbook(std::string path, std::stop_token stop = {});
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::vector<SheetEntry>& sheets() const { return m_sheets; }
    [[nodiscard]] const std::vector<std::string>& shared() const { return m_shared; }
    [[nodiscard]] const std::set<std::int64_t>& dateStyles() const { return m_dateStyles; }

    /// The cells of the sheet found by exact name, else by lower-cased name; nothing when no sheet has
    /// the name or its member cannot be extracted. Throws XMLParseError when its XML does not parse.
    [[nodiscard]] std::optional<Sheet> sheet(std::string_view name) const;

private:
    std::string m_path;
    std::stop_token m_stop;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::string> m_shared;
    std::set<std::int64_t> m_dateStyles;
};

/// A workbook part is not well-formed XML; `what()` is the parser's message.
struct XMLParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The cell XML of one value: an inline string, a number, a boolean; nothing for null.
[[nodiscard]] std::optional<std::string> cellXML(const CellRef& ref, const JSONValue& value);
/// Appends the cell XML (nothing for null) and tells whether anything was written.
bool appendCellXML(std::string& out, const CellRef& ref, const JSONValue& value);
/// Text made safe for element content and double-quoted attributes; control characters other than
/// tab, line feed and carriage return are dropped.
[[nodiscard]] std::string escape(std::string_view text);

/// Writes the cells into the named sheet of the workbook at `path` (created when missing); a null value
/// clears that cell. Only that sheet's rows change; a new sheet is added when none has exactly the
/// name. The file at `path` is replaced atomically and keeps its permissions; on any failure it is left
/// as it was. Throws StepFailure, XMLParseError or std::system_error.
void write(const Cells& cells, std::string_view sheet, std::string_view path, std::stop_token stop = {});

/// The 1900-system date serial as a date-time text without offset and with seven fraction digits,
/// rounded to the millisecond; nothing for a serial that is not finite or lies outside years 1–9999.
[[nodiscard]] std::optional<std::string> dateTextFromSerial(double serial);

} // namespace vantrel::XLSX
