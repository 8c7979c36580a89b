// Integrations/XLSX.cpp: cell references, ranges, the cell map, cell XML and the helpers both sides share.
#include "VantrelCore/Integrations/XLSX.h"

#include "VantrelCore/DataActivities/OffsetDate.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Integrations/XLSXInternal.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::XLSX {

namespace {

/// The reference's name written straight into the output (a million cells, no temporary texts).
void appendName(std::string& out, const CellRef& ref) {
    char letters[16];
    int count = 0;
    for (std::int64_t column = ref.column; column > 0 && count < 16; column = (column - 1) / 26)
        letters[count++] = static_cast<char>('A' + (column - 1) % 26);
    while (count > 0)
        out.push_back(letters[--count]);
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, ref.row);
    out.append(digits, result.ptr);
}

} // namespace

std::optional<CellRef> CellRef::parse(std::string_view text) {
    // The form every writer uses (upper-case letters, then digits) reads without any copy.
    std::size_t letters = 0;
    while (letters < text.size() && letters < 4 && text[letters] >= 'A' && text[letters] <= 'Z')
        ++letters;
    if (letters >= 1 && letters <= 3 && letters < text.size() && text[letters] >= '1' &&
        text[letters] <= '9' && text.size() - letters <= 18) {
        std::int64_t row = 0;
        std::size_t i = letters;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            row = row * 10 + (text[i++] - '0');
        if (i == text.size()) {
            std::int64_t column = 0;
            for (std::size_t k = 0; k < letters; ++k)
                column = column * 26 + (text[k] - 64);
            return CellRef{row, column};
        }
    }
    const std::string_view trimmed = trimSpaces(text);
    std::string cleaned;
    cleaned.reserve(trimmed.size());
    for (const char c : trimmed) {
        if (c == '$') continue;
        // Only ASCII letters name columns; any other byte (a line break, an inner space, a letter of
        // another script) makes the reference invalid below.
        cleaned.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    letters = 0;
    while (letters < cleaned.size() && cleaned[letters] >= 'A' && cleaned[letters] <= 'Z')
        ++letters;
    if (letters < 1 || letters > 3) return std::nullopt;
    const auto row = decimalInteger(std::string_view(cleaned).substr(letters));
    if (!row || *row < 1) return std::nullopt;
    std::int64_t column = 0;
    for (std::size_t i = 0; i < letters; ++i)
        column = column * 26 + (cleaned[i] - 64);
    return CellRef{*row, column};
}

std::string CellRef::columnName(std::int64_t column) {
    std::string letters;
    while (column > 0) {
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string CellRef::name() const {
    std::string out;
    appendName(out, *this);
    return out;
}

std::optional<CellRange> CellRange::parse(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t colon = text.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? text.size() : colon;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.empty()) return std::nullopt;
    const auto parsedFirst = CellRef::parse(pieces[0]);
    if (!parsedFirst) return std::nullopt;
    const CellRef first = *parsedFirst;
    CellRef second = first;
    if (pieces.size() > 1) {
        const auto parsed = CellRef::parse(pieces[1]);
        if (!parsed) return std::nullopt;
        second = *parsed;
    }
    // Rows and columns are at least 1, so the differences and the counts cannot overflow.
    return CellRange{std::min(first.row, second.row), std::min(first.column, second.column),
                     std::max(first.row, second.row) - std::min(first.row, second.row) + 1,
                     std::max(first.column, second.column) - std::min(first.column, second.column) + 1};
}

std::int64_t CellRange::cellCount() const {
    return saturatingMultiply(rowCount, columnCount);
}

Cells Cells::fromEntries(std::vector<Entry> entries) {
    const auto byRef = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (!std::is_sorted(entries.begin(), entries.end(), byRef))
        std::stable_sort(entries.begin(), entries.end(), byRef);
    // Keep the last of each run of equal references.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    Cells cells;
    cells.m_entries = std::move(entries);
    return cells;
}

Cells::const_iterator Cells::lowerBound(const CellRef& ref) const {
    return std::lower_bound(m_entries.begin(), m_entries.end(), ref,
                            [](const Entry& entry, const CellRef& key) { return entry.first < key; });
}

const JSONValue* Cells::find(const CellRef& ref) const {
    const auto it = lowerBound(ref);
    return it != m_entries.end() && it->first == ref ? &it->second : nullptr;
}

void Cells::set(const CellRef& ref, JSONValue value) {
    const auto it = lowerBound(ref);
    if (it != m_entries.end() && it->first == ref) {
        m_entries[static_cast<std::size_t>(it - m_entries.begin())].second = std::move(value);
        return;
    }
    m_entries.insert(m_entries.begin() + (it - m_entries.begin()), Entry{ref, std::move(value)});
}

std::optional<CellRange> Sheet::usedRange() const {
    std::optional<CellRef> low;
    std::optional<CellRef> high;
    for (const auto& [ref, value] : cells) {
        if (value.isNull()) continue;
        if (!low) {
            low = ref;
            high = ref;
            continue;
        }
        low->row = std::min(low->row, ref.row);
        low->column = std::min(low->column, ref.column);
        high->row = std::max(high->row, ref.row);
        high->column = std::max(high->column, ref.column);
    }
    if (!low) return std::nullopt;
    return CellRange{low->row, low->column, high->row - low->row + 1, high->column - low->column + 1};
}

namespace {

/// In an attribute value, a literal tab or line feed would come back as a space (attribute-value
/// normalisation), so there they are written as character references.
void appendEscaped(std::string& out, std::string_view text, bool attribute = false) {
    std::size_t run = 0; // start of the characters not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            if (attribute)
                out += "&#9;";
            else
                out.push_back('\t');
            break;
        case '\n':
            if (attribute)
                out += "&#10;";
            else
                out.push_back('\n');
            break;
        // A literal carriage return comes back as a line feed from any XML reader (line-end
        // normalisation); the character reference keeps it.
        case '\r':
            out += "&#13;";
            break;
        default:
            break; // other control characters cannot stand in XML 1.0
        }
    }
    out.append(text.substr(run));
}

void appendInlineString(std::string& out, const CellRef& ref, std::string_view text) {
    out += "<c r=\"";
    appendName(out, ref);
    out += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    appendEscaped(out, text);
    out += "</t></is></c>";
}

} // namespace

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

