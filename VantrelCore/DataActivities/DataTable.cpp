// DataActivities/DataTable.cpp: the data-table value, its JSON text, and loading and storing it in run
// variables.
#include "VantrelCore/DataActivities/DataTable.h"

#include "VantrelCore/DataActivities/DataTableInternal.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <simdjson.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace vantrel {

namespace {

constexpr const char* kShapeMessage =
    "DataTable must contain columns and rows arrays. Use Create DataTable first.";
constexpr const char* kColumnsMessage = "Table columns must be nonempty and unique.";
constexpr const char* kRowMessage = "Each table row must contain exactly its declared columns.";
// simdjson counts the document itself as a level: document, table object, rows array, row object.
constexpr std::size_t kFlatDepth = 4;

// A kept table is recognised by the deleter type of its control block, so an attachment that another
// step family stored beside a variable is never mistaken for one.
struct TableAttachmentDeleter {
    void operator()(const TableAttachment* attachment) const { delete attachment; }
};

std::shared_ptr<const TableAttachment> asTableAttachment(const std::shared_ptr<const void>& attachment) {
    if (!attachment || std::get_deleter<TableAttachmentDeleter>(attachment) == nullptr) return nullptr;
    return std::shared_ptr<const TableAttachment>(attachment,
                                                  static_cast<const TableAttachment*>(attachment.get()));
}

std::shared_ptr<const void> makeAttachment(std::shared_ptr<const DataTable> table,
                                           std::vector<std::size_t> rowStarts, std::size_t textSize) {
    auto* attachment = new TableAttachment{std::move(table), std::move(rowStarts), textSize};
    return std::shared_ptr<const TableAttachment>(attachment, TableAttachmentDeleter{});
}

void checkColumns(const std::vector<std::string>& columns) {
    if (columns.empty()) throw StepFailure(kColumnsMessage);
    std::vector<std::string_view> sorted;
    sorted.reserve(columns.size());
    for (const auto& name : columns) {
        if (trimSpaces(name).empty()) throw StepFailure(kColumnsMessage);
        sorted.emplace_back(name);
    }
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) throw StepFailure(kColumnsMessage);
}

// Finds a row key among the columns; rows usually list their keys in column order, so the expected
// position is tried first.
class ColumnLookup {
public:
    explicit ColumnLookup(const std::vector<std::string>& columns)
        : m_columns(columns) {
        if (columns.size() > 8) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                m_byName.emplace(columns[i], i);
        }
    }
    [[nodiscard]] std::optional<std::size_t> find(std::string_view key, std::size_t expected) const {
        if (expected < m_columns.size() && m_columns[expected] == key) return expected;
        if (!m_byName.empty()) {
            auto found = m_byName.find(key);
            if (found == m_byName.end()) return std::nullopt;
            return found->second;
        }
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i] == key) return i;
        }
        return std::nullopt;
    }

private:
    const std::vector<std::string>& m_columns;
    std::unordered_map<std::string_view, std::size_t> m_byName;
};

std::string columnName(const JSONValue& entry) {
    if (entry.isString() || entry.isNumber() || entry.isBool()) return entry.stringValue().value_or("");
    return {};
}

// The exact reading: the whole text through the JSON reader, then the table checks.
DataTable parseGeneric(std::string_view text) {
    JSONValue value;
    try {
        value = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        throw StepFailure(kShapeMessage);
    }
    JSONObject* object = value.asObject();
    if (object == nullptr) throw StepFailure(kShapeMessage);
    JSONValue* columnsValue = object->find("columns");
    JSONValue* rowsValue = object->find("rows");
    if (columnsValue == nullptr || rowsValue == nullptr || !columnsValue->isArray() || !rowsValue->isArray())
        throw StepFailure(kShapeMessage);

    std::vector<std::string> columns;
    columns.reserve(columnsValue->asArray()->size());
    for (const auto& entry : *columnsValue->asArray())
        columns.push_back(columnName(entry));
    checkColumns(columns);

    DataTable table(columns);
    for (auto& rowValue : *rowsValue->asArray()) {
        JSONObject* row = rowValue.asObject();
        if (row == nullptr || row->size() != columns.size()) throw StepFailure(kRowMessage);
        DataTable::Row cells(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            JSONValue* cell = row->find(columns[c]);
            if (cell == nullptr) throw StepFailure(kRowMessage);
            cells[c] = std::move(*cell);
        }
        table.addRow(std::move(cells));
    }
    return table;
}

