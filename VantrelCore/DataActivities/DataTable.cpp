// DataActivities/DataTable.cpp: the data-table value, its JSON text, and loading and storing it in run
// variables.
#include "VantrelCore/DataActivities/DataTable.h"

#include "VantrelCore/DataActivities/TableText.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <mutex>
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
// The rows hang in a tree whose nodes hold up to 1 << kBits entries: a change copies about
// (depth x 32) pointers, so changing one row of 100,000 costs about what it costs in a table of 1,000.
constexpr unsigned kBits = 5;
constexpr std::size_t kBranch = std::size_t{1} << kBits;
constexpr std::size_t kMask = kBranch - 1;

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

// Whether the JSON writer can write the value: it refuses NaN, infinities and nesting deeper than
// kMaxJSONDepth, counted as it counts them.
bool isWritable(const JSONValue& value, int depth) {
    if (const auto number = value.asNumber()) return std::isfinite(*number);
    if (const JSONValue::Array* array = value.asArray()) {
        if (depth + 1 > kMaxJSONDepth) return false;
        return std::all_of(array->begin(), array->end(),
                           [depth](const JSONValue& element) { return isWritable(element, depth + 1); });
    }
    if (const JSONObject* object = value.asObject()) {
        if (depth + 1 > kMaxJSONDepth) return false;
        return std::all_of(object->begin(), object->end(),
                           [depth](const auto& member) { return isWritable(member.second, depth + 1); });
    }
    return true;
}

bool isWritableRow(const DataTable::Row& row) {
    return std::all_of(row.begin(), row.end(), [](const JSONValue& cell) { return isWritable(cell, 0); });
}