bool appendCellXML(std::string& out, const CellRef& ref, const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::null:
        return false;
    case JSONValue::Kind::string:
        appendInlineString(out, ref, *value.asString());
        return true;
    case JSONValue::Kind::number:
        out += "<c r=\"";
        appendName(out, ref);
        out += "\"><v>";
        out += WorkflowRunner::numberText(*value.asNumber());
        out += "</v></c>";
        return true;
    case JSONValue::Kind::boolean:
        out += "<c r=\"";
        appendName(out, ref);
        out += *value.asBool() ? "\" t=\"b\"><v>1</v></c>" : "\" t=\"b\"><v>0</v></c>";
        return true;
    case JSONValue::Kind::object:
    case JSONValue::Kind::array:
        appendInlineString(out, ref, value.jsonText());
        return true;
    }
    return false;
}

std::optional<std::string> cellXML(const CellRef& ref, const JSONValue& value) {
    std::string out;
    if (!appendCellXML(out, ref, value)) return std::nullopt;
    return out;
}

std::optional<std::string> dateTextFromSerial(double serial) {
    // Serials of 0001-01-01 and 10000-01-01: outside these the instant has no four-digit year.
    constexpr double kFirstSerial = -693593;
    constexpr double kEndSerial = 2958466;
    if (!std::isfinite(serial) || serial < kFirstSerial || serial >= kEndSerial) return std::nullopt;
    // Rounded, not truncated: 14:00 is stored as a binary fraction just below 0.58333….
    const double milliseconds = std::round((serial - 25569) * 86'400'000.0);
    if (milliseconds >= (kEndSerial - 25569) * 86'400'000.0) return std::nullopt;
    std::string text = OffsetDate{milliseconds / 1000.0, 0}.iso();
    if (text.ends_with("+00:00")) text.resize(text.size() - 6);
    return text;
}

} // namespace vantrel::XLSX

