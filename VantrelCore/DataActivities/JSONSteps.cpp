// DataActivities/JSONSteps.cpp: json_operation (read, write, parse) and parse_data with its JSON path.
#include "VantrelCore/DataActivities/AtomicWrite.h"
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/DataActivities/XMLQuery.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr const char* kPathSyntaxMessage = "Use a JSON path such as $.data.items[0].name.";

struct PathPiece {
    std::string_view name;
    std::optional<std::string_view> index; // the digits between the brackets
};

// A name without square brackets, optionally followed by one index of decimal digits in brackets.
std::optional<PathPiece> pathPiece(std::string_view piece) {
    if (piece.empty()) return std::nullopt;
    const std::size_t bracket = piece.find_first_of("[]");
    if (bracket == std::string_view::npos) return PathPiece{piece, std::nullopt};
    if (piece[bracket] != '[' || piece.back() != ']') return std::nullopt;
    const std::string_view digits = piece.substr(bracket + 1, piece.size() - bracket - 2);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return PathPiece{piece.substr(0, bracket), digits};
}

std::optional<std::size_t> indexValue(std::string_view digits) {
    std::size_t value = 0;
    for (char c : digits) {
        const auto digit = static_cast<std::size_t>(c - '0');
        if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string queryJSON(const std::string& source, std::string_view query) {
    JSONValue root;
    try {
        root = JSONValue::parse(source);
    } catch (const JSONParseError&) {
        throw StepFailure("The source is not valid JSON.");
    }
    if (query.starts_with('$')) query.remove_prefix(1);
    if (query.starts_with('.')) query.remove_prefix(1);

    const JSONValue* current = &root;
    if (!query.empty()) {
        std::vector<PathPiece> pieces;
        std::size_t start = 0;
        while (true) {
            const std::size_t dot = query.find('.', start);
            const auto piece =
                pathPiece(query.substr(start, dot == std::string_view::npos ? dot : dot - start));
            if (!piece) throw StepFailure(kPathSyntaxMessage);
            pieces.push_back(*piece);
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        for (const PathPiece& piece : pieces) {
            if (!piece.name.empty()) {
                const JSONObject* object = current->asObject();
                const JSONValue* member = object ? object->find(piece.name) : nullptr;
                if (member == nullptr) throw StepFailure("JSON path was not found.");
                current = member;
            }
            if (piece.index) {
                const JSONValue::Array* array = current->asArray();
                const auto index = indexValue(*piece.index);
                if (array == nullptr || !index || *index >= array->size())
                    throw StepFailure("JSON array index is out of range.");
                current = &(*array)[*index];
            }
        }
    }
    if (const std::string* text = current->asString()) return *text;
    return current->jsonText();
}

} // namespace

void executeJSONOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string operation = runner.text(step, "operation", scope, "read");
    std::string text;
    if (operation == "read") {
        // Invalid bytes become U+FFFD, never a failure; a byte-order mark is left to the JSON reader.
        text = decodeUTF8Lossy(readWholeFile(pathProperty(runner, step, "filePath", scope)));
    } else if (operation == "write") {
        text = variableValue(runner, step, "variable", scope);
    } else if (operation == "parse") {
        text = runner.text(step, "content", scope);
    } else {
        throw StepFailure("Unknown JSON operation.");
    }
    JSONValue value;
    try {
        value = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        throw StepFailure("The text is not valid JSON.");
    }
    if (operation == "write") {
        const std::string path = pathProperty(runner, step, "filePath", scope);
        atomicWrite(value.jsonText(), path);
        return;
    }
    const std::string name = runner.required(step, "variable", scope);
    runner.store(name, value.jsonText(), scope);
}

void executeParseData(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string source = variableValue(runner, step, "sourceVariable", scope);
    const std::string query(trimSpaces(runner.text(step, "query", scope)));
    const std::string format = runner.text(step, "format", scope, "json");
    std::string result;
    if (format == "json") {
        result = queryJSON(source, query);
    } else if (format == "xml") {
        result = queryXML(source, query, runner.stopToken());
    } else {
        throw StepFailure("Parse Data supports JSON and XML.");
    }
    (void)runner.output(step, std::move(result), scope);
}

} // namespace vantrel
