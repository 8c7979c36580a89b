// DataActivities/OffsetDate.cpp: writing and reading the ISO text of dates.
#include "VantrelCore/DataActivities/OffsetDate.h"

#include "VantrelCore/DataActivities/CalendarInternal.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vantrel {
namespace {

constexpr std::int32_t kMaxOffsetSeconds = 18 * 3600;
/// Just beyond the years of the calendar's range either way (5,828,963 and -5,838,269).
constexpr int kMaxISOYear = 5'840'000;
constexpr std::int64_t kDayMillis = 86'400'000;
// The calendar's ends are whole days, which a double holds exactly.
constexpr auto kFirstMillis = static_cast<std::int64_t>(kMinCalendarMillis);
constexpr auto kLastMillis = static_cast<std::int64_t>(kMaxCalendarMillis);
/// Further out than any instant the calendar shows, an offset included.
constexpr std::int64_t kBeyondTheCalendar = std::int64_t{1} << 60;

void appendPadded(std::string& out, long long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

void appendOffset(std::string& out, std::int32_t offset) {
    out += offset < 0 ? '-' : '+';
    const std::int32_t magnitude = std::abs(offset);
    appendPadded(out, magnitude / 3600, 2);
    out += ':';
    appendPadded(out, magnitude / 60 % 60, 2);
    if (magnitude % 60 != 0) {
        out += ':';
        appendPadded(out, magnitude % 60, 2);
    }
}

/// ISO 8601's astronomical years: four digits from 0000 (the year before 1) to 9999, and beyond them the
/// expanded form, a sign and at least four digits, which the reader takes back. The year of the era alone
/// would write the year before 1 as 0001 again, and five digits without a sign are no ISO year.
void appendYear(std::string& out, std::int32_t year) {
    if (year < 0) out += '-';
    if (year > 9999) out += '+';
    appendPadded(out, std::abs(year), 4);
}

/// ASCII digits only: the ISO form is machine text, and other scripts' digits are not dates.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/// The whole milliseconds of an instant given in seconds, rounded down, as the shortest decimal that reads
/// back as the same double spells them. A date read from ".123" is the double nearest to that, which may
/// lie just below it, and far from 1970 a double holds an instant less finely than a microsecond: only
/// the decimal tells which digits were meant.
std::int64_t flooredMillis(double seconds) {
    // Beyond the calendar's range either way, where the date is shown clamped.
    if (!(std::fabs(seconds) < 1e15)) return seconds < 0 ? -kBeyondTheCalendar : kBeyondTheCalendar;
    std::array<char, 400> buffer{}; // the fixed notation of any double below 1e15 in magnitude
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed);
    assert(error == std::errc() && "the buffer holds every such double");
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    std::int64_t millis = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), millis);
    for (std::size_t i = 0; i < 3; ++i)
        millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The shortest decimal ends in no zero, so a fourth digit is a part of a millisecond.
    if (negative) return -millis - (fraction.size() > 3 ? 1 : 0);
    return millis;
}

