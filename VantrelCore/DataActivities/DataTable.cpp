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
#include <atomic>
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

std::shared_ptr<const void> makeAttachment(std::shared_ptr<const DataTable> table, TablePieces pieces) {
    auto* attachment = new TableAttachment{std::move(table), std::move(pieces)};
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

DataTable::DataTable(std::vector<std::string> columns)
    : m_columns(std::move(columns)) {}

DataTable::Chunk& DataTable::ownChunk(std::size_t index) {
    std::shared_ptr<Chunk>& chunk = m_chunks[index];
    if (chunk.use_count() != 1) {
        chunk = std::make_shared<Chunk>(*chunk);
    } else {
        // Whatever another table did with the chunk before letting it go happens before this change.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *chunk;
}

const JSONValue& DataTable::cell(std::size_t row, std::size_t column) const {
    assert(row < m_rowCount && column < m_columns.size() && "cell outside the table");
    return this->row(row)[column];
}

std::optional<std::size_t> DataTable::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i] == name) return i;
    }
    return std::nullopt;
}

void DataTable::addRow(Row row) {
    row.resize(m_columns.size());
    auto shared = std::make_shared<const Row>(std::move(row));
    if (m_rowCount % kChunkRows == 0) {
        auto chunk = std::make_shared<Chunk>();
        chunk->reserve(kChunkRows);
        m_chunks.push_back(std::move(chunk));
    }
    ownChunk(m_chunks.size() - 1).push_back(std::move(shared));
    ++m_rowCount;
}

void DataTable::setCell(std::size_t row, std::size_t column, JSONValue value) {
    assert(row < m_rowCount && column < m_columns.size() && "cell outside the table");
    Row changed = this->row(row);
    changed[column] = std::move(value);
    ownChunk(row / kChunkRows)[row % kChunkRows] = std::make_shared<const Row>(std::move(changed));
}

void DataTable::reorderRows(const std::vector<std::size_t>& order) {
    std::vector<std::shared_ptr<Chunk>> chunks;
    chunks.reserve((order.size() + kChunkRows - 1) / kChunkRows);
    for (std::size_t i = 0; i < order.size(); ++i) {
        assert(order[i] < m_rowCount && "row outside the table");
        if (i % kChunkRows == 0) {
            chunks.push_back(std::make_shared<Chunk>());
            chunks.back()->reserve(std::min(kChunkRows, order.size() - i));
        }
        chunks.back()->push_back((*m_chunks[order[i] / kChunkRows])[order[i] % kChunkRows]);
    }
    m_chunks = std::move(chunks);
    m_rowCount = order.size();
}

std::string DataTable::json() const {
    const auto prefixes = rowMemberPrefixes(m_columns);
    std::string out = tableTextHead(m_columns);
    // One reservation of about the final size: a large table would otherwise be copied at each growth.
    out.reserve(out.size() + estimatedRowBytes(*this, prefixes, 0, m_rowCount) + 2);
    for (std::size_t r = 0; r < m_rowCount; ++r) {
        if (r > 0) out += ',';
        (void)appendRow(out, prefixes, row(r));
    }
    out += "]}";
    return out;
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
    if (a.m_columns != b.m_columns || a.m_rowCount != b.m_rowCount) return false;
    for (std::size_t i = 0; i < a.m_rowCount; ++i) {
        const DataTable::Row& left = a.row(i);
        const DataTable::Row& right = b.row(i);
        if (&left != &right && left != right) return false;
    }
    return true;
}

std::string cellText(const JSONValue& cell) {
    if (const std::string* text = cell.asString()) return *text;
    if (cell.isNull()) return {};
    return cell.jsonText();
}

// ---- table text in pieces ----

std::string_view TablePieces::row(std::size_t index) const {
    assert(index < rowCount && "row outside the table");
    const Chunk& chunk = *chunks[index / kChunkRows];
    const std::size_t inChunk = index % kChunkRows;
    const std::size_t start = chunk.starts[inChunk];
    const std::size_t end =
        inChunk + 1 < chunk.starts.size() ? chunk.starts[inChunk + 1] - 1 : chunk.text.size();
    return std::string_view(chunk.text).substr(start, end - start);
}

