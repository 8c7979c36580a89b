// Runner/RunVariables.cpp: the run's variable store and the {{name}} / ${name} placeholder scanner.
#include "VantrelCore/Runner/RunVariables.h"

#include "VantrelCore/Support/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <tuple>

namespace vantrel {

namespace {

// The scanner below matches exactly what the pattern
//   \{\{\s*([\w.-]+)\s*\}\}|\$\{\s*([\w.-]+)\s*\}
// matches under ICU: \w is Alphabetic, marks, decimal digits, connector punctuation and the two
// joiners; \s is the White_Space property. The three classes (space, name, brace) are disjoint, so a
// greedy left-to-right walk gives the same match as the backtracking engine.

bool isWordCharacter(UChar32 c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (c == 0x200C || c == 0x200D) return true;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    return (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

bool isSpaceCharacter(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// Decodes the code point at `index`; ill-formed bytes decode as a negative value that is in no class.
UChar32 codePointAt(std::string_view text, std::size_t index, std::size_t& next) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    auto i = static_cast<std::int32_t>(index);
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    next = static_cast<std::size_t>(i);
    return c;
}

std::size_t skipSpaces(std::string_view text, std::size_t index) {
    while (index < text.size()) {
        std::size_t next = index;
        if (!isSpaceCharacter(codePointAt(text, index, next))) break;
        index = next;
    }
    return index;
}

std::size_t skipName(std::string_view text, std::size_t index) {
    while (index < text.size()) {
        const char byte = text[index];
        if (byte == '.' || byte == '-') {
            ++index;
            continue;
        }
        std::size_t next = index;
        if (!isWordCharacter(codePointAt(text, index, next))) break;
        index = next;
    }
    return index;
}

// Matches optional space, a name, optional space and the closing text from `index` on.
std::optional<RunVariables::Placeholder> matchBody(std::string_view text, std::size_t begin,
                                                   std::size_t index, std::string_view closing) {
    const std::size_t nameBegin = skipSpaces(text, index);
    const std::size_t nameEnd = skipName(text, nameBegin);
    if (nameEnd == nameBegin) return std::nullopt;
    const std::size_t close = skipSpaces(text, nameEnd);
    if (text.substr(close, closing.size()) != closing) return std::nullopt;
    return RunVariables::Placeholder{begin, close + closing.size(),
                                     text.substr(nameBegin, nameEnd - nameBegin)};
}

} // namespace

RunVariables::RunVariables(const std::map<std::string, std::string>& initial) {
    for (const auto& [name, value] : initial)
        set(name, value);
}

std::string RunVariables::key(std::string_view name) {
    if (!isASCII(name)) return lowercased(name);
    std::string result(name);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::optional<std::string> RunVariables::get(std::string_view name) const {
    std::string text;
    if (!appendText(name, text)) return std::nullopt;
    return text;
}

std::optional<VariableValue> RunVariables::value(std::string_view name) const {
    const std::string k = key(name);
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(k);
    if (found == m_entries.end()) return std::nullopt;
    return found->second.value;
}

bool RunVariables::appendText(std::string_view name, std::string& out) const {
    const std::string k = key(name);
    VariableValue kept;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(k);
        if (found == m_entries.end()) return false;
        // A text there already is copied under the lock, as `get` copies it; a kept form is written
        // outside it.
        if (found->second.value.hasText()) {
            out += found->second.value.text();
            return true;
        }
        kept = found->second.value;
    }
    out += kept.text();
    return true;
}

void RunVariables::set(std::string_view name, VariableValue value) {
    std::string k = key(name);
    std::lock_guard lock(m_mutex);
    auto [entry, inserted] = m_entries.try_emplace(std::move(k));
    if (inserted) entry->second.displayName = std::string(name);
    entry->second.value = std::move(value);
}

void RunVariables::remove(std::string_view name) {
    const std::string k = key(name);
    std::lock_guard lock(m_mutex);
    m_entries.erase(k);
}

bool RunVariables::contains(std::string_view name) const {
    const std::string k = key(name);
    std::lock_guard lock(m_mutex);
    return m_entries.find(k) != m_entries.end();
}

void RunVariables::markSensitive(std::string_view name) {
    std::string k = key(name);
    std::lock_guard lock(m_mutex);
    m_sensitive.insert(std::move(k));
}

bool RunVariables::isSensitive(std::string_view name) const {
    const std::string k = key(name);
    std::lock_guard lock(m_mutex);
    return m_sensitive.find(k) != m_sensitive.end();
}

std::vector<std::string> RunVariables::sensitiveValues() const {
    std::vector<VariableValue> found;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& k : m_sensitive) {
            if (const auto entry = m_entries.find(k); entry != m_entries.end())
                found.push_back(entry->second.value);
        }
    }
    // Texts are written outside the lock: a kept form may take a while.
    std::vector<std::string> values;
    values.reserve(found.size());
    for (const VariableValue& value : found) {
        if (!value.text().empty()) values.push_back(value.text());
    }
    return values;
}

std::vector<std::pair<std::string, std::string>> RunVariables::all() const {
    std::vector<std::tuple<std::string, std::string, VariableValue>> rows;
    {
        std::lock_guard lock(m_mutex);
        rows.reserve(m_entries.size());
        for (const auto& [k, entry] : m_entries)
            rows.emplace_back(k, entry.displayName, entry.value);
    }
    // UTF-8 byte order is code-point order.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::vector<std::pair<std::string, std::string>> result;
    result.reserve(rows.size());
    // Texts are written outside the lock: a kept form may take a while.
    for (auto& row : rows)
        result.emplace_back(std::move(std::get<1>(row)), std::get<2>(row).text());
    return result;
}

std::optional<RunVariables::Placeholder> RunVariables::findPlaceholder(std::string_view text,
                                                                       std::size_t from) {
    std::size_t index = from;
    while (index < text.size()) {
        index = text.find_first_of("{$", index);
        if (index == std::string_view::npos || index + 1 >= text.size()) return std::nullopt;
        if (text[index + 1] == '{') {
            const bool doubleBrace = text[index] == '{';
            if (auto match = matchBody(text, index, index + 2, doubleBrace ? "}}" : "}")) return match;
        }
        ++index;
    }
    return std::nullopt;
}

std::string RunVariables::resolve(std::string_view text) const {
    if (text.find("{{") == std::string_view::npos && text.find("${") == std::string_view::npos) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (const auto placeholder = findPlaceholder(text, position)) {
        result.append(text.substr(position, placeholder->begin - position));
        // Looked up one at a time: the lock is not held across the whole text.
        if (!appendText(placeholder->name, result)) {
            result.append(text.substr(placeholder->begin, placeholder->end - placeholder->begin));
        }
        position = placeholder->end;
    }
    result.append(text.substr(position));
    return result;
}

} // namespace vantrel
