// DataActivities/CalendarInternal.cpp: the per-thread Gregorian calendar in UTC.
#include "VantrelCore/DataActivities/CalendarInternal.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cassert>
#include <cmath>
#include <memory>

namespace vantrel {
namespace {

/// Comfortably beyond the years within the millisecond range, and far below where fields overflow.
constexpr std::int64_t kMaxCalendarYear = 6000000;

} // namespace

icu::Calendar& utcCalendar() {
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone("Etc/UTC"),
                                                             icu::Locale("en_US_POSIX"), status);
        assert(U_SUCCESS(status) && "ICU has the Gregorian calendar");
        made->setLenient(true);
        return made;
    }();
    return *calendar;
}

std::optional<double> addCalendarMonths(double wallMillis, int amount, bool years) {
    if (!std::isfinite(wallMillis) || wallMillis <= kMinCalendarMillis || wallMillis >= kMaxCalendarMillis)
        return std::nullopt;
    // The calendar keeps whole milliseconds only; the rest is carried over untouched.
    const double whole = std::floor(wallMillis);
    icu::Calendar& calendar = utcCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(whole, status);
    const auto monthCount = [&] {
        return static_cast<std::int64_t>(calendar.get(UCAL_EXTENDED_YEAR, status)) * 12 +
               calendar.get(UCAL_MONTH, status);
    };
    const std::int64_t before = monthCount();
    const std::int64_t expected = before + static_cast<std::int64_t>(amount) * (years ? 12 : 1);
    // Far beyond the calendar's range its arithmetic overflows quietly instead of failing.
    if (expected / 12 > kMaxCalendarYear || expected / 12 < -kMaxCalendarYear) return std::nullopt;
    calendar.add(years ? UCAL_YEAR : UCAL_MONTH, amount, status);
    const UDate moved = calendar.getTime(status);
    if (U_FAILURE(status) || moved <= kMinCalendarMillis || moved >= kMaxCalendarMillis) return std::nullopt;
    if (monthCount() != expected || U_FAILURE(status)) return std::nullopt;
    return moved + (wallMillis - whole);
}

std::int32_t systemZoneOffset(double millis) {
    // Asked anew each time: the system zone may change while the application runs.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (!zone) return 0; // only when memory runs out
    std::int32_t raw = 0;
    std::int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(millis, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

} // namespace vantrel
