// Support/Text.cpp: the white-space sets, case mapping, normalisation, graphemes and UTF-16 counting.
#include "VantrelCore/Support/Text.h"

#include "VantrelCore/Support/UnicodeString.h"

#include <simdjson.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

namespace vantrel {

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

namespace {

// Decodes the code point at `index` and advances it; ill-formed bytes give a negative value.
[[nodiscard]] UChar32 nextCodePoint(std::string_view text, int32_t& index) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    return c;
}

[[nodiscard]] UChar32 previousCodePoint(std::string_view text, int32_t& index) {
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, c);
    return c;
}

template <typename Predicate>
[[nodiscard]] std::string_view trimmed(std::string_view text, Predicate isTrimmed) {
    int32_t start = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (start < size) {
        int32_t next = start;
        const UChar32 c = nextCodePoint(text, next);
        if (c < 0 || !isTrimmed(static_cast<char32_t>(c))) break;
        start = next;
    }
    int32_t end = size;
    while (end > start) {
        int32_t previous = end;
        const UChar32 c = previousCodePoint(text, previous);
        if (c < 0 || !isTrimmed(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// A character break iterator per thread: creating one loads rule data, so it is made once and reused.
[[nodiscard]] icu::BreakIterator* graphemeIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

} // namespace

bool isSpaceOrTab(char32_t c) {
    if (c < 0x80) return c == U' ' || c == U'\t';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isWhitespaceOrNewline(char32_t c) {
    if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
    if (c == 0x85) return true;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string_view trimSpaces(std::string_view text) {
    return trimmed(text, isSpaceOrTab);
}

std::string_view trimWhitespace(std::string_view text) {
    return trimmed(text, isWhitespaceOrNewline);
}

bool isBlank(std::string_view text) {
    return trimWhitespace(text).empty();
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    icu::UnicodeString unicode = toICU(text);
    unicode.toLower(icu::Locale::getRoot());
    return fromICU(unicode);
}

std::string uppercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    icu::UnicodeString unicode = toICU(text);
    unicode.toUpper(icu::Locale::getRoot());
    return fromICU(unicode);
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to) {
    assert(!from.empty() && "a replacement needs something to find");
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, copied)) {
        out.append(text.substr(copied, at - copied));
        out.append(to);
        copied = at + from.size();
    }
    out.append(text.substr(copied));
    return out;
}

std::string nfc(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString unicode = toICU(text);
    if (normalizer->isNormalized(unicode, status) && U_SUCCESS(status)) return fromICU(unicode);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = normalizer->normalize(unicode, status);
    if (U_FAILURE(status)) return fromICU(unicode);
    return fromICU(normalized);
}

bool equalNFC(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    return nfc(a) == nfc(b);
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    icu::BreakIterator* iterator = graphemeIterator();
    if (U_FAILURE(status) || iterator == nullptr) return boundaries;
    iterator->setText(utext.get(), status);
    if (U_FAILURE(status)) return boundaries;
    for (int32_t position = iterator->first(); position != icu::BreakIterator::DONE;
         position = iterator->next()) {
        boundaries.push_back(static_cast<std::size_t>(position));
    }
    return boundaries;
}

std::size_t graphemeCount(std::string_view text) {
    if (isASCII(text)) {
        // In ASCII only CR LF joins two characters into one grapheme.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        }
        return count;
    }
    const std::string valid = decodeUTF8Lossy(text);
    const auto boundaries = graphemeBoundaries(valid);
    return boundaries.empty() ? 0 : boundaries.size() - 1;
}

std::string graphemeSlice(std::string_view text, std::size_t start, std::size_t count) {
    const std::string valid = decodeUTF8Lossy(text);
    const auto boundaries = graphemeBoundaries(valid);
    if (boundaries.size() < 2) return {};
    const std::size_t graphemes = boundaries.size() - 1;
    const std::size_t first = std::min(start, graphemes);
    const std::size_t last = first + std::min(count, graphemes - first);
    return valid.substr(boundaries[first], boundaries[last] - boundaries[first]);
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    int32_t index = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (index < size) {
        if (static_cast<unsigned char>(text[static_cast<std::size_t>(index)]) < 0x80) {
            ++units;
            ++index;
            continue;
        }
        const UChar32 c = nextCodePoint(text, index);
        units += (c >= 0x10000) ? 2 : 1; // an ill-formed sequence counts as one U+FFFD
    }
    return units;
}

std::string utf16Slice(std::string_view text, std::size_t start, std::size_t length) {
    const icu::UnicodeString unicode = toICU(text);
    const auto total = static_cast<std::size_t>(unicode.length());
    const std::size_t first = std::min(start, total);
    const std::size_t count = std::min(length, total - first);
    // A half surrogate pair at either edge comes out of fromICU as U+FFFD.
    return fromICU(icu::UnicodeString(unicode, static_cast<int32_t>(first), static_cast<int32_t>(count)));
}

bool isValidUTF8(std::string_view bytes) {
    return simdjson::validate_utf8(bytes.data(), bytes.size());
}

std::string decodeUTF8Lossy(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    int32_t index = 0;
    const auto size = static_cast<int32_t>(bytes.size());
    while (index < size) {
        const int32_t begin = index;
        const UChar32 c = nextCodePoint(bytes, index);
        if (c < 0) {
            appendUTF8(out, 0xFFFD); // U8_NEXT skips exactly one maximal ill-formed subpart
        } else {
            out.append(
                bytes.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(index - begin)));
        }
    }
    return out;
}

void appendUTF8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace vantrel