// The node, copied first when another table shares it, so that it may be changed.
template <typename Node> Node& own(std::shared_ptr<Node>& node) {
    if (node.use_count() != 1) {
        node = std::make_shared<Node>(*node);
    } else {
        // Whatever another table did with the node before letting it go happens before this change.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *node;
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

// About the bytes of the texts of rows [begin, end) joined with commas, for one reservation: a large
// text would otherwise be copied at each growth.
std::size_t estimatedRowBytes(const DataTable& table, const std::vector<std::string>& prefixes,
                              std::size_t begin, std::size_t end) {
    std::size_t prefixBytes = 0;
    for (const auto& prefix : prefixes)
        prefixBytes += prefix.size();
    std::size_t estimate = 0;
    for (std::size_t r = begin; r < end; ++r) {
        estimate += prefixBytes + 2;
        for (const JSONValue& cell : table.row(r)) {
            const std::string* text = cell.asString();
            estimate += text != nullptr ? text->size() + 2 : 24;
        }
    }
    return estimate;
}

} // namespace

std::string tableTextHead(const std::vector<std::string>& columns) {
    std::string head = "{\"columns\":";
    JSONValue::Array names;
    names.reserve(columns.size());
    for (const auto& name : columns)
        names.emplace_back(name);
    JSONValue(std::move(names)).appendJSON(head);
    head += ",\"rows\":[";
    return head;
}

std::vector<std::string> rowMemberPrefixes(const std::vector<std::string>& columns) {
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

// ---- DataTable ----

struct DataTable::Entry {
    explicit Entry(Row row)
        : cells(std::move(row))
        , writable(isWritableRow(cells)) {}
    Row cells;
    bool writable;
    // The row's JSON text, written once by whichever thread asks first. Every table that shares the
    // entry has the same columns (only copies and reorderings share rows), so one text serves them all.
    mutable std::once_flag textOnce;
    mutable std::atomic<bool> textReady = false;
    mutable std::string text;
};

struct DataTable::Node {
    std::vector<std::shared_ptr<Node>> children;    // above the bottom level
    std::vector<std::shared_ptr<const Entry>> rows; // at the bottom level
};

DataTable::DataTable()
    : DataTable(std::vector<std::string>{}) {}

DataTable::DataTable(std::vector<std::string> columns) {
    auto made = std::make_shared<Columns>();
    made->memberPrefixes = rowMemberPrefixes(columns);
    made->textHead = tableTextHead(columns);
    made->names = std::move(columns);
    m_columns = std::move(made);
}

const std::shared_ptr<const DataTable::Entry>& DataTable::sharedEntry(std::size_t index) const {
    assert(index < m_rowCount && "row outside the table");
    const Node* node = m_root.get();
    for (unsigned level = m_height; level > 0; --level)
        node = node->children[(index >> (kBits * level)) & kMask].get();
    return node->rows[index & kMask];
}

const DataTable::Entry& DataTable::entry(std::size_t index) const {
    return *sharedEntry(index);
}

std::shared_ptr<const DataTable::Entry>& DataTable::ownSlot(std::size_t index) {
    Node* node = &own(m_root);
    for (unsigned level = m_height; level > 0; --level)
        node = &own(node->children[(index >> (kBits * level)) & kMask]);
    return node->rows[index & kMask];
}

void DataTable::appendEntry(std::shared_ptr<const Entry> entry) {
    const std::size_t index = m_rowCount;
    if (!m_root) {
        m_root = std::make_shared<Node>();
        m_root->rows.reserve(kBranch);
        m_height = 0;
    } else if ((index >> (kBits * (m_height + 1))) != 0) {
        // Every level is full: the tree grows a new top.
        auto top = std::make_shared<Node>();
        top->children.reserve(kBranch);
        top->children.push_back(std::move(m_root));
        m_root = std::move(top);
        ++m_height;
    }
    Node* node = &own(m_root);
    for (unsigned level = m_height; level > 0; --level) {
        const std::size_t slot = (index >> (kBits * level)) & kMask;
        if (slot == node->children.size()) {
            auto child = std::make_shared<Node>();
            if (level > 1) {
                child->children.reserve(kBranch);
            } else {
                child->rows.reserve(kBranch);
            }
            node->children.push_back(std::move(child));
        }
        node = &own(node->children[slot]);
    }
    node->rows.push_back(std::move(entry));
    ++m_rowCount;
}

const DataTable::Row& DataTable::row(std::size_t index) const {
    return entry(index).cells;
}

const JSONValue& DataTable::cell(std::size_t row, std::size_t column) const {
    assert(row < m_rowCount && column < m_columns->names.size() && "cell outside the table");
    return entry(row).cells[column];
}

std::optional<std::size_t> DataTable::columnIndex(std::string_view name) const {
    const auto& names = m_columns->names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return std::nullopt;
}

void DataTable::addRow(Row row) {
    row.resize(m_columns->names.size());
    auto added = std::make_shared<const Entry>(std::move(row));
    if (!added->writable) ++m_unwritableRows;
    appendEntry(std::move(added));
}

void DataTable::setCell(std::size_t row, std::size_t column, JSONValue value) {
    assert(row < m_rowCount && column < m_columns->names.size() && "cell outside the table");
    std::shared_ptr<const Entry>& slot = ownSlot(row);
    Row cells = slot->cells;
    cells[column] = std::move(value);
    auto changed = std::make_shared<const Entry>(std::move(cells));
    if (!slot->writable) --m_unwritableRows;
    if (!changed->writable) ++m_unwritableRows;
    slot = std::move(changed);
}

void DataTable::reorderRows(const std::vector<std::size_t>& order) {
    std::vector<std::shared_ptr<const Entry>> picked;
    picked.reserve(order.size());
    for (const std::size_t index : order)
        picked.push_back(sharedEntry(index));
    m_root.reset();
    m_height = 0;
    m_rowCount = 0;
    m_unwritableRows = 0;
    for (auto& entry : picked) {
        if (!entry->writable) ++m_unwritableRows;
        appendEntry(std::move(entry));
    }
}

std::string_view DataTable::entryText(const Entry& entry) const {
    if (!entry.textReady.load(std::memory_order_acquire)) {
        std::call_once(entry.textOnce, [&] {
            (void)appendRow(entry.text, m_columns->memberPrefixes, entry.cells);
            entry.textReady.store(true, std::memory_order_release);
        });
    }
    return entry.text;
}

std::string_view DataTable::rowText(std::size_t row) const {
    return entryText(entry(row));
}

bool DataTable::visitNode(const Node& node, unsigned level,
                          const std::function<bool(std::string_view)>& visit) const {
    if (level == 0) {
        return std::all_of(node.rows.begin(), node.rows.end(),
                           [&](const auto& row) { return visit(entryText(*row)); });
    }
    return std::all_of(node.children.begin(), node.children.end(),
                       [&](const auto& child) { return visitNode(*child, level - 1, visit); });
}

bool DataTable::visitRowTexts(const std::function<bool(std::string_view)>& visit) const {
    return !m_root || visitNode(*m_root, m_height, visit);
}

std::string DataTable::json() const {
    const Columns& columns = *m_columns;
    std::string out = columns.textHead;
    // One reservation of about the final size: a large table would otherwise be copied at each growth.
    out.reserve(out.size() + estimatedRowBytes(*this, columns.memberPrefixes, 0, m_rowCount) + 2);
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        if (r > 0) out += ',';
        const Entry& row = entry(r);
        if (row.textReady.load(std::memory_order_acquire)) {
            out += row.text;
        } else {
            (void)appendRow(out, columns.memberPrefixes, row.cells);
        }
    }
    out += "]}";
    return out;
}

std::string DataTable::rowJSON(std::size_t row) const {
    return std::string(rowText(row));
}

std::string DataTable::RowWalk::next() {
    assert(!atEnd() && "no row left to walk");
    // Taken out of its place, copied first when another table shares it: the row is freed with this
    // reference when no other table holds it.
    const std::shared_ptr<const Entry> row = std::move(m_table.ownSlot(m_next++));
    return std::string(m_table.entryText(*row));
}

DataTable DataTable::parse(std::string_view text) {
    if (auto table = parseFlat(text)) return std::move(*table);
    return parseGeneric(text);
}

bool operator==(const DataTable& a, const DataTable& b) {
    if (a.columns() != b.columns() || a.m_rowCount != b.m_rowCount) return false;
    for (std::size_t i = 0; i < a.m_rowCount; ++i) {
        const DataTable::Entry& left = a.entry(i);
        const DataTable::Entry& right = b.entry(i);
        if (&left != &right && left.cells != right.cells) return false;
    }
    return true;
}

std::string cellText(const JSONValue& cell) {
    if (const std::string* text = cell.asString()) return *text;
    if (cell.isNull()) return {};
    return cell.jsonText();
}

} // namespace vantrel