std::optional<JSONValue> scalarFromElement(const simdjson::dom::element& element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::STRING:
        return JSONValue(std::string(std::string_view(element.get_string().value_unsafe())));
    case element_type::INT64:
        return JSONValue(static_cast<double>(element.get_int64().value_unsafe()));
    case element_type::UINT64:
        return JSONValue(static_cast<double>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return JSONValue(element.get_double().value_unsafe());
    case element_type::BOOL:
        return JSONValue(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return JSONValue();
    default:
        return std::nullopt;
    }
}

// The common table, flat cells only, read straight from simdjson's validated document. The depth cap
// makes any nested cell (and any other nesting) fail here, and every document this path does not
// take goes through `parseGeneric`, so both paths accept and refuse exactly the same texts.
std::optional<DataTable> parseFlat(std::string_view text) {
    if (text.empty()) return std::nullopt;
    simdjson::dom::parser parser;
    if (parser.allocate(text.size(), kFlatDepth) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;

    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS) throw StepFailure(kShapeMessage);
    simdjson::dom::element columnsElement;
    simdjson::dom::element rowsElement;
    bool haveColumns = false;
    bool haveRows = false;
    // A repeated key counts as the JSON reader counts it: the last one wins.
    for (auto field : object) {
        if (field.key == "columns") {
            columnsElement = field.value;
            haveColumns = true;
        } else if (field.key == "rows") {
            rowsElement = field.value;
            haveRows = true;
        }
    }
    simdjson::dom::array columnsArray;
    simdjson::dom::array rowsArray;
    if (!haveColumns || !haveRows || columnsElement.get_array().get(columnsArray) != simdjson::SUCCESS ||
        rowsElement.get_array().get(rowsArray) != simdjson::SUCCESS)
        throw StepFailure(kShapeMessage);

    std::vector<std::string> columns;
    for (auto entry : columnsArray) {
        auto scalar = scalarFromElement(entry);
        columns.push_back(scalar ? columnName(*scalar) : std::string());
    }
    checkColumns(columns);

    const std::size_t width = columns.size();
    DataTable table(columns);
    ColumnLookup lookup(table.columns());
    std::vector<char> seen(width);
    for (auto rowElement : rowsArray) {
        simdjson::dom::object row;
        if (rowElement.get_object().get(row) != simdjson::SUCCESS) throw StepFailure(kRowMessage);
        DataTable::Row cells(width);
        std::fill(seen.begin(), seen.end(), 0);
        std::size_t distinct = 0;
        std::size_t position = 0;
        for (auto field : row) {
            auto column = lookup.find(field.key, position++);
            if (!column) throw StepFailure(kRowMessage);
            auto cell = scalarFromElement(field.value);
            if (!cell) return std::nullopt; // cannot happen under the depth cap
            cells[*column] = std::move(*cell);
            if (!seen[*column]) {
                seen[*column] = 1;
                ++distinct;
            }
        }
        if (distinct != width) throw StepFailure(kRowMessage);
        table.addRow(std::move(cells));
    }
    return table;
}

// Printable ASCII other than the quotation mark and the reverse solidus: the JSON string is the text
// between quotes, exactly as the general writer would write it.
bool isPlainJSONText(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

bool appendCell(std::string& out, const JSONValue& cell) {
    if (const std::string* text = cell.asString(); text != nullptr && isPlainJSONText(*text)) {
        out += '"';
        out += *text;
        out += '"';
        return true;
    }
    const std::size_t mark = out.size();
    try {
        cell.appendJSON(out);
        return true;
    } catch (const JSONEncodeError&) {
        // A NaN or an infinity inside the cell: the table text keeps its shape with null in its place.
        out.resize(mark);
        out += "null";
        return false;
    }
}

// The "key": prefix of each member of a row, the first one with the opening brace.
std::vector<std::string> memberPrefixes(const std::vector<std::string>& columns) {
    std::vector<std::string> prefixes;
    prefixes.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::string prefix = c == 0 ? "{" : ",";
        JSONValue(columns[c]).appendJSON(prefix);
        prefix += ':';
        prefixes.push_back(std::move(prefix));
    }
    return prefixes;
}

bool appendRow(std::string& out, const std::vector<std::string>& prefixes, const DataTable::Row& row) {
    if (prefixes.empty()) {
        out += "{}";
        return true;
    }
    bool exact = true;
    for (std::size_t c = 0; c < prefixes.size(); ++c) {
        out += prefixes[c];
        exact = appendCell(out, row[c]) && exact;
    }
    out += '}';
    return exact;
}

std::optional<std::string> placeholderName(std::string_view raw) {
    std::string_view inner;
    if (raw.size() > 4 && raw.starts_with("{{") && raw.ends_with("}}")) {
        inner = raw.substr(2, raw.size() - 4);
    } else if (raw.size() > 3 && raw.starts_with("${") && raw.ends_with("}")) {
        inner = raw.substr(2, raw.size() - 3);
    } else {
        return std::nullopt;
    }
    inner = trimWhitespace(inner);
    if (inner.empty() || inner.find_first_of("{}$ \t\r\n") != std::string_view::npos) return std::nullopt;
    return std::string(inner);
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.data() == b.data()) return true;
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// ---- DataTable ----

DataTable::DataTable(std::vector<std::string> columns)
    : m_columns(std::move(columns)) {}

const JSONValue& DataTable::cell(std::size_t row, std::size_t column) const {
    assert(row < m_rows.size() && column < m_columns.size() && "cell outside the table");
    return (*m_rows[row])[column];
}

std::optional<std::size_t> DataTable::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] == name) return i;
    }
    return std::nullopt;
}

