// DataActivities/OffsetDate.h: an instant with the UTC offset it is shown in, and its ISO text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// The one form in which dates travel between steps: a point in time and the offset used to show it.
/// A plain value; any thread.
struct OffsetDate {
    /// Seconds since 1970-01-01T00:00:00Z (the Unix epoch); fractions allowed.
    double date = 0;
    /// Seconds east of UTC in which the instant is shown: +01:00 is 3600.
    std::int32_t offset = 0;

    /// The instant written at its offset as "yyyy-MM-dd'T'HH:mm:ss.SSSSSSSxxxxx" in the Gregorian
    /// calendar, for example 2024-01-15T10:30:00.0000000+01:00: milliseconds truncated and followed
    /// by four zeros, the offset never written as Z. Years are ISO 8601's: 0000 is the year before 1, and
    /// years before 0 or after 9999 take a sign and at least four digits (-0001, +10000), so that
    /// `parseISO` reads every year written here. An offset beyond 18 hours either way is replaced
    /// by the offset of the system's time zone at that instant. Never fails: an instant beyond the
    /// calendar's range (about 5.8 million years either way) is shown at the nearest end of it, and
    /// a NaN as the epoch.
    [[nodiscard]] std::string iso() const;

    /// Reads an ISO date, date-time or date-time with zone (spaces and tabs trimmed): date
    /// yyyy-MM-dd, the year of four digits or of a sign and four to seven (the years `iso` writes);
    /// then optionally T or a space, HH:mm, optionally :ss, optionally .f{1,7}; then optionally Z or
    /// ±HH[:]MM (no zone means UTC). Fields beyond their range carry over (month 13 is January of the
    /// next year) unless the day of the month changes (30 February, hour 24). Nothing for any other
    /// text, for a zone of more than 18 hours, or for a date beyond the calendar's range.
    [[nodiscard]] static std::optional<OffsetDate> parseISO(std::string_view text);

    friend bool operator==(const OffsetDate&, const OffsetDate&) = default;
};

} // namespace vantrel
