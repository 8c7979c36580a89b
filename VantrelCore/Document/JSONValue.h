// Document/JSONValue.h: the JSON value that holds every document, step property and structured value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {

class JSONValue;

/// Text is not valid JSON (or nests deeper than `kMaxJSONDepth`); `what()` is the reader's message.
struct JSONParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A value cannot be written as JSON (a NaN or an infinity inside it).
struct JSONEncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Deeper nesting than this is invalid JSON, so no recursive reader, writer or comparison can
/// exhaust the stack on hostile input.
inline constexpr int kMaxJSONDepth = 512;

/// A JSON object: unique text keys, kept sorted by code point (byte order of UTF-8) in one flat vector.
/// Member order is not meaningful; iteration is in key order.
class JSONObject {
public:
    using Member = std::pair<std::string, JSONValue>;
    using const_iterator = std::vector<Member>::const_iterator;
    using iterator = std::vector<Member>::iterator;

    JSONObject() = default;
    JSONObject(std::initializer_list<Member> members);

    /// The member's value, or nullptr when the key is absent.
    [[nodiscard]] const JSONValue* find(std::string_view key) const;
    [[nodiscard]] JSONValue* find(std::string_view key);
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

    /// Inserts the member or replaces the value of an existing key.
    void set(std::string_view key, JSONValue value);
    /// Removes the key; true when it was present.
    bool erase(std::string_view key);

    // Defined below JSONValue: they use the members, which hold JSONValues.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] iterator begin();
    [[nodiscard]] iterator end();

    /// Builds an object from members in any order; for a repeated key the last one wins.
    /// Faster than repeated `set` for many members.
    [[nodiscard]] static JSONObject fromMembers(std::vector<Member> members);

    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    std::vector<Member> m_members; // sorted by key, unique
};

/// A JSON value with exactly six cases. Copies are independent. Equality is structural with numeric
/// equality for numbers (0 == -0, NaN equals nothing).
class JSONValue {
public:
    enum class Kind { string, number, boolean, object, array, null };
    using Array = std::vector<JSONValue>;