std::string TablePieces::joined() const {
    std::string out;
    out.reserve(size);
    out += head;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        if (c > 0) out += ',';
        out += chunks[c]->text;
    }
    out += "]}";
    assert(out.size() == size && "pieces miscounted");
    return out;
}

bool TablePieces::spells(std::string_view text) const {
    if (text.size() != size || !text.starts_with(head) || !text.ends_with("]}")) return false;
    std::size_t at = head.size();
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        if (c > 0) {
            if (text[at] != ',') return false;
            ++at;
        }
        const std::string& piece = chunks[c]->text;
        if (text.compare(at, piece.size(), piece) != 0) return false;
        at += piece.size();
    }
    return at + 2 == text.size();
}

namespace {

// The size of the whole text made of `head` and these chunks.
std::size_t piecesSize(const TablePieces& pieces) {
    std::size_t size = pieces.head.size() + 2;
    for (std::size_t c = 0; c < pieces.chunks.size(); ++c)
        size += pieces.chunks[c]->text.size() + (c > 0 ? 1 : 0);
    return size;
}

void appendToChunk(TablePieces::Chunk& chunk, std::string_view rowText) {
    if (!chunk.starts.empty()) chunk.text += ',';
    chunk.starts.push_back(chunk.text.size());
    chunk.text += rowText;
}

} // namespace

TablePieces TablePieces::withRow(std::size_t index, std::string_view rowText, bool rowExact) const {
    assert(index <= rowCount && "row outside the table");
    TablePieces result;
    result.head = head;
    result.chunks = chunks;
    result.rowCount = std::max(rowCount, index + 1);
    result.exact = exact && rowExact;
    const std::size_t chunkIndex = index / kChunkRows;
    auto chunk = std::make_shared<Chunk>();
    if (chunkIndex < chunks.size()) {
        const Chunk& old = *chunks[chunkIndex];
        const std::size_t inChunk = index % kChunkRows;
        const std::size_t rows = std::max(old.starts.size(), inChunk + 1);
        chunk->text.reserve(old.text.size() + rowText.size() + 1);
        chunk->starts.reserve(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            if (r == inChunk) {
                appendToChunk(*chunk, rowText);
            } else {
                appendToChunk(*chunk, row(chunkIndex * kChunkRows + r));
            }
        }
        result.chunks[chunkIndex] = std::move(chunk);
    } else {
        appendToChunk(*chunk, rowText);
        result.chunks.push_back(std::move(chunk));
    }
    result.size = piecesSize(result);
    return result;
}

TablePieces TablePieces::ofRows(const std::vector<std::size_t>& order) const {
    TablePieces result;
    result.head = head;
    result.rowCount = order.size();
    result.exact = exact;
    result.chunks.reserve((order.size() + kChunkRows - 1) / kChunkRows);
    for (std::size_t begin = 0; begin < order.size(); begin += kChunkRows) {
        const std::size_t end = std::min(order.size(), begin + kChunkRows);
        std::size_t bytes = 0;
        for (std::size_t i = begin; i < end; ++i)
            bytes += row(order[i]).size() + 1;
        auto chunk = std::make_shared<Chunk>();
        chunk->text.reserve(bytes);
        chunk->starts.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i)
            appendToChunk(*chunk, row(order[i]));
        result.chunks.push_back(std::move(chunk));
    }
    result.size = piecesSize(result);
    return result;
}

TablePieces tablePieces(const DataTable& table) {
    TablePieces pieces;
    pieces.head = tableTextHead(table.columns());
    pieces.rowCount = table.rowCount();
    const auto prefixes = rowMemberPrefixes(table.columns());
    for (std::size_t begin = 0; begin < table.rowCount(); begin += TablePieces::kChunkRows) {
        const std::size_t end = std::min(table.rowCount(), begin + TablePieces::kChunkRows);
        auto chunk = std::make_shared<TablePieces::Chunk>();
        chunk->text.reserve(estimatedRowBytes(table, prefixes, begin, end));
        chunk->starts.reserve(end - begin);
        for (std::size_t r = begin; r < end; ++r) {
            if (r > begin) chunk->text += ',';
            chunk->starts.push_back(chunk->text.size());
            pieces.exact = appendRow(chunk->text, prefixes, table.row(r)) && pieces.exact;
        }
        pieces.chunks.push_back(std::move(chunk));
    }
    pieces.size = piecesSize(pieces);
    return pieces;
}