namespace vantrel::xlsx_internal {

ToolRun runTool(const char* tool, const std::vector<std::string>& arguments,
                const std::optional<std::string>& folder, std::size_t outputCap, std::stop_token stop) {
    ProcessTools::Options options;
    options.directory = folder;
    options.timeout = kToolTimeout;
    // The cap counts both streams; the tools' own messages are small.
    options.outputLimit = outputCap + (std::size_t{1} << 20);
    ProcessTools::Result result = ProcessTools::run(tool, arguments, options, std::move(stop));
    return ToolRun{result.status, std::move(result.outputData)};
}

std::string escapeAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    XLSX::appendEscaped(out, text, true);
    return out;
}

std::string literalMemberPattern(std::string_view member) {
    std::string out;
    out.reserve(member.size());
    for (const char c : member) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool isContainedMemberPath(std::string_view member) {
    if (member.empty() || member.front() == '/' || member.front() == '-') return false;
    std::size_t start = 0;
    while (start <= member.size()) {
        const std::size_t slash = member.find('/', start);
        const std::string_view part =
            member.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "." || part == "..") return false;
        if (part.find('\0') != std::string_view::npos) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string archiveArgument(std::string_view path) {
    if (!path.empty() && path.front() == '-') return "./" + std::string(path);
    return std::string(path);
}

Pattern::Pattern(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                               &offset, nullptr));
    assert(m_code && "the workbook patterns are fixed and valid");
    pcre2_jit_compile(m_code.get(), PCRE2_JIT_COMPLETE); // the interpreter serves when JIT is missing
    pcre2_pattern_info(m_code.get(), PCRE2_INFO_CAPTURECOUNT, &m_groupCount);
    m_matchData.reset(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
}

bool Pattern::Match::hasGroup(std::size_t index) const {
    return index >= 1 && index <= groups.size() && groups[index - 1].first != std::string_view::npos;
}

std::string_view Pattern::Match::group(std::string_view subject, std::size_t index) const {
    if (!hasGroup(index)) return {};
    const auto& [start, end] = groups[index - 1];
    return subject.substr(start, end - start);
}

std::optional<Pattern::Match> Pattern::find(std::string_view subject, std::size_t from) {
    if (from > subject.size()) return std::nullopt;
    const int rc = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               from, 0, m_matchData.get(), nullptr);
    if (rc < 0) return std::nullopt;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(m_matchData.get());
    Match match;
    match.start = vector[0];
    match.end = vector[1];
    match.groups.reserve(m_groupCount);
    for (std::uint32_t i = 1; i <= m_groupCount; ++i) {
        if (static_cast<int>(i) < rc && vector[2 * i] != PCRE2_UNSET)
            match.groups.emplace_back(vector[2 * i], vector[2 * i + 1]);
        else
            match.groups.emplace_back(std::string_view::npos, std::string_view::npos);
    }
    return match;
}

std::string Pattern::removeAll(std::string_view subject) {
    std::string out;
    std::size_t position = 0;
    std::size_t copied = 0;
    while (auto match = find(subject, position)) {
        out.append(subject.substr(copied, match->start - copied));
        copied = match->end;
        // An empty match must still move on.
        position = match->end > match->start ? match->end : match->end + 1;
        if (position > subject.size()) break;
    }
    out.append(subject.substr(std::min(copied, subject.size())));
    return out;
}

} // namespace vantrel::xlsx_internal
