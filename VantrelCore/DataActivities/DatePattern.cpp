// DataActivities/DatePattern.cpp: converting user date formats to ICU date patterns.
#include "VantrelCore/DataActivities/DatePattern.h"

#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

struct Token {
    std::string_view written;
    std::string_view pattern;
};

// Longer tokens first: the first token that the rest of the format begins with wins.
constexpr std::array<Token, 19> kTokens = {{{"YYYY", "yyyy"},
                                            {"YY", "yy"},
                                            {"MMMM", "MMMM"},
                                            {"MMM", "MMM"},
                                            {"MM", "MM"},
                                            {"M", "M"},
                                            {"DD", "dd"},
                                            {"D", "d"},
                                            {"HH", "HH"},
                                            {"H", "H"},
                                            {"hh", "hh"},
                                            {"h", "h"},
                                            {"mm", "mm"},
                                            {"m", "m"},
                                            {"ss", "ss"},
                                            {"s", "s"},
                                            {"SSS", "SSS"},
                                            {"Z", "xxx"},
                                            {"A", "a"}}};

/// The user-perceived characters of the text, in order.
std::vector<std::string> characters(std::string_view text) {
    const icu::UnicodeString units = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::vector<std::string> out;
    if (U_FAILURE(status)) {
        out.emplace_back(text);
        return out;
    }
    breaks->setText(units);
    std::int32_t start = breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next())
        out.push_back(fromICU(icu::UnicodeString(units, start, end - start)));
    return out;
}

bool startsWithToken(const std::vector<std::string>& chars, std::size_t at, std::string_view token) {
    if (at + token.size() > chars.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (chars[at + i].size() != 1 || chars[at + i][0] != token[i]) return false;
    }
    return true;
}

bool isLetter(std::string_view character) {
    const icu::UnicodeString units = toICU(character);
    return !units.isEmpty() && u_hasBinaryProperty(units.char32At(0), UCHAR_ALPHABETIC);
}

} // namespace

std::string datePattern(std::string_view format) {
    if (trimSpaces(format).empty()) throw StepFailure("Date format is required.");
    const std::vector<std::string> chars = characters(format);
    std::string pattern;
    std::string literal; // the run of literal characters not yet written
    const auto flushLiteral = [&] {
        // Two apostrophes are an apostrophe wherever they stand, so a quoted section must not start
        // with one: leading apostrophes go before it, the rest of the run into one quoted section
        // (adjacent sections would read as an apostrophe between them).
        std::size_t from = 0;
        for (; from < literal.size() && literal[from] == '\''; ++from)
            pattern += "''";
        if (from < literal.size()) {
            pattern += '\'';
            for (char c : std::string_view(literal).substr(from)) {
                if (c == '\'') pattern += '\'';
                pattern += c;
            }
            pattern += '\'';
        }
        literal.clear();
    };
    std::size_t at = 0;
    while (at < chars.size()) {
        const Token* matched = nullptr;
        for (const Token& token : kTokens) {
            if (startsWithToken(chars, at, token.written)) {
                matched = &token;
                break;
            }
        }
        if (matched != nullptr) {
            flushLiteral();
            pattern += matched->pattern;
            at += matched->written.size();
            continue;
        }
        if (isLetter(chars[at])) {
            throw StepFailure("Unsupported date format token at position " + std::to_string(at) +
                              ". Use YYYY, MM, DD, HH, mm, ss, SSS, Z or A.");
        }
        literal += chars[at];
        ++at;
    }
    flushLiteral();
    return pattern;
}

} // namespace vantrel
