// WebDriver/BrowserTables.cpp: the two element steps that read structured data from the page:
// find_elements and extract_table.
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/BrowserStepsInternal.h"

#include <algorithm>
#include <utility>

namespace vantrel::browsersteps {

namespace {

using Element = WebDriverSession::Element;

std::vector<Element> elementsInside(WebDriverSession& session, const Element& parent, std::string selector,
                                    std::stop_token stop) {
    return WebDriverSession::elements(
        session.call("POST", "/element/" + WebDriverSession::pathSegment(parent.id) + "/elements",
                     JSONValue(JSONObject{{"using", "css selector"}, {"value", std::move(selector)}}), stop));
}

} // namespace

std::string listElements(WebDriverSession& session, const std::vector<Element>& matches,
                         std::stop_token stop) {
    if (matches.size() > kMostListedElements) throw StepFailure("Element result exceeds 10,000 rows.");
    JSONValue::Array summaries;
    summaries.reserve(matches.size());
    for (std::size_t index = 0; index < matches.size(); ++index) {
        const Element& element = matches[index];
        const std::optional<std::string> type = session.attribute(element, "type", stop);
        std::string tag = session.tag(element, stop);
        std::string text = session.text(element, stop);
        // A password field's value is never asked for, so it cannot reach the workflow's variables.
        JSONValue value;
        if (type != "password") {
            if (std::optional<std::string> property = session.property(element, "value", stop))
                value = JSONValue(std::move(*property));
        }
        const bool enabled = session.enabled(element, stop);
        const bool selected = session.selected(element, stop);
        summaries.emplace_back(JSONObject{{"enabled", enabled},
                                          {"index", static_cast<double>(index)},
                                          {"selected", selected},
                                          {"tag", std::move(tag)},
                                          {"text", std::move(text)},
                                          {"value", std::move(value)}});
    }
    return JSONValue(std::move(summaries)).jsonText();
}

std::string extractTable(WebDriverSession& session, const Element& table,
                         const WebDriverSession::StepReaders& readers) {
    const std::stop_token stop = readers.stop;
    const std::vector<Element> rowElements =
        elementsInside(session, table, readers.text("rowSelector", "tr"), stop);
    std::vector<std::vector<std::string>> rows;
    for (const Element& row : rowElements) {
        const std::vector<Element> cells =
            elementsInside(session, row, readers.text("cellSelector", "th,td"), stop);
        if (cells.empty()) continue;
        // Refused as soon as it is too long: the rest of an oversized table is never read.
        if (rows.size() == kMostTableRows)
            throw StepFailure("Table must contain 1..10001 rows including its header.");
        std::vector<std::string>& texts = rows.emplace_back();
        texts.reserve(cells.size());
        for (const Element& cell : cells)
            texts.push_back(session.text(cell, stop));
    }
    if (rows.empty()) throw StepFailure("Table must contain 1..10001 rows including its header.");

    const std::vector<std::string>& header = rows.front();
    for (const std::string& name : header) {
        if (trimSpaces(name).empty()) throw StepFailure("Table header names must be unique and nonempty.");
    }
    std::vector<std::string> sorted = header;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw StepFailure("Table header names must be unique and nonempty.");
    for (const std::vector<std::string>& row : rows) {
        if (row.size() != header.size())
            throw StepFailure("Table rows have inconsistent widths (merged cells are not supported).");
    }

    DataTable result(header);
    for (std::size_t index = 1; index < rows.size(); ++index) {
        DataTable::Row cells;
        cells.reserve(header.size());
        for (std::string& text : rows[index])
            cells.emplace_back(std::move(text));
        result.addRow(std::move(cells));
    }
    return result.json();
}

} // namespace vantrel::browsersteps