bool appendRowJSON(std::string& out, const DataTable& table, std::size_t row) {
    return appendRow(out, rowMemberPrefixes(table.columns()), table.row(row));
}

// ---- variables ----

LoadedTable loadTable(std::string_view name, const RunScope& scope) {
    if (auto attachment = asTableAttachment(scope.variables->attachment(name))) {
        auto table = attachment->table;
        return {std::move(table), std::move(attachment)};
    }
    auto text = scope.variables->get(name);
    if (!text) throw StepFailure("Table variable '" + std::string(name) + "' does not exist.");
    return {std::make_shared<const DataTable>(DataTable::parse(*text)), nullptr};
}

std::shared_ptr<const DataTable> readTable(std::string_view name, const RunScope& scope) {
    return loadTable(name, scope).table;
}

std::shared_ptr<const DataTable> tableFromText(std::string_view rawProperty, std::string_view resolvedText,
                                               const RunScope& scope) {
    // Only a property that is one placeholder and nothing else can spell a variable's text exactly.
    const auto placeholder = RunVariables::findPlaceholder(rawProperty, 0);
    if (placeholder && placeholder->begin == 0 && placeholder->end == rawProperty.size()) {
        auto attachment = asTableAttachment(scope.variables->attachment(placeholder->name));
        if (attachment && attachment->pieces.spells(resolvedText)) return attachment->table;
    }
    return std::make_shared<const DataTable>(DataTable::parse(resolvedText));
}

void storeTablePieces(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                      TablePieces pieces, const RunScope& scope) {
    std::string text = pieces.joined();
    if (!pieces.exact) {
        runner.store(name, std::move(text), scope);
        return;
    }
    runner.store(name, std::move(text), makeAttachment(std::move(table), std::move(pieces)), scope);
}

void outputTablePieces(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                       TablePieces pieces, const RunScope& scope) {
    std::string text = pieces.joined();
    if (!pieces.exact) {
        (void)runner.output(step, std::move(text), scope);
        return;
    }
    (void)runner.output(step, std::move(text), makeAttachment(std::move(table), std::move(pieces)), scope);
}

void outputTableText(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                     TableText text, const RunScope& scope) {
    if (!text.exact || text.rowStarts.size() != table->rowCount()) {
        (void)runner.output(step, std::move(text.text), scope);
        return;
    }
    // The text keeps its one piece for the variable; the pieces kept beside it are cut from it.
    TablePieces pieces;
    const std::size_t rowsEnd = text.text.size() - 2;
    pieces.head = text.text.substr(0, text.rowStarts.empty() ? rowsEnd : text.rowStarts.front());
    pieces.rowCount = text.rowStarts.size();
    for (std::size_t begin = 0; begin < pieces.rowCount; begin += TablePieces::kChunkRows) {
        const std::size_t end = std::min(pieces.rowCount, begin + TablePieces::kChunkRows);
        const std::size_t from = text.rowStarts[begin];
        const std::size_t to = end < pieces.rowCount ? text.rowStarts[end] - 1 : rowsEnd;
        auto chunk = std::make_shared<TablePieces::Chunk>();
        chunk->text = text.text.substr(from, to - from);
        chunk->starts.reserve(end - begin);
        for (std::size_t r = begin; r < end; ++r)
            chunk->starts.push_back(text.rowStarts[r] - from);
        pieces.chunks.push_back(std::move(chunk));
    }
    pieces.size = text.text.size();
    (void)runner.output(step, std::move(text.text), makeAttachment(std::move(table), std::move(pieces)),
                        scope);
}

void storeTable(WorkflowRunner& runner, std::string_view name, std::shared_ptr<const DataTable> table,
                const RunScope& scope) {
    auto pieces = tablePieces(*table);
    storeTablePieces(runner, name, std::move(table), std::move(pieces), scope);
}

void outputTable(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                 const RunScope& scope) {
    auto pieces = tablePieces(*table);
    outputTablePieces(runner, step, std::move(table), std::move(pieces), scope);
}

} // namespace vantrel