    // Null. Written out, not defaulted over a default member initializer: compiling the constructors
    // below asks whether a value can be default-constructed (the pairs of JSONObject's members do)
    // before that initializer has been read, and Clang then answers no for the rest of the program.
    JSONValue() noexcept
        : m_value(std::monostate{}) {}
    JSONValue(std::nullptr_t) noexcept
        : JSONValue() {}
    JSONValue(const JSONValue&) = default;
    JSONValue(JSONValue&&) noexcept = default;
    JSONValue& operator=(const JSONValue&) = default;
    JSONValue& operator=(JSONValue&&) noexcept = default;
    /// Takes nested containers apart without recursion, so that even a value built deeper than any
    /// parsed one is released without exhausting the stack.
    ~JSONValue() {
        if (isArray() || isObject()) releaseContents();
    }
    JSONValue(std::string text)
        : m_value(std::move(text)) {}
    JSONValue(std::string_view text)
        : m_value(std::string(text)) {}
    JSONValue(const char* text)
        : m_value(std::string(text)) {}
    JSONValue(bool value)
        : m_value(value) {}
    JSONValue(double value)
        : m_value(value) {}
    JSONValue(int value)
        : m_value(static_cast<double>(value)) {}
    JSONValue(std::int64_t value)
        : m_value(static_cast<double>(value)) {}
    JSONValue(Array elements)
        : m_value(std::move(elements)) {}
    JSONValue(JSONObject members)
        : m_value(std::move(members)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_value.index()); }
    [[nodiscard]] bool isString() const { return kind() == Kind::string; }
    [[nodiscard]] bool isNumber() const { return kind() == Kind::number; }
    [[nodiscard]] bool isBool() const { return kind() == Kind::boolean; }
    [[nodiscard]] bool isObject() const { return kind() == Kind::object; }
    [[nodiscard]] bool isArray() const { return kind() == Kind::array; }
    [[nodiscard]] bool isNull() const { return kind() == Kind::null; }

    /// Direct payload access: nullptr (or nothing) when the value is of another case.
    [[nodiscard]] const std::string* asString() const { return std::get_if<std::string>(&m_value); }
    [[nodiscard]] std::optional<double> asNumber() const;
    [[nodiscard]] std::optional<bool> asBool() const;
    [[nodiscard]] const Array* asArray() const { return std::get_if<Array>(&m_value); }
    [[nodiscard]] Array* asArray() { return std::get_if<Array>(&m_value); }
    [[nodiscard]] const JSONObject* asObject() const { return std::get_if<JSONObject>(&m_value); }
    [[nodiscard]] JSONObject* asObject() { return std::get_if<JSONObject>(&m_value); }

    /// Tolerant readers; none of them fails.
    /// Text of a string, number (`numberToText`) or bool ("true"/"false"); nothing otherwise.
    [[nodiscard]] std::optional<std::string> stringValue() const;
    /// A text is true when, lower-cased, it is exactly "true", "1" or "yes" (no trimming); a number
    /// unless zero; a bool itself; nothing for object, array and null.
    [[nodiscard]] std::optional<bool> boolValue() const;
    /// A number itself, a numeric text (`numberFromText`), a bool as 1 or 0; nothing otherwise.
    [[nodiscard]] std::optional<double> doubleValue() const;
    /// `doubleValue` truncated toward zero; nothing when not finite or outside the int64 range.
    [[nodiscard]] std::optional<std::int64_t> intValue() const;
    /// Member lookup: the member's value, nullptr when absent or when this is not an object.
    [[nodiscard]] const JSONValue* operator[](std::string_view key) const;

    /// Compact JSON text with sorted keys and unescaped "/"; "null" when a NaN or infinity is inside.
    [[nodiscard]] std::string jsonText() const;
    /// JSON text, compact or pretty-printed (one member or element per line, nested levels indented
    /// by two spaces, `"key" : value`, sorted keys). Whole numbers below 1e15 in magnitude are written
    /// as integers, every other number in its shortest round-trip form. Throws `JSONEncodeError` when
    /// a NaN or an infinity is inside, or when containers nest deeper than `kMaxJSONDepth`.
    [[nodiscard]] std::string encoded(bool pretty = false) const;
    /// `encoded` of the object that has `object`'s members and one more, `arrayKey`, holding an array
    /// of the `elements` (it replaces a member of that key): the same text as building that value and
    /// encoding it, without copying a large document into one value first. Throws as `encoded`.
    [[nodiscard]] static std::string encodedObjectWithArray(const JSONObject& object,
                                                            std::string_view arrayKey,
                                                            const std::vector<const JSONObject*>& elements,
                                                            bool pretty = false);
    /// Appends the compact JSON text; throws `JSONEncodeError` as `encoded`.
    void appendJSON(std::string& out) const;

    /// Reads one JSON value (any value at the top level). Numbers become doubles; invalid UTF-8,
    /// lone surrogates, trailing content and nesting deeper than `kMaxJSONDepth` are errors.
    /// Of a key repeated within one object the last member wins; a leading UTF-8 byte order mark is
    /// skipped. Throws `JSONParseError`.
    [[nodiscard]] static JSONValue parse(std::string_view text);

    /// Reads a JSON object typed by a user into a step property: white space trimmed, empty text gives
    /// an empty object. Anything else than an object throws StepFailure `what` + " must be a JSON object.".
    [[nodiscard]] static JSONObject parseObject(std::string_view text, std::string_view what);

    /// Hash agreeing with equality (0 and -0 alike; independent of member insertion order).
    [[nodiscard]] std::size_t hash() const;

    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    void releaseContents() noexcept;

    // Alternative order matches `Kind`.
    std::variant<std::string, double, bool, JSONObject, Array, std::monostate> m_value;
};

// A vector's members may only be used once its element type is complete, and a member holds a JSONValue.
inline std::size_t JSONObject::size() const {
    return m_members.size();
}
inline bool JSONObject::empty() const {
    return m_members.empty();
}
inline JSONObject::const_iterator JSONObject::begin() const {
    return m_members.begin();
}
inline JSONObject::const_iterator JSONObject::end() const {
    return m_members.end();
}
inline JSONObject::iterator JSONObject::begin() {
    return m_members.begin();
}
inline JSONObject::iterator JSONObject::end() {
    return m_members.end();
}

/// The value as plain text: a string itself, a number its `numberText`, a bool "true" or "false",
/// null the empty text, an object or an array its compact `jsonText`.
[[nodiscard]] std::string plainText(const JSONValue& value);

/// The member's `stringValue` (a string, a number's text, "true" or "false"); nothing when the object
/// lacks the key or its value is of another kind.
[[nodiscard]] std::optional<std::string> textMember(const JSONObject& object, std::string_view key);

} // namespace vantrel
