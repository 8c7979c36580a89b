// fuzz/DatePatternFuzz.cpp: user date formats turned into ICU patterns. Every pattern compiles, and a date
// written with it shows each character of the format that is no token exactly where it stood.
#include "VantrelCore/DataActivities/DatePattern.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include "FuzzCheck.h"
#include <unicode/fpositer.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// 2024-03-05T14:07:09.250Z: every field differs from its neighbours' values.
constexpr double kSampleMillis = 1709647629250.0;

bool startsWithLetter(std::string_view character) {
    const icu::UnicodeString units = toICU(character);
    return !units.isEmpty() && u_hasBinaryProperty(units.char32At(0), UCHAR_ALPHABETIC);
}

// What the format shows besides its fields: its characters that do not begin with a letter. When the
// format is accepted, every character that begins with a letter is part of a token.
std::string literalsOf(std::string_view format) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(format);
    std::string out;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view character = format.substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (!startsWithLetter(character)) out += character;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string format = fuzz::text(data, size);
    std::string pattern;
    try {
        pattern = datePattern(format);
    } catch (const StepFailure& failure) {
        const std::string& message = failure.message();
        fuzz::check(message == "Date format is required." ||
                        (message.starts_with("Unsupported date format token at position ") &&
                         message.ends_with(". Use YYYY, MM, DD, HH, mm, ss, SSS, Z or A.")),
                    "the pattern fails only so", "", message);
        return 0;
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toICU(pattern), icu::Locale("en_US_POSIX"), status);
    fuzz::check(U_SUCCESS(status), "the pattern compiles", pattern, u_errorName(status));
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));

    icu::UnicodeString written;
    icu::FieldPositionIterator fields;
    formatter.format(kSampleMillis, written, &fields, status);
    fuzz::check(U_SUCCESS(status), "a date writes with the pattern", pattern, u_errorName(status));
    icu::UnicodeString literals;
    std::int32_t copied = 0;
    icu::FieldPosition field;
    while (fields.next(field)) {
        literals.append(written, copied, field.getBeginIndex() - copied);
        copied = field.getEndIndex();
    }
    literals.append(written, copied, written.length() - copied);
    fuzz::check(fromICU(literals) == literalsOf(format), "the format's other characters show as written",
                literalsOf(format), fromICU(literals));
    return 0;
}
