// DataActivities/CalendarInternal.h: the Gregorian calendar arithmetic shared by the date code.
#pragma once

#include <unicode/calendar.h>

#include <cstdint>
#include <optional>

namespace vantrel {

/// The earliest and latest instants (milliseconds since the epoch) that the calendar can compute.
inline constexpr double kMinCalendarMillis = -184303902528000000.0;
inline constexpr double kMaxCalendarMillis = 183882168921600000.0;

/// The calling thread's lenient Gregorian calendar in UTC, in the en_US_POSIX locale. Wall times at a
/// fixed offset are computed on it by shifting the instant by the offset. Calendars are not
/// thread-safe, hence one per thread; every user sets the time or the fields it needs first.
[[nodiscard]] icu::Calendar& utcCalendar();

/// Calendar months (or years when `years`) added to a wall time given as milliseconds, with a day that
/// does not exist in the target month becoming its last day. Nothing when the calendar cannot compute
/// the result.
[[nodiscard]] std::optional<double> addCalendarMonths(double wallMillis, int amount, bool years);

/// The offset in seconds east of UTC of the system's current time zone (as the TZ variable or the
/// system setting names it now) at the instant given in milliseconds.
[[nodiscard]] std::int32_t systemZoneOffset(double millis);

} // namespace vantrel
