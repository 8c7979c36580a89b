// Document/JSONValueWriter.cpp: JSON text of a value, compact or pretty, with sorted keys.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

// Bytes that a JSON string cannot hold as they are: the quotation mark, the reverse solidus and the
// control characters. The solidus is written as it is.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[static_cast<std::size_t>(c)] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

class Writer {
public:
    Writer(std::string& out, bool pretty, bool repairText)
        : m_out(out)
        , m_pretty(pretty)
        , m_repairText(repairText) {}

    void write(const JSONValue& value, int depth) {
        switch (value.kind()) {
        case JSONValue::Kind::string:
            writeString(*value.asString());
            break;
        case JSONValue::Kind::number:
            writeNumber(*value.asNumber());
            break;
        case JSONValue::Kind::boolean:
            m_out += *value.asBool() ? "true" : "false";
            break;
        case JSONValue::Kind::null:
            m_out += "null";
            break;
        case JSONValue::Kind::array:
            writeArray(*value.asArray(), depth + 1);
            break;
        case JSONValue::Kind::object:
            writeObject(*value.asObject(), depth + 1);
            break;
        }
    }

private:
    void checkDepth(int depth) {
        if (depth > kMaxJSONDepth) throw JSONEncodeError("The value nests deeper than JSON text may.");
    }

    void newline(int depth) {
        m_out.push_back('\n');
        m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void writeArray(const JSONValue::Array& array, int depth) {
        checkDepth(depth);
        m_out.push_back('[');
        bool first = true;
        for (const JSONValue& element : array) {
            if (!first) m_out.push_back(',');
            first = false;
            if (m_pretty) newline(depth);
            write(element, depth);
        }
        if (m_pretty && !array.empty()) newline(depth - 1);
        m_out.push_back(']');
    }

    void writeObject(const JSONObject& object, int depth) {
        checkDepth(depth);
        m_out.push_back('{');
        bool first = true;
        for (const auto& [key, value] : object) {
            if (!first) m_out.push_back(',');
            first = false;
            if (m_pretty) newline(depth);
            writeString(key);
            m_out += m_pretty ? " : " : ":";
            write(value, depth);
        }
        if (m_pretty && !object.empty()) newline(depth - 1);
        m_out.push_back('}');
    }

    void writeNumber(double number) {
        if (!std::isfinite(number))
            throw JSONEncodeError("A NaN or an infinite number cannot be written as JSON.");
        if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
            char buffer[24];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(number));
            m_out.append(buffer, result.ptr);
        } else {
            appendShortestNumberText(m_out, number);
        }
    }

    void writeString(const std::string& text) {
        if (m_repairText && !isValidUTF8(text)) {
            writeEscaped(decodeUTF8Lossy(text));
        } else {
            writeEscaped(text);
        }
    }

    void writeEscaped(std::string_view text) {
        static constexpr char kHex[] = "0123456789abcdef";
        m_out.push_back('"');
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!kNeedsEscape[byte]) continue;
            m_out.append(text.data() + runStart, i - runStart);
            runStart = i + 1;
            switch (byte) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            case '\b':
                m_out += "\\b";
                break;
            case '\f':
                m_out += "\\f";
                break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
                m_out.append(escape, sizeof escape);
            }
            }
        }
        m_out.append(text.data() + runStart, text.size() - runStart);
        m_out.push_back('"');
    }

    std::string& m_out;
    bool m_pretty;
    bool m_repairText;
};

// Texts in values are UTF-8 by contract; should one slip through malformed, it is repaired with
// U+FFFD rather than producing JSON that no reader accepts. Checking the finished text once keeps
// the common path to a single validation pass.
void writeValue(std::string& out, const JSONValue& value, bool pretty) {
    // A value that cannot be written leaves the caller's text as it was.
    struct Rollback {
        std::string& out;
        std::size_t start;
        bool done = false;
        ~Rollback() {
            if (!done) out.resize(start);
        }
    } rollback{out, out.size()};
    Writer(out, pretty, false).write(value, 0);
    if (!isValidUTF8(std::string_view(out).substr(rollback.start))) {
        out.resize(rollback.start);
        Writer(out, pretty, true).write(value, 0);
    }
    rollback.done = true;
}

} // namespace

void JSONValue::appendJSON(std::string& out) const {
    writeValue(out, *this, false);
}

std::string JSONValue::encoded(bool pretty) const {
    std::string out;
    writeValue(out, *this, pretty);
    return out;
}

std::string JSONValue::jsonText() const {
    try {
        return encoded(false);
    } catch (const JSONEncodeError&) {
        return "null";
    }
}

} // namespace vantrel
