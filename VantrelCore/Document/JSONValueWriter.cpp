// Document/JSONValueWriter.cpp: JSON text of a value, compact or pretty, with sorted keys.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The text being written: a plain growable byte buffer kept per thread, so that writing a large value
// costs neither a reallocation chain of strings nor a capacity check per character; the finished text
// is copied out once at its final size.
class Buffer {
public:
    void clear() {
        m_size = 0;
        if (m_capacity > kKeptCapacity) {
            m_data.reset();
            m_capacity = 0;
        }
    }
    [[nodiscard]] std::string_view text() const { return {m_data.get(), m_size}; }

    // Room for `count` more bytes; returns where they go. `commit` then counts what was written.
    char* reserve(std::size_t count) {
        if (m_capacity - m_size < count) grow(count);
        return m_data.get() + m_size;
    }
    void commit(std::size_t count) { m_size += count; }

    void put(char c) {
        *reserve(1) = c;
        ++m_size;
    }
    void put(std::string_view text) {
        std::memcpy(reserve(text.size()), text.data(), text.size());
        m_size += text.size();
    }

private:
    static constexpr std::size_t kKeptCapacity = 64 * 1024 * 1024;

    void grow(std::size_t count) {
        std::size_t capacity = m_capacity == 0 ? 4096 : m_capacity * 2;
        while (capacity - m_size < count)
            capacity *= 2;
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

class Writer {
public:
    Writer(Buffer& out, bool pretty, bool repairText)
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
            m_out.put(*value.asBool() ? "true" : "false");
            break;
        case JSONValue::Kind::null:
            m_out.put("null");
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
        const auto indent = static_cast<std::size_t>(depth) * 2;
        char* out = m_out.reserve(indent + 1);
        out[0] = '\n';
        std::memset(out + 1, ' ', indent);
        m_out.commit(indent + 1);
    }

    void writeArray(const JSONValue::Array& array, int depth) {
        checkDepth(depth);
        m_out.put('[');
        bool first = true;
        for (const JSONValue& element : array) {
            if (!first) m_out.put(',');
            first = false;
            if (m_pretty) newline(depth);
            write(element, depth);
        }
        if (m_pretty && !array.empty()) newline(depth - 1);
        m_out.put(']');
    }

    void writeObject(const JSONObject& object, int depth) {
        checkDepth(depth);
        m_out.put('{');
        bool first = true;
        for (const auto& [key, value] : object) {
            writeKey(key, first, depth);
            write(value, depth);
        }
        if (m_pretty && !object.empty()) newline(depth - 1);
        m_out.put('}');
    }

public:
    // The object with the member `arrayKey` (in its sorted place, instead of any member of that key)
    // holding the array of `elements`, written as if that array were inside it.
    void writeObjectWithArray(const JSONObject& object, const std::string& arrayKey,
                              const std::vector<const JSONObject*>& elements, int depth) {
        checkDepth(depth);
        m_out.put('{');
        bool first = true;
        bool arrayWritten = false;
        auto writeArrayMember = [&] {
            writeKey(arrayKey, first, depth);
            checkDepth(depth + 1);
            m_out.put('[');
            bool firstElement = true;
            for (const JSONObject* element : elements) {
                if (!firstElement) m_out.put(',');
                firstElement = false;
                if (m_pretty) newline(depth + 1);
                writeObject(*element, depth + 2);
            }
            if (m_pretty && !elements.empty()) newline(depth);
            m_out.put(']');
            arrayWritten = true;
        };
        for (const auto& [key, value] : object) {
            if (!arrayWritten && arrayKey <= key) writeArrayMember();
            if (key == arrayKey) continue;
            writeKey(key, first, depth);
            write(value, depth);
        }
        if (!arrayWritten) writeArrayMember();
        if (m_pretty) newline(depth - 1);
        m_out.put('}');
    }

private:
    void writeKey(const std::string& key, bool& first, int depth) {
        if (!first) m_out.put(',');
        first = false;
        if (m_pretty) newline(depth);
        writeString(key);
        m_out.put(m_pretty ? std::string_view(" : ") : std::string_view(":"));
    }

    void writeNumber(double number) {
        if (!std::isfinite(number))
            throw JSONEncodeError("A NaN or an infinite number cannot be written as JSON.");
        if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
            constexpr std::size_t kRoom = 24;
            char* out = m_out.reserve(kRoom);
            const auto result = std::to_chars(out, out + kRoom, static_cast<std::int64_t>(number));
            m_out.commit(static_cast<std::size_t>(result.ptr - out));
        } else {
            m_number.clear();
            appendShortestNumberText(m_number, number);
            m_out.put(m_number);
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
        // The worst case, every byte a six-character escape, fits in one reservation.
        char* const start = m_out.reserve(text.size() * 6 + 2);
        char* out = start;
        *out++ = '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (!kNeedsEscape[byte]) {
                *out++ = c;
                continue;
            }
            *out++ = '\\';
            switch (byte) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[byte >> 4];
                *out++ = kHex[byte & 0x0F];
            }
        }
        *out++ = '"';
        m_out.commit(static_cast<std::size_t>(out - start));
    }

    Buffer& m_out;
    bool m_pretty;
    bool m_repairText;
    std::string m_number;
};

// Writes the value's text into the thread's buffer and hands it to `take`. Texts in values are UTF-8
// by contract; should one slip through malformed, it is repaired with U+FFFD rather than producing JSON
// that no reader accepts. Checking the finished text once keeps the common path to a single pass.
template <typename Write, typename Take> void writeText(bool pretty, Write&& write, Take&& take) {
    thread_local Buffer buffer;
    struct Clear {
        Buffer& buffer;
        ~Clear() { buffer.clear(); }
    } clear{buffer};
    buffer.clear();
    {
        Writer writer(buffer, pretty, false);
        write(writer);
    }
    if (!isValidUTF8(buffer.text())) {
        buffer.clear();
        Writer writer(buffer, pretty, true);
        write(writer);
    }
    take(buffer.text());
}

template <typename Take> void writeValue(const JSONValue& value, bool pretty, Take&& take) {
    writeText(
        pretty, [&value](Writer& writer) { writer.write(value, 0); }, std::forward<Take>(take));
}

} // namespace

void JSONValue::appendJSON(std::string& out) const {
    writeValue(*this, false, [&out](std::string_view text) { out.append(text); });
}

std::string JSONValue::encoded(bool pretty) const {
    std::string out;
    writeValue(*this, pretty, [&out](std::string_view text) { out.assign(text); });
    return out;
}

std::string JSONValue::encodedObjectWithArray(const JSONObject& object, std::string_view arrayKey,
                                              const std::vector<const JSONObject*>& elements, bool pretty) {
    const std::string key(arrayKey);
    std::string out;
    writeText(
        pretty, [&](Writer& writer) { writer.writeObjectWithArray(object, key, elements, 1); },
        [&out](std::string_view text) { out.assign(text); });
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