void DataTable::addRow(Row row) {
    row.resize(m_columns.size());
    m_rows.push_back(std::make_shared<const Row>(std::move(row)));
}

void DataTable::setCell(std::size_t row, std::size_t column, JSONValue value) {
    assert(row < m_rows.size() && column < m_columns.size() && "cell outside the table");
    Row changed = *m_rows[row];
    changed[column] = std::move(value);
    m_rows[row] = std::make_shared<const Row>(std::move(changed));
}

void DataTable::reorderRows(const std::vector<std::size_t>& order) {
    std::vector<std::shared_ptr<const Row>> rows;
    rows.reserve(order.size());
    for (std::size_t index : order) {
        assert(index < m_rows.size() && "row outside the table");
        rows.push_back(m_rows[index]);
    }
    m_rows = std::move(rows);
}

std::string DataTable::json() const {
    return writeTableText(*this).text;
}

std::string DataTable::rowJSON(std::size_t row) const {
    std::string out;
    (void)appendRowJSON(out, *this, row);
    return out;
}

DataTable DataTable::parse(std::string_view text) {
    if (auto table = parseFlat(text)) return std::move(*table);
    return parseGeneric(text);
}

bool operator==(const DataTable& a, const DataTable& b) {
    if (a.m_columns != b.m_columns || a.m_rows.size() != b.m_rows.size()) return false;
    for (std::size_t i = 0; i < a.m_rows.size(); ++i) {
        if (a.m_rows[i] != b.m_rows[i] && *a.m_rows[i] != *b.m_rows[i]) return false;
    }
    return true;
}

