// DataActivities/CSV.cpp: the CSV reader, one pass over the text, and the field quoting of the writer.
#include "VantrelCore/DataActivities/CSV.h"

#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

namespace vantrel::CSV {

namespace {

constexpr const char* kUnclosedMessage = "CSV has an unclosed quoted field.";

UChar32 codePointBefore(std::string_view text, std::size_t at) {
    int32_t index = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, c);
    return c;
}

UChar32 codePointAt(std::string_view text, std::size_t at) {
    int32_t index = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), c);
    return c;
}

bool isControl(UChar32 c) {
    const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
}

// Between user-perceived characters before `at`, for text at `at` that is an ASCII character other than
// a control: only a preceding prepended mark (such as an Arabic number sign) joins it.
bool breaksBeforeASCII(std::string_view text, std::size_t at) {
    if (at == 0 || static_cast<unsigned char>(text[at - 1]) < 0x80) return true;
    return u_getIntPropertyValue(codePointBefore(text, at), UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_PREPEND;
}

// Between user-perceived characters at `at`, after an ASCII character other than a control: only a
// following combining mark, joiner or spacing mark joins it.
bool breaksAfterASCII(std::string_view text, std::size_t at) {
    if (at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80) return true;
    const auto kind = u_getIntPropertyValue(codePointAt(text, at), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind != U_GCB_EXTEND && kind != U_GCB_ZWJ && kind != U_GCB_SPACING_MARK;
}

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// Finds the delimiter as whole user-perceived characters. An ASCII delimiter is checked at its two
// ends only (ASCII characters never join each other, CR LF aside, which a delimiter cannot hold);
// any other delimiter asks ICU's character boundaries of the text.
class DelimiterMatcher {
public:
    DelimiterMatcher(std::string_view text, std::string_view delimiter)
        : m_text(text)
        , m_delimiter(delimiter)
        , m_ascii(isASCII(delimiter)) {
        m_firstIsControl = isControl(static_cast<unsigned char>(delimiter.front()));
        m_lastIsControl = isControl(static_cast<unsigned char>(delimiter.back()));
        if (!m_ascii) setUpBoundaries();
    }

    [[nodiscard]] char firstByte() const { return m_delimiter.front(); }

    [[nodiscard]] bool matchesAt(std::size_t at) {
        if (m_text.size() - at < m_delimiter.size() ||
            std::memcmp(m_text.data() + at, m_delimiter.data(), m_delimiter.size()) != 0)
            return false;
        const std::size_t end = at + m_delimiter.size();
        if (m_ascii)
            return (m_firstIsControl || breaksBeforeASCII(m_text, at)) &&
                   (m_lastIsControl || breaksAfterASCII(m_text, end));
        if (!m_breaks) return false;
        if (!m_breaks->isBoundary(static_cast<int32_t>(at)) ||
            !m_breaks->isBoundary(static_cast<int32_t>(end)))
            return false;
        for (std::size_t inner : m_innerBoundaries) {
            if (!m_breaks->isBoundary(static_cast<int32_t>(at + inner))) return false;
        }
        return true;
    }

private:
    void setUpBoundaries() {
        UErrorCode status = U_ZERO_ERROR;
        m_breaks.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            m_breaks.reset();
            return;
        }
        m_delimiterText.reset(
            utext_openUTF8(nullptr, m_delimiter.data(), static_cast<int64_t>(m_delimiter.size()), &status));
        if (U_FAILURE(status)) {
            m_breaks.reset();
            return;
        }
        m_breaks->setText(m_delimiterText.get(), status);
        for (int32_t at = m_breaks->next();
             at != icu::BreakIterator::DONE && at < static_cast<int32_t>(m_delimiter.size());
             at = m_breaks->next())
            m_innerBoundaries.push_back(static_cast<std::size_t>(at));
        m_textText.reset(
            utext_openUTF8(nullptr, m_text.data(), static_cast<int64_t>(m_text.size()), &status));
        if (U_FAILURE(status)) {
            m_breaks.reset();
            return;
        }
        m_breaks->setText(m_textText.get(), status);
        if (U_FAILURE(status)) m_breaks.reset();
    }

    std::string_view m_text;
    std::string_view m_delimiter;
    bool m_ascii;
    bool m_firstIsControl = false;
    bool m_lastIsControl = false;
    std::unique_ptr<icu::BreakIterator> m_breaks;
    std::unique_ptr<UText, UTextCloser> m_delimiterText;
    std::unique_ptr<UText, UTextCloser> m_textText;
    std::vector<std::size_t> m_innerBoundaries;
};

class Reader {
public:
    Reader(std::string_view text, std::string_view delimiter, const std::function<void(Row&&)>& sink)
        : m_sink(sink)
        , m_text(text)
        , m_delimiter(text, delimiter)
        , m_delimiterSize(delimiter.size()) {
        m_stops[static_cast<unsigned char>(m_delimiter.firstByte())] = true;
        m_stops['\r'] = true;
        m_stops['\n'] = true;
    }

    void read() {
        const std::size_t size = m_text.size();
        std::size_t at = 0;
        bool endedWithClosingQuote = false;
        while (at < size) {
            if (m_inQuotes) {
                if (isQuoteAt(at)) {
                    if (at + 1 == size) {
                        endedWithClosingQuote = true;
                        at = size;
                        break;
                    }
                    if (isQuoteAt(at + 1)) {
                        m_field += '"';
                        at += 2;
                        if (at == size) throw StepFailure(kUnclosedMessage);
                        continue;
                    }
                    m_inQuotes = false; // the next character is read outside quotes
                    ++at;
                    continue;
                }
                // Everything up to the next quote byte is field content, and so is a quote byte that
                // is part of a larger character.
                const void* quote = std::memchr(m_text.data() + at + 1, '"', size - at - 1);
                const std::size_t next = quote ? static_cast<const char*>(quote) - m_text.data() : size;
                m_field.append(m_text, at, next - at);
                at = next;
                if (at == size) throw StepFailure(kUnclosedMessage);
                continue;
            }

            if (m_atFieldStart && isQuoteAt(at)) {
                m_inQuotes = true;
                m_atFieldStart = false;
                m_fieldQuoted = true;
                ++at;
                if (at == size) throw StepFailure(kUnclosedMessage);
                continue;
            }
            const char c = m_text[at];
            if (c == m_delimiter.firstByte() && m_delimiter.matchesAt(at)) {
                endField();
                at += m_delimiterSize;
                continue;
            }
            if (c == '\r' || c == '\n') {
                endField();
                endRow();
                at += (c == '\r' && at + 1 < size && m_text[at + 1] == '\n') ? 2 : 1;
                continue;
            }
            // Ordinary characters up to the next byte that may start a delimiter or a line break.
            std::size_t next = at + 1;
            while (next < size && !m_stops[static_cast<unsigned char>(m_text[next])])
                ++next;
            m_field.append(m_text, at, next - at);
            m_atFieldStart = false;
            at = next;
        }
        if (!m_row.empty() || !m_field.empty() || endedWithClosingQuote) {
            endField();
            endRow();
        }
    }

private:
    [[nodiscard]] bool isQuoteAt(std::size_t at) const {
        return m_text[at] == '"' && breaksBeforeASCII(m_text, at) && breaksAfterASCII(m_text, at + 1);
    }

    void endField() {
        m_row.push_back(std::move(m_field));
        m_field.clear();
        m_atFieldStart = true;
        m_lastFieldQuoted = m_fieldQuoted;
        m_fieldQuoted = false;
    }
    // A line with no characters is no record; one empty quoted field is.
    void endRow() {
        const std::size_t width = m_row.size();
        if (!(width == 1 && m_row.front().empty() && !m_lastFieldQuoted)) m_sink(std::move(m_row));
        m_row = Row();
        m_row.reserve(width); // the next record is most likely as wide
    }

    const std::function<void(Row&&)>& m_sink;
    std::string_view m_text;
    DelimiterMatcher m_delimiter;
    std::size_t m_delimiterSize = 0;
    std::array<bool, 256> m_stops{};
    Row m_row;
    std::string m_field;
    bool m_inQuotes = false;
    bool m_atFieldStart = true;
    bool m_fieldQuoted = false;
    bool m_lastFieldQuoted = false;
};

} // namespace

std::vector<Row> parse(std::string_view text, std::string_view delimiter) {
    std::vector<Row> rows;
    parse(text, delimiter, [&rows](Row&& row) { rows.push_back(std::move(row)); });
    return rows;
}

void parse(std::string_view text, std::string_view delimiter, const std::function<void(Row&&)>& sink) {
    Reader(text, delimiter, sink).read();
}

void appendQuoted(std::string& out, std::string_view field) {
    out += '"';
    std::size_t start = 0;
    while (true) {
        const std::size_t quote = field.find('"', start);
        if (quote == std::string_view::npos) break;
        out.append(field, start, quote + 1 - start);
        out += '"';
        start = quote + 1;
    }
    out.append(field, start, std::string_view::npos);
    out += '"';
}

} // namespace vantrel::CSV