/// Whole seconds and nanoseconds (0 to 999,999,999) as the double nearest to their decimal.
double decimalSeconds(long long whole, long long nanos) {
    // Below zero the fraction counts up from the whole second: -5 s and 0.25 s are -4.75 s.
    const bool negative = whole < 0;
    if (negative && nanos > 0) {
        ++whole;
        nanos = 1'000'000'000 - nanos;
    }
    std::string digits = std::to_string(nanos);
    std::string text = (negative ? "-" : "") + std::to_string(std::llabs(whole)) + "." +
                       std::string(9 - digits.size(), '0') + digits;
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

/// The count of ASCII digits from `at` on.
std::size_t digitRun(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - at;
}

/// Like a regular expression's `$`, the text may end in one line break.
std::string_view withoutFinalLineBreak(std::string_view text) {
    for (std::string_view ending : {"\r\n", "\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        if (text.ends_with(ending)) return text.substr(0, text.size() - ending.size());
    }
    return text;
}

} // namespace

std::string OffsetDate::iso() const {
    const std::int64_t millis = std::isnan(date) ? 0 : flooredMillis(date);
    std::int32_t shown = offset;
    if (shown > kMaxOffsetSeconds || shown < -kMaxOffsetSeconds)
        shown = systemZoneOffset(static_cast<double>(millis));
    const std::int64_t wall = std::clamp(millis + std::int64_t{shown} * 1000, kFirstMillis, kLastMillis);

    // The calendar counts milliseconds in a double, which far from 1970 holds them only to some
    // milliseconds: it is given the day, which it holds exactly, and the time of day is counted here.
    const std::int64_t day = wall / kDayMillis - (wall % kDayMillis < 0 ? 1 : 0);
    const std::int64_t inDay = wall - day * kDayMillis;
    icu::Calendar& calendar = utcCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(static_cast<double>(day * kDayMillis), status);
    const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
    std::string out;
    out.reserve(33);
    appendYear(out, field(UCAL_EXTENDED_YEAR));
    out += '-';
    appendPadded(out, field(UCAL_MONTH) + 1, 2);
    out += '-';
    appendPadded(out, field(UCAL_DATE), 2);
    out += 'T';
    appendPadded(out, inDay / 3'600'000, 2);
    out += ':';
    appendPadded(out, inDay / 60'000 % 60, 2);
    out += ':';
    appendPadded(out, inDay / 1000 % 60, 2);
    out += '.';
    appendPadded(out, inDay % 1000, 3);
    out += "0000";
    appendOffset(out, shown);
    return out;
}

std::optional<OffsetDate> OffsetDate::parseISO(std::string_view input) {
    const std::string_view text = withoutFinalLineBreak(trimSpaces(input));
    // Four digits, or the expanded form that `iso` writes beyond them: a sign and four to seven digits,
    // as many as the calendar's years take.
    const bool expanded = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::size_t yearAt = expanded ? 1 : 0;
    const std::size_t yearDigits = expanded ? digitRun(text, yearAt) : 4;
    if (yearDigits < 4 || yearDigits > 7) return std::nullopt;
    std::size_t at = yearAt + yearDigits;
    const auto year = digitsAt(text, yearAt, yearDigits);
    const auto month = digitsAt(text, at + 1, 2);
    const auto day = digitsAt(text, at + 4, 2);
    if (!year || !month || !day || text[at] != '-' || text[at + 3] != '-') return std::nullopt;
    at += 6;
    const int extendedYear = expanded && text[0] == '-' ? -*year : *year;
    // Further out the calendar's count of days overflows instead of failing.
    if (std::abs(extendedYear) > kMaxISOYear) return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    long long nanos = 0;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        const auto h = digitsAt(text, at + 1, 2);
        const auto m = digitsAt(text, at + 4, 2);
        if (!h || !m || text[at + 3] != ':') return std::nullopt;
        hour = *h;
        minute = *m;
        at += 6;
        if (at < text.size() && text[at] == ':') {
            const auto s = digitsAt(text, at + 1, 2);
            if (!s) return std::nullopt;
            second = *s;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                std::size_t count = 0;
                ++at;
                while (at < text.size() && count < 8 && text[at] >= '0' && text[at] <= '9') {
                    nanos = nanos * 10 + (text[at] - '0');
                    ++count;
                    ++at;
                }
                if (count == 0 || count > 7) return std::nullopt;
                for (; count < 9; ++count)
                    nanos *= 10;
            }
        }
    }

    std::int32_t offset = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        const auto hours = digitsAt(text, at + 1, 2);
        if (!hours) return std::nullopt;
        std::size_t minutesAt = at + 3;
        if (minutesAt < text.size() && text[minutesAt] == ':') ++minutesAt;
        const auto minutes = digitsAt(text, minutesAt, 2);
        if (!minutes) return std::nullopt;
        offset = sign * (*hours * 3600 + *minutes * 60);
        at = minutesAt + 2;
        if (offset > kMaxOffsetSeconds || offset < -kMaxOffsetSeconds) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    // Fields beyond their range carry over, as a lenient calendar does; only a changed day is refused.
    icu::Calendar& calendar = utcCalendar();
    calendar.clear();
    // The extended year counts on through 0 (the year before 1) to negative years, as ISO's years do.
    calendar.set(UCAL_EXTENDED_YEAR, extendedYear);
    calendar.set(UCAL_MONTH, *month - 1);
    calendar.set(UCAL_DATE, *day);
    UErrorCode status = U_ZERO_ERROR;
    // The start of the day, a whole number of days that the calendar's double holds exactly; the time
    // of day is added here, in whole numbers, as `iso` takes it apart.
    const UDate dayStart = calendar.getTime(status);
    if (U_FAILURE(status) || calendar.get(UCAL_DATE, status) != *day || U_FAILURE(status))
        return std::nullopt;
    // Hours, minutes and seconds that carry beyond the day always change the day of the month.
    const std::int64_t timeOfDay = std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
    if (timeOfDay >= 86'400) return std::nullopt;
    const std::int64_t wallSeconds = static_cast<std::int64_t>(dayStart / 1000.0) + timeOfDay;
    // A date that `iso` could only show clamped to the calendar's ends is no date it writes.
    const std::int64_t wallMillis = wallSeconds * 1000 + nanos / 1'000'000;
    if (wallMillis < kFirstMillis || wallMillis > kLastMillis) return std::nullopt;
    // Seconds and fraction are read as one decimal, so that `iso` shows the fraction's digits again.
    return OffsetDate{decimalSeconds(wallSeconds - offset, nanos), offset};
}

} // namespace vantrel
