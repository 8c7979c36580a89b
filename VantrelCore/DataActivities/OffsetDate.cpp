// DataActivities/OffsetDate.cpp: writing and reading the ISO text of dates.
#include "VantrelCore/DataActivities/OffsetDate.h"

#include "VantrelCore/DataActivities/CalendarInternal.h"
#include "VantrelCore/Support/Text.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vantrel {
namespace {

constexpr std::int32_t kMaxOffsetSeconds = 18 * 3600;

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
double flooredMillis(double seconds) {
    // Beyond the calendar's range either way, where the date is shown clamped.
    if (!(std::fabs(seconds) < 1e15)) return std::floor(seconds * 1000.0);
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
    long long millis = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), millis);
    for (std::size_t i = 0; i < 3; ++i)
        millis = millis * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // The shortest decimal ends in no zero, so a fourth digit is a part of a millisecond.
    if (negative) return -static_cast<double>(millis) - (fraction.size() > 3 ? 1.0 : 0.0);
    return static_cast<double>(millis);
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

/// Like a regular expression's `$`, the text may end in one line break.
std::string_view withoutFinalLineBreak(std::string_view text) {
    for (std::string_view ending : {"\r\n", "\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        if (text.ends_with(ending)) return text.substr(0, text.size() - ending.size());
    }
    return text;
}

} // namespace

std::string OffsetDate::iso() const {
    double millis = std::isnan(date) ? 0.0 : flooredMillis(date);
    std::int32_t shown = offset;
    if (shown > kMaxOffsetSeconds || shown < -kMaxOffsetSeconds) shown = systemZoneOffset(millis);
    double wall = millis + shown * 1000.0;
    if (!(wall >= kMinCalendarMillis)) wall = kMinCalendarMillis;
    if (!(wall <= kMaxCalendarMillis)) wall = kMaxCalendarMillis;

    icu::Calendar& calendar = utcCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(wall, status);
    const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
    std::string out;
    out.reserve(33);
    appendPadded(out, field(UCAL_YEAR), 4);
    out += '-';
    appendPadded(out, field(UCAL_MONTH) + 1, 2);
    out += '-';
    appendPadded(out, field(UCAL_DATE), 2);
    out += 'T';
    appendPadded(out, field(UCAL_HOUR_OF_DAY), 2);
    out += ':';
    appendPadded(out, field(UCAL_MINUTE), 2);
    out += ':';
    appendPadded(out, field(UCAL_SECOND), 2);
    out += '.';
    appendPadded(out, field(UCAL_MILLISECOND), 3);
    out += "0000";
    appendOffset(out, shown);
    return out;
}

std::optional<OffsetDate> OffsetDate::parseISO(std::string_view input) {
    const std::string_view text = withoutFinalLineBreak(trimSpaces(input));
    std::size_t at = 0;
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    at = 10;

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
    calendar.set(*year, *month - 1, *day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    const UDate wall = calendar.getTime(status);
    if (U_FAILURE(status) || calendar.get(UCAL_DATE, status) != *day || U_FAILURE(status))
        return std::nullopt;
    // The wall time has no milliseconds; seconds and fraction are read as one decimal, so that `iso` shows
    // the fraction's digits again.
    const auto seconds = static_cast<long long>(wall / 1000.0) - offset;
    return OffsetDate{decimalSeconds(seconds, nanos), offset};
}

} // namespace vantrel
