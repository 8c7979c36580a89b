// Runner/Conditions.cpp: the condition operators between two texts and the one-line loop condition.
#include "VantrelCore/Runner/Conditions.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/regex.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

namespace {

double numeric(std::string_view text) {
    const std::optional<double> value = numberFromText(text);
    if (!value || !std::isfinite(*value)) throw StepFailure("A numeric comparison needs finite numbers.");
    return *value;
}

// Every byte boundary of such text is a character boundary, so a byte match is a character match.
bool isPlainASCII(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    }
    return true;
}

// The byte offsets of UTF-8 text at which user-perceived characters begin, and its end. Worked out
// once per comparison, so that many candidate matches inside one long text cost one pass, not one
// pass each.
class CharacterBoundaries {
public:
    explicit CharacterBoundaries(const std::string& text)
        : m_everyByte(isPlainASCII(text)) {
        if (m_everyByte) return;
        m_offsets = graphemeBoundaries(text);
        // Text that cannot be segmented is compared byte by byte.
        if (m_offsets.empty()) m_everyByte = true;
    }

    // True when [start, end) begins and ends between characters, so that "q" is not found inside
    // "q" followed by a combining dot.
    [[nodiscard]] bool isAligned(std::size_t start, std::size_t end) const {
        return m_everyByte || (std::binary_search(m_offsets.begin(), m_offsets.end(), start) &&
                               std::binary_search(m_offsets.begin(), m_offsets.end(), end));
    }

private:
    bool m_everyByte;
    std::vector<std::size_t> m_offsets; // ascending
};

// The text tests work on the canonical composition, so equivalent spellings meet.
bool containsText(std::string_view left, std::string_view right) {
    if (right.empty()) return false;
    const std::string l = nfc(left);
    const std::string r = nfc(right);
    std::size_t at = l.find(r);
    if (at == std::string::npos) return false;
    const CharacterBoundaries boundaries(l);
    for (; at != std::string::npos; at = l.find(r, at + 1)) {
        if (boundaries.isAligned(at, at + r.size())) return true;
    }
    return false;
}

bool startsWithText(std::string_view left, std::string_view right) {
    const std::string l = nfc(left);
    const std::string r = nfc(right);
    return l.starts_with(r) && CharacterBoundaries(l).isAligned(0, r.size());
}

bool endsWithText(std::string_view left, std::string_view right) {
    const std::string l = nfc(left);
    const std::string r = nfc(right);
    return l.ends_with(r) && CharacterBoundaries(l).isAligned(l.size() - r.size(), l.size());
}

struct ConditionParts {
    std::string name;
    std::string op;
    std::string right;
};

std::optional<ConditionParts> splitCondition(std::string_view condition) {
    // Built once: a RegexPattern is immutable and safe to share between threads.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        // The right side is taken as the lazy (.+?)\s*$ would take it: up to its last character that
        // is neither white space nor a line break, or, when only white space follows the operator, its
        // last character that the dot accepts. Spelled out this way, a long run of spaces inside the
        // right side costs one pass instead of one pass per character.
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(
                R"(^\s*([\w.-]+)\s*(==|!=|>=|<=|>|<)\s*(.*[^\s\n\x{0B}\f\r\x{85}\x{2028}\x{2029}]|.)\s*$)"),
            0, parseError, status));
        assert(U_SUCCESS(status) && "the condition pattern compiles");
        return compiled;
    }();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = toICU(condition);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status)) return std::nullopt;
    ConditionParts parts;
    parts.name = fromICU(matcher->group(1, status));
    parts.op = fromICU(matcher->group(2, status));
    parts.right = fromICU(matcher->group(3, status));
    if (U_FAILURE(status)) return std::nullopt;
    return parts;
}

std::string stripQuotes(std::string_view text) {
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

bool compare(std::string_view left, std::string_view op, std::string_view right) {
    if (op == "equals" || op == "==") return equalNFC(left, right);
    if (op == "not_equals" || op == "!=") return !equalNFC(left, right);
    if (op == "contains") return containsText(left, right);
    if (op == "starts_with") return startsWithText(left, right);
    if (op == "ends_with") return endsWithText(left, right);
    if (op == "is_empty") return left.empty();
    if (op == "is_not_empty") return !left.empty();
    if (op == "greater_than" || op == ">") {
        const double l = numeric(left);
        return l > numeric(right);
    }
    if (op == "less_than" || op == "<") {
        const double l = numeric(left);
        return l < numeric(right);
    }
    if (op == ">=") {
        const double l = numeric(left);
        return l >= numeric(right);
    }
    if (op == "<=") {
        const double l = numeric(left);
        return l <= numeric(right);
    }
    throw StepFailure("Unknown condition operator '" + std::string(op) + "'.");
}

bool whileCondition(std::string_view condition, const RunVariables& variables) {
    const std::optional<ConditionParts> parts = splitCondition(condition);
    if (!parts) throw StepFailure(R"(Use a condition such as count < 10 or status == "ready".)");
    const std::optional<std::string> left = variables.get(parts->name);
    if (!left) throw StepFailure("Condition variable does not exist.");

    const std::string resolved = variables.resolve(parts->right);
    std::string right;
    if (resolved.starts_with('"')) {
        std::optional<std::string> decoded;
        try {
            const JSONValue literal = JSONValue::parse(resolved);
            if (const std::string* text = literal.asString()) decoded = *text;
        } catch (const JSONParseError&) {
            // Not a JSON string: the quotes are taken off instead.
        }
        right = decoded ? *decoded : stripQuotes(resolved);
    } else if (std::optional<std::string> named = variables.get(resolved)) {
        right = std::move(*named);
    } else {
        right = resolved;
    }
    return compare(*left, parts->op, right);
}

} // namespace vantrel
