// fuzz/TableTextFuzz.cpp: a table's JSON text on any bytes. The table reader (which reads flat tables on
// a fast path of its own) agrees with reading the text through the general JSON reader and checking the
// table's rules on the value; a table's text reads back as the same table and writes the same text.
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <variant>

using namespace vantrel;

namespace {

using Reading = std::variant<DataTable, std::string>; // the table or the failure's message

Reading read(std::string_view text) {
    try {
        return DataTable::parse(text);
    } catch (const StepFailure& failure) {
        return failure.message();
    }
}

// The rules of a table text checked on the general reader's value. A column name is the text of a
// string, number or bool; anything else names no column.
Reading readThroughJSONValue(std::string_view text) {
    const std::string shape = "DataTable must contain columns and rows arrays. Use Create DataTable first.";
    JSONValue value;
    try {
        value = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        return shape;
    }
    const JSONValue* columnsValue = value["columns"];
    const JSONValue* rowsValue = value["rows"];
    if (!columnsValue || !rowsValue || !columnsValue->isArray() || !rowsValue->isArray()) return shape;
    std::vector<std::string> columns;
    std::set<std::string> distinct;
    for (const JSONValue& entry : *columnsValue->asArray()) {
        std::string name;
        if (entry.isString() || entry.isNumber() || entry.isBool()) name = *entry.stringValue();
        if (trimSpaces(name).empty() || !distinct.insert(name).second)
            return std::string("Table columns must be nonempty and unique.");
        columns.push_back(name);
    }
    if (columns.empty()) return std::string("Table columns must be nonempty and unique.");
    DataTable table(columns);
    for (const JSONValue& rowValue : *rowsValue->asArray()) {
        const JSONObject* row = rowValue.asObject();
        if (!row || row->size() != columns.size() ||
            !std::all_of(columns.begin(), columns.end(), [&](const auto& c) { return row->contains(c); }))
            return std::string("Each table row must contain exactly its declared columns.");
        DataTable::Row cells;
        for (const std::string& column : columns)
            cells.push_back(*row->find(column));
        table.addRow(std::move(cells));
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes(data, size);
    const Reading reading = read(text);
    const Reading reference = readThroughJSONValue(text);
    const auto* table = std::get_if<DataTable>(&reading);
    const auto* expected = std::get_if<DataTable>(&reference);
    if (!table || !expected) {
        const std::string failure = table ? "<a table>" : std::get<std::string>(reading);
        const std::string expectedFailure = expected ? "<a table>" : std::get<std::string>(reference);
        fuzz::check(failure == expectedFailure, "the table reader fails as the JSON reader's checks do",
                    expectedFailure, failure);
        return 0;
    }
    fuzz::check(*table == *expected, "the table reader gives the JSON reader's table", expected->json(),
                table->json());
    const std::string json = table->json();
    fuzz::check(json == expected->json(), "equal tables write the same text", expected->json(), json);

    const Reading again = read(json);
    const auto* reread = std::get_if<DataTable>(&again);
    fuzz::check(reread != nullptr, "a table's text reads back", json);
    fuzz::check(*reread == *table && reread->json() == json, "a table's text reads back as the same table",
                json, reread->json());
    // Each row's text stands in the table's text where its row is.
    std::size_t at = json.find("\"rows\":[") + 8;
    for (std::size_t r = 0; r < table->rowCount(); ++r) {
        const std::string row = table->rowJSON(r);
        fuzz::check(json.compare(at, row.size(), row) == 0, "a row's text is its part of the table's text",
                    json, row);
        at += row.size() + 1;
    }
    return 0;
}
