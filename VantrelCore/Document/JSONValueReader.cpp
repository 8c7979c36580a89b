// Document/JSONValueReader.cpp: reads JSON text into a value with simdjson's on-demand parser.
#include "VantrelCore/Document/JSONValue.h"

#include <locale.h>
#include <simdjson.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>

namespace vantrel {

namespace {

namespace od = simdjson::ondemand;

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

// The reader's messages reach the user as they are (a file that is not JSON), where every message is a
// sentence; some of simdjson's own end without a full stop ("Empty: no JSON found") or with a space.
[[noreturn]] void fail(simdjson::error_code error) {
    std::string message(trimJSONWhitespace(simdjson::error_message(error)));
    if (!message.ends_with('.')) message += '.';
    throw JSONParseError(message);
}

void check(simdjson::error_code error) {
    if (error) fail(error);
}

[[noreturn]] void failTooDeep() {
    throw JSONParseError("The JSON text nests deeper than " + std::to_string(kMaxJSONDepth) + " levels.");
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

// The C locale, for reading number text whatever the process locale says.
[[nodiscard]] locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// simdjson reads every number that a double can hold; a well-formed number it refuses (one beyond the
// double range, or one whose exponent has too many digits for it) is read from its text once more.
// A number too small for a double reads as zero, as the nearest double; one too large for a double is an
// error rather than an infinity that no writer takes.
[[nodiscard]] double numberFromToken(std::string_view token, simdjson::error_code error) {
    token = trimJSONWhitespace(token);
    if (!isJSONNumberToken(token)) fail(error);
    double value = 0;
    const char* end = token.data() + token.size();
    const auto result = std::from_chars(token.data(), end, value);
    if (result.ptr != end) fail(error);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars does not say which way the number left the range; strtod does, and the token is
        // known to be a number that strtod reads whole.
        const std::string copy(token);
        value = strtod_l(copy.c_str(), nullptr, cLocale());
        if (std::isinf(value)) {
            throw JSONParseError("The number " + copy + " is out of the range of JSON numbers.");
        }
        return value;
    }
    if (result.ec != std::errc()) fail(error);
    return value;
}

// simdjson 3.0 misreads a number whose integer part is 0 when 19 or more digits follow the point: it
// takes them for a value that fits 64 bits, and 0.95000000000000000000 reads as 0.0277 (fixed in
// simdjson 3.6.3). Such numbers are read from their text instead.
[[nodiscard]] bool hasLongFractionBelowOne(std::string_view token) {
    if (token.starts_with('-')) token.remove_prefix(1);
    if (!token.starts_with("0.")) return false;
    std::size_t digits = 0;
    for (std::size_t i = 2; i < token.size() && isDigit(token[i]); ++i)
        ++digits;
    return digits >= 19;
}

struct Builder {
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
            // The root number reader refuses trailing content itself; a number it could not read is the
            // whole text or nothing.
            if (error || hasLongFractionBelowOne(trimJSONWhitespace(text)))
                number = numberFromToken(text, error ? error : simdjson::NUMBER_ERROR);
            return number;
        }
        case od::json_type::string: {
            std::string_view string;
            check(document.get_string().get(string));
            root = std::string(string);
            break;
        }
        // simdjson's root checks of the words are uneven (white space after null is refused, letters
        // after false are taken), so for a lone word the text itself decides.
        case od::json_type::boolean: {
            const std::string_view word = trimJSONWhitespace(text);
            if (word == "true") return true;
            if (word == "false") return false;
            fail(word.starts_with('t') ? simdjson::T_ATOM_ERROR : simdjson::F_ATOM_ERROR);
        }
        case od::json_type::null:
            if (trimJSONWhitespace(text) != "null") fail(simdjson::N_ATOM_ERROR);
            return nullptr;
        }
        // Anything after the value makes the text invalid: the reader must stand at the end.
        const char* location = nullptr;
        if (!document.current_location().get(location)) fail(simdjson::TRAILING_CONTENT);
        return root;
    }

    // Reads one nested value and hands `emit` what constructs it, so that scalars are constructed
    // in their final place without an intermediate value.
    template <typename Emit> void readValue(od::value value, int depth, Emit&& emit) {
        od::json_type type{};
        check(value.type().get(type));
        switch (type) {
        case od::json_type::array: {
            od::array array;
            check(value.get_array().get(array));
            emit(buildArray(array, depth + 1));
            return;
        }
        case od::json_type::object: {
            od::object object;
            check(value.get_object().get(object));
            emit(buildObject(object, depth + 1));
            return;
        }
        case od::json_type::number: {
            double number = 0;
            const std::string_view token = value.raw_json_token();
            const auto error = value.get_double().get(number);
            if (error || hasLongFractionBelowOne(token))
                number = numberFromToken(token, error ? error : simdjson::NUMBER_ERROR);
            emit(number);
            return;
        }
        case od::json_type::string: {
            std::string_view string;
            check(value.get_string().get(string));
            emit(std::string(string));
            return;
        }
        case od::json_type::boolean: {
            bool flag = false;
            check(value.get_bool().get(flag));
            emit(flag);
            return;
        }
        case od::json_type::null: {
            bool isNull = false;
            check(value.is_null().get(isNull));
            if (!isNull) fail(simdjson::N_ATOM_ERROR);
            emit(nullptr);
            return;
        }
        }
        fail(simdjson::INCORRECT_TYPE);
    }

    JSONValue buildArray(od::array& array, int depth) {
        if (depth > kMaxJSONDepth) failTooDeep();
        // Elements gather on one stack shared by all levels, so each array is allocated once at its
        // final size instead of growing step by step.
        const std::size_t start = m_elements.size();
        for (auto element : array) {
            od::value value;
            check(element.get(value));
            readValue(value, depth,
                      [this](auto&& made) { m_elements.emplace_back(std::forward<decltype(made)>(made)); });
        }
        const auto first = m_elements.begin() + static_cast<std::ptrdiff_t>(start);
        JSONValue::Array elements(std::make_move_iterator(first), std::make_move_iterator(m_elements.end()));
        m_elements.erase(first, m_elements.end());
        return elements;
    }

    JSONValue buildObject(od::object& object, int depth) {
        if (depth > kMaxJSONDepth) failTooDeep();
        const std::size_t start = m_members.size();
        for (auto field : object) {
            std::string_view key;
            check(field.unescaped_key().get(key));
            std::string name(key);
            od::value value;
            check(field.value().get(value));
            readValue(value, depth, [this, &name](auto&& made) {
                m_members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(name)),
                                       std::forward_as_tuple(std::forward<decltype(made)>(made)));
            });
        }
        const auto first = m_members.begin() + static_cast<std::ptrdiff_t>(start);
        std::vector<JSONObject::Member> members(std::make_move_iterator(first),
                                                std::make_move_iterator(m_members.end()));
        m_members.erase(first, m_members.end());
        return JSONObject::fromMembers(std::move(members));
    }

    std::vector<JSONValue> m_elements;
    std::vector<JSONObject::Member> m_members;
};

