// Document/JSONValueReader.cpp: reads JSON text into a value with simdjson's on-demand parser.
#include "VantrelCore/Document/JSONValue.h"

#include <simdjson.h>

#include <charconv>
#include <string>
#include <system_error>

namespace vantrel {

namespace {

namespace od = simdjson::ondemand;

[[noreturn]] void fail(simdjson::error_code error) {
    throw JSONParseError(simdjson::error_message(error));
}

void check(simdjson::error_code error) {
    if (error) fail(error);
}

[[noreturn]] void failTooDeep() {
    throw JSONParseError("The JSON text nests deeper than " + std::to_string(kMaxJSONDepth) + " levels.");
}

[[nodiscard]] bool isJSONWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

[[nodiscard]] std::string_view trimJSONWhitespace(std::string_view text) {
    while (!text.empty() && isJSONWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isJSONWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

[[nodiscard]] bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when the token is one JSON number (RFC 8259 grammar).
[[nodiscard]] bool isJSONNumberToken(std::string_view token) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < token.size() && isDigit(token[i]))
            ++i;
        return i > start;
    };
    if (i < token.size() && token[i] == '-') ++i;
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == token.size();
}

// simdjson reads every number that a double can hold; a well-formed number it refuses is read from its
// text once more, and one beyond the double range is an error rather than an infinity no writer takes.
[[nodiscard]] double numberFromToken(std::string_view token, simdjson::error_code error) {
    token = trimJSONWhitespace(token);
    if (!isJSONNumberToken(token)) fail(error);
    double value = 0;
    const char* end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ptr != end) fail(error);
    if (result.ec == std::errc::result_out_of_range) {
        throw JSONParseError("The number " + std::string(token) + " is out of the range of JSON numbers.");
    }
    if (result.ec != std::errc()) fail(error);
    return value;
}

class Builder {
public:
    JSONValue buildDocument(od::document& document, std::string_view text) {
        od::json_type type{};
        check(document.type().get(type));
        JSONValue root;
        switch (type) {
        case od::json_type::array: {
            od::array array;
            check(document.get_array().get(array));
            root = buildArray(array, 1);
            break;
        }
        case od::json_type::object: {
            od::object object;
            check(document.get_object().get(object));
            root = buildObject(object, 1);
            break;
        }
        case od::json_type::number: {
            double number = 0;
            const auto error = document.get_double().get(number);
            if (error == simdjson::TRAILING_CONTENT) fail(error);
            if (error) {
                std::string_view token;
                check(document.raw_json_token().get(token));
                number = numberFromToken(token, error);
            }
            return number; // the root scalar readers refuse trailing content themselves
        }
        case od::json_type::string: {
            std::string_view text;
            check(document.get_string().get(text));
            root = std::string(text);
            break;
        }
        case od::json_type::boolean: {
            bool flag = false;
            check(document.get_bool().get(flag));
            root = flag;
            break;
        }
        case od::json_type::null:
            // simdjson's root null check refuses white space after the word, so the text decides.
            if (trimJSONWhitespace(text) != "null") fail(simdjson::N_ATOM_ERROR);
            return nullptr;
        }
        // Anything after the value makes the text invalid: the reader must stand at the end.
        const char* location = nullptr;
        if (!document.current_location().get(location)) fail(simdjson::TRAILING_CONTENT);
        return root;
    }

private:
    JSONValue buildValue(od::value value, int depth) {
        od::json_type type{};
        check(value.type().get(type));
        switch (type) {
        case od::json_type::array: {
            od::array array;
            check(value.get_array().get(array));
            return buildArray(array, depth + 1);
        }
        case od::json_type::object: {
            od::object object;
            check(value.get_object().get(object));
            return buildObject(object, depth + 1);
        }
        case od::json_type::number: {
            double number = 0;
            const auto error = value.get_double().get(number);
            if (error) number = numberFromToken(value.raw_json_token(), error);
            return number;
        }
        case od::json_type::string: {
            std::string_view text;
            check(value.get_string().get(text));
            return std::string(text);
        }
        case od::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            return flag;
        }
        case od::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            if (!isNull) fail(simdjson::N_ATOM_ERROR);
            return nullptr;
        }
        }
        fail(simdjson::INCORRECT_TYPE);
    }

    JSONValue buildArray(od::array& array, int depth) {
        if (depth > kMaxJSONDepth) failTooDeep();
        JSONValue::Array elements;
        for (auto element : array) {
            od::value value;
            check(element.get(value));
            elements.push_back(buildValue(value, depth));
        }
        return elements;
    }

    JSONValue buildObject(od::object& object, int depth) {
        if (depth > kMaxJSONDepth) failTooDeep();
        std::vector<JSONObject::Member> members;
        for (auto field : object) {
            std::string_view key;
            check(field.unescaped_key().get(key));
            od::value value;
            check(field.value().get(value));
            members.emplace_back(std::string(key), buildValue(value, depth));
        }
        return JSONObject::fromMembers(std::move(members));
    }
};

// One parser per thread keeps its buffers between documents; a parser grown by a huge document
// gives its memory back afterwards.
constexpr std::size_t kKeptParserCapacity = 64 * 1024 * 1024;

} // namespace

JSONValue JSONValue::parse(std::string_view text) {
    thread_local std::unique_ptr<od::parser> parser;
    if (!parser || parser->capacity() > kKeptParserCapacity) parser = std::make_unique<od::parser>();
    const simdjson::padded_string padded(text);
    od::document document;
    check(parser->iterate(padded).get(document));
    return Builder().buildDocument(document, text);
}

} // namespace vantrel