std::string cellText(const JSONValue& cell) {
    if (const std::string* text = cell.asString()) return *text;
    if (cell.isNull()) return {};
    return cell.jsonText();
}

// ---- table text ----

TableText writeTableText(const DataTable& table) {
    TableText result;
    std::string& out = result.text;
    const auto& columns = table.columns();
    const auto prefixes = memberPrefixes(columns);
    // One reservation of about the final size: a large table would otherwise be copied at each growth.
    std::size_t prefixBytes = 0;
    for (const auto& prefix : prefixes)
        prefixBytes += prefix.size();
    std::size_t estimate = 32 + prefixBytes;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        estimate += prefixBytes + 2;
        for (const JSONValue& cell : table.row(r)) {
            const std::string* text = cell.asString();
            estimate += text != nullptr ? text->size() + 2 : 24;
        }
    }
    out.reserve(estimate);

    out += "{\"columns\":";
    JSONValue::Array names;
    names.reserve(columns.size());
    for (const auto& name : columns)
        names.emplace_back(name);
    JSONValue(std::move(names)).appendJSON(out);
    out += ",\"rows\":[";
    result.rowStarts.reserve(table.rowCount());
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        if (r > 0) out += ',';
        result.rowStarts.push_back(out.size());
        result.exact = appendRow(out, prefixes, table.row(r)) && result.exact;
    }
    out += "]}";
    return result;
}

bool appendRowJSON(std::string& out, const DataTable& table, std::size_t row) {
    return appendRow(out, memberPrefixes(table.columns()), table.row(row));
}

// ---- variables ----

LoadedTable loadTable(std::string_view name, const RunScope& scope) {
    auto stored = scope.variables->getWithAttachment(name);
    if (!stored) throw StepFailure("Table variable '" + std::string(name) + "' does not exist.");
    LoadedTable loaded;
    loaded.text = std::move(stored->first);
    auto attachment = asTableAttachment(stored->second);
    if (attachment && attachment->textSize == loaded.text.size()) {
        loaded.table = attachment->table;
        loaded.attachment = std::move(attachment);
        return loaded;
    }
    loaded.table = std::make_shared<const DataTable>(DataTable::parse(loaded.text));
    return loaded;
}

std::shared_ptr<const DataTable> readTable(std::string_view name, const RunScope& scope) {
    return loadTable(name, scope).table;
}

std::shared_ptr<const DataTable> tableFromText(std::string_view rawProperty, std::string_view resolvedText,
                                               const RunScope& scope) {
    if (auto name = placeholderName(rawProperty)) {
        if (auto stored = scope.variables->getWithAttachment(*name)) {
            auto attachment = asTableAttachment(stored->second);
            if (attachment && attachment->textSize == stored->first.size() &&
                sameText(stored->first, resolvedText))
                return attachment->table;
        }
    }
    return std::make_shared<const DataTable>(DataTable::parse(resolvedText));
}

void storeTableText(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                    TableText text, const RunScope& scope) {
    if (!text.exact) {
        runner.store(name, std::move(text.text), scope);
        return;
    }
    auto attachment = makeAttachment(std::move(table), std::move(text.rowStarts), text.text.size());
    runner.store(name, std::move(text.text), std::move(attachment), scope);
}

void outputTableText(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                     TableText text, const RunScope& scope) {
    if (!text.exact) {
        (void)runner.output(step, std::move(text.text), scope);
        return;
    }
    auto attachment = makeAttachment(std::move(table), std::move(text.rowStarts), text.text.size());
    (void)runner.output(step, std::move(text.text), std::move(attachment), scope);
}

void storeTable(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                const RunScope& scope) {
    auto text = writeTableText(*table);
    storeTableText(runner, name, std::move(table), std::move(text), scope);
}

void outputTable(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                 const RunScope& scope) {
    auto text = writeTableText(*table);
    outputTableText(runner, step, std::move(table), std::move(text), scope);
}

} // namespace vantrel