// Buffers kept per thread between documents; ones grown by a huge document are given back afterwards.
constexpr std::size_t kKeptBufferCapacity = 64 * 1024 * 1024;

struct ReaderState {
    std::unique_ptr<od::parser> parser;
    std::unique_ptr<char[]> padded;
    std::size_t paddedCapacity = 0;
    Builder builder;

    void trim() {
        if (parser && parser->capacity() > kKeptBufferCapacity) parser.reset();
        if (paddedCapacity > kKeptBufferCapacity) {
            padded.reset();
            paddedCapacity = 0;
        }
        builder.m_elements.clear();
        builder.m_members.clear();
        if (builder.m_elements.capacity() > kKeptBufferCapacity / sizeof(JSONValue))
            builder.m_elements.shrink_to_fit();
        if (builder.m_members.capacity() > kKeptBufferCapacity / sizeof(JSONObject::Member)) {
            builder.m_members.shrink_to_fit();
        }
    }
};

} // namespace

JSONValue JSONValue::parse(std::string_view text) {
    thread_local ReaderState state;
    struct Trim {
        ReaderState& state;
        ~Trim() { state.trim(); }
    } trim{state};
    if (!state.parser) state.parser = std::make_unique<od::parser>();
    // A UTF-8 byte order mark, as some editors save one, is not part of the value.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // simdjson reads a little past the end of the text, so the text is copied into padded memory.
    const std::size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
    if (state.paddedCapacity < needed) {
        state.padded.reset(new char[needed]);
        state.paddedCapacity = needed;
    }
    std::memcpy(state.padded.get(), text.data(), text.size());
    std::memset(state.padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
    od::document document;
    check(state.parser->iterate(state.padded.get(), text.size(), state.paddedCapacity).get(document));
    return state.builder.buildDocument(document, text);
}

} // namespace vantrel
