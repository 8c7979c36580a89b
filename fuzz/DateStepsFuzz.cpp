// fuzz/DateStepsFuzz.cpp: date parsing through the datetime_parse step itself. Input: the format, a NUL byte,
// then the date text (no NUL: the step's default format). What the step reads is an ISO date that reads
// back as itself; written in the same format it reads back, and the date read from that writes the same
// text again, the expanded years beyond 9999 and before 0 included, whose format text holds the year of
// the era. (The first date need not come back: a format without some field, such as a zone without a
// time, writes less than the text it was read from said; nor does a year before 1, written without its
// era.)
#include "VantrelCore/DataActivities/DatePattern.h"
#include "VantrelCore/DataActivities/OffsetDate.h"
#include "VantrelCore/Support/UnicodeString.h"

#include "FuzzCheck.h"
#include "StepHarness.h"
#include <unicode/uchar.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

namespace {

constexpr std::string_view kNoMatch =
    "Date string does not match the supplied format or is not a valid date.";

// A digit among a format's literal characters can join the number written before it ("m2" writes
// minute 7 as "72"), so such formats are not expected to read their own dates back.
bool hasLiteralDigit(const std::string& format) {
    const icu::UnicodeString units = toICU(format);
    for (std::int32_t at = 0; at < units.length(); at = units.moveIndex32(at, 1)) {
        if (u_isdigit(units.char32At(at))) return true;
    }
    return false;
}

// A pattern's tab or space reads every white space character of the text that follows, other spaces
// such as U+2008 included, so a format that holds both kinds ("HH\t\u2008") cannot read its own
// "10\t\u2008" back: ICU's reading of white space, which the steps inherit.
bool mixesWhiteSpace(const std::string& format) {
    const icu::UnicodeString units = toICU(format);
    bool patternSpace = false;
    bool otherSpace = false;
    for (std::int32_t at = 0; at < units.length(); at = units.moveIndex32(at, 1)) {
        const UChar32 c = units.char32At(at);
        if (u_hasBinaryProperty(c, UCHAR_PATTERN_WHITE_SPACE))
            patternSpace = true;
        else if (u_isUWhiteSpace(c))
            otherSpace = true;
    }
    return patternSpace && otherSpace;
}

// Formats that cannot tell what they wrote, so that a date written in them need not read back:
// - number fields with nothing between them are told apart by width alone: ICU reads each as at most
//   as many digits as it has letters, so one of one letter (M, D, H, h, m, s) there reads one digit
//   where it may have written two ("mmH" writes 00:14 as "0014", "MYYYY" October 2024 as "102024");
// - repeated tokens make one longer field, of a width that may mean something else or nothing ("ZZ"
//   is a zone field of six letters, which writes nothing; "MMMMMMMM" writes a month's first letter).
bool isAmbiguous(const std::string& format) {
    const std::string pattern = datePattern(format);
    bool quoted = false;
    std::size_t numberBefore = 0; // letters of the number field just before, 0 when there is none
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '\'') quoted = !quoted;
        if (quoted || !letter) {
            numberBefore = 0;
            ++at;
            continue;
        }
        std::size_t run = 1;
        while (at + run < pattern.size() && pattern[at + run] == c)
            ++run;
        // The longest field each token makes: YYYY, MMMM, DD, HH, hh, mm, ss, SSS, Z (xxx), A (a).
        const std::size_t longest = std::string_view("yM").find(c) != std::string_view::npos   ? 4
                                    : std::string_view("Sx").find(c) != std::string_view::npos ? 3
                                    : c == 'a'                                                 ? 1
                                                                                               : 2;
        const bool number =
            std::string_view("yMdHhmsS").find(c) != std::string_view::npos && !(c == 'M' && run > 2);
        if (run > longest || (number && numberBefore > 0 && (run == 1 || numberBefore == 1))) return true;
        numberBefore = number ? run : 0;
        at += run;
    }
    return false;
}

bool isFormatFailure(const std::string& message) {
    return message == "Date format is required." ||
           (message.starts_with("Unsupported date format token at position ") &&
            message.ends_with(". Use YYYY, MM, DD, HH, mm, ss, SSS, Z or A."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::StepHarness harness;
    const std::string input = fuzz::text(data, size);
    const std::size_t nul = input.find('\0');
    JSONObject properties;
    if (nul == std::string::npos) {
        properties.set("dateString", input);
    } else {
        properties.set("format", input.substr(0, nul));
        properties.set("dateString", input.substr(nul + 1));
    }
    const std::string format = properties.contains("format") ? input.substr(0, nul) : "YYYY-MM-DD";

    const fuzz::StepResult parsed = harness.run("datetime_parse", properties);
    if (parsed.failed) {
        fuzz::check(parsed.text == kNoMatch || isFormatFailure(parsed.text), "the step fails only so", "",
                    parsed.text);
        return 0;
    }
    const std::optional<OffsetDate> date = OffsetDate::parseISO(parsed.text);
    fuzz::check(date.has_value() && date->iso() == parsed.text, "the step's output is an ISO date",
                parsed.text, date ? date->iso() : "<unreadable>");
    const auto writeIn = [&](const std::string& iso, const std::string& pattern) {
        const fuzz::StepResult written =
            harness.run("datetime_format", {{"datetimeVariable", iso}, {"format", pattern}});
        fuzz::check(!written.failed, "a read date writes in its format", iso, written.text);
        return written.text;
    };
    // Years beyond 9999 and before 0 take a sign and more digits in the ISO text (the expanded form); a
    // format writes the year of the era, without a sign: the year itself from 1 on, 1 − year before.
    const bool expanded = parsed.text.starts_with('+') || parsed.text.starts_with('-');
    const std::size_t yearEnd = parsed.text.find('-', 1);
    const long long isoYear = std::stoll(parsed.text.substr(expanded ? 1 : 0, yearEnd - (expanded ? 1 : 0))) *
                              (parsed.text.starts_with('-') ? -1 : 1);
    std::string eraYear = std::to_string(isoYear > 0 ? isoYear : 1 - isoYear);
    if (eraYear.size() < 4) eraYear.insert(0, 4 - eraYear.size(), '0');
    const std::string writtenYear = writeIn(parsed.text, "YYYY");
    fuzz::check(writtenYear == eraYear, "a format writes the year of the era", eraYear, writtenYear);

    if (hasLiteralDigit(format) || mixesWhiteSpace(format) || isAmbiguous(format)) return 0;
    const auto write = [&](const std::string& iso) { return writeIn(iso, format); };
    const std::string written = write(parsed.text);
    const fuzz::StepResult again =
        harness.run("datetime_parse", {{"format", format}, {"dateString", written}});
    fuzz::check(!again.failed, "a date written in its format reads back", written, again.text);
    const std::string rewritten = write(again.text);
    fuzz::check(rewritten == written, "a written date reads back as a date that writes the same text",
                written, rewritten);
    return 0;
}
