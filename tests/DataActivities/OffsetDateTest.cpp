// tests/DataActivities/OffsetDateTest.cpp: the ISO text of dates, written and read.
#include "VantrelCore/DataActivities/OffsetDate.h"

#include "TestSupport/EnvironmentValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel {
namespace {

struct IsoCase {
    std::string name;
    OffsetDate date;
    std::string expected;
    friend void PrintTo(const IsoCase& c, std::ostream* out) { *out << c.name; }
};

class OffsetDateIsoTest : public testing::TestWithParam<IsoCase> {};

TEST_P(OffsetDateIsoTest, Writes) {
    EXPECT_EQ(GetParam().date.iso(), GetParam().expected);
}

const IsoCase kIsoCases[] = {
    {"PositiveOffset", {1705311000, 3600}, "2024-01-15T10:30:00.0000000+01:00"},
    {"UTC", {1705311000, 0}, "2024-01-15T09:30:00.0000000+00:00"},
    {"NegativeHalfHourOffset", {1705311000, -(5 * 3600 + 30 * 60)}, "2024-01-15T04:00:00.0000000-05:30"},
    {"OffsetCrossesMidnight", {1705311000, 16 * 3600}, "2024-01-16T01:30:00.0000000+16:00"},
    {"MillisecondsTruncated", {1705311000.9999, 0}, "2024-01-15T09:30:00.9990000+00:00"},
    {"MillisecondsKeptExactly", {1705311000.123, 0}, "2024-01-15T09:30:00.1230000+00:00"},
    {"BeforeTheEpochTruncatesDownward", {-0.0004, 0}, "1969-12-31T23:59:59.9990000+00:00"},
    // Before the Gregorian reform of 1582 the calendar counts Julian dates, as the platform's does.
    {"YearPaddedToFourDigits", {-30609792001.0, 0}, "0999-12-31T23:59:59.0000000+00:00"},
    // Beyond 9999 and before 0 the year takes a sign, as ISO 8601's expanded years do; 0000 is the
    // year before 1.
    {"FiveDigitYear", {253402297200.0, 3600}, "+10000-01-01T00:00:00.0000000+01:00"},
    {"YearBeforeOne", {-62135856000.0, 0}, "0000-12-31T00:00:00.0000000+00:00"},
    {"YearBeforeZero", {-62167478400.0, 0}, "-0001-12-31T00:00:00.0000000+00:00"},
    {"OffsetWithSeconds", {0, 3601}, "1970-01-01T01:00:01.0000000+01:00:01"},
    {"EighteenHours", {0, 18 * 3600}, "1970-01-01T18:00:00.0000000+18:00"},
    {"NaNIsTheEpoch", {std::nan(""), 0}, "1970-01-01T00:00:00.0000000+00:00"},
    {"BeyondTheCalendarIsClamped", {1e20, 0}, "+5828963-12-20T00:00:00.0000000+00:00"},
    {"BeforeTheCalendarIsClamped", {-1e20, 0}, "-5838269-09-20T00:00:00.0000000+00:00"},
};

INSTANTIATE_TEST_SUITE_P(OffsetDateIso, OffsetDateIsoTest, testing::ValuesIn(kIsoCases),
                         [](const auto& info) { return info.param.name; });

TEST(OffsetDateTest, OffsetWithoutZoneUsesTheSystemZone) {
    std::string written;
    {
        const testsupport::EnvironmentValue zone("TZ", "Asia/Kolkata");
        written = OffsetDate{1705311000, 19 * 3600}.iso();
    }
    EXPECT_EQ(written, "2024-01-15T15:00:00.0000000+05:30");
}

struct ISOParseCase {
    std::string name;
    std::string text;
    std::optional<std::string> iso; // nothing when the text is refused
    friend void PrintTo(const ISOParseCase& c, std::ostream* out) { *out << c.name; }
};

class OffsetDateParseTest : public testing::TestWithParam<ISOParseCase> {};

TEST_P(OffsetDateParseTest, ReadsOrRefuses) {
    const std::optional<OffsetDate> date = OffsetDate::parseISO(GetParam().text);
    EXPECT_EQ(date ? std::optional(date->iso()) : std::nullopt, GetParam().iso);
}

const ISOParseCase kISOParseCases[] = {
    {"LeapDay", "2024-02-29", "2024-02-29T00:00:00.0000000+00:00"},
    {"SpaceAndMinutes", "2024-01-15 10:30", "2024-01-15T10:30:00.0000000+00:00"},
    {"FractionAndZ", "2024-01-15T10:30:00.5Z", "2024-01-15T10:30:00.5000000+00:00"},
    {"OffsetWithoutColon", "2024-01-15T10:30:00+0130", "2024-01-15T10:30:00.0000000+01:30"},
    {"NegativeOffset", "2024-01-15T10:30:00-08:00", "2024-01-15T10:30:00.0000000-08:00"},
    {"MinusZeroOffset", "2024-01-15T10:30-00:00", "2024-01-15T10:30:00.0000000+00:00"},
    {"SevenFractionDigitsKeepMilliseconds", "2024-01-15T10:30:00.1234567+01:00",
     "2024-01-15T10:30:00.1230000+01:00"},
    {"ZoneRightAfterDate", "2024-01-15+02:00", "2024-01-15T00:00:00.0000000+02:00"},
    {"SpacesAndTabsTrimmed", " \t2024-01-15 ", "2024-01-15T00:00:00.0000000+00:00"},
    {"OneFinalLineBreak", "2024-01-15\n", "2024-01-15T00:00:00.0000000+00:00"},
    {"MonthThirteenCarries", "2023-13-01", "2024-01-01T00:00:00.0000000+00:00"},
    {"MonthZeroCarries", "2024-00-10", "2023-12-10T00:00:00.0000000+00:00"},
    {"MinuteSixtyCarries", "2024-01-15T10:60", "2024-01-15T11:00:00.0000000+00:00"},
    {"OffsetMinutesNotChecked", "2024-01-15T10:30+01:75", "2024-01-15T10:30:00.0000000+02:15"},
    {"EighteenHourZone", "2024-01-15T10:30-18:00", "2024-01-15T10:30:00.0000000-18:00"},
    {"NotALeapYear", "2023-02-29", std::nullopt},
    {"ThirtyFirstOfApril", "2024-04-31", std::nullopt},
    {"DayZero", "2024-01-00", std::nullopt},
    {"HourTwentyFour", "2024-01-15T24:00", std::nullopt},
    {"MinuteSixtyAtMidnight", "2024-01-15T23:60", std::nullopt},
    {"EightFractionDigits", "2024-01-15T10:30:00.12345678", std::nullopt},
    {"FractionWithoutSeconds", "2024-01-15T10:30.5", std::nullopt},
    {"EmptyFraction", "2024-01-15T10:30:00.", std::nullopt},
    {"ZoneBeyondEighteenHours", "2024-01-15T10:30:00+19:00", std::nullopt},
    {"HoursWithoutMinutes", "2024-01-15T10", std::nullopt},
    {"OneDigitMonth", "2024-1-15", std::nullopt},
    {"OtherSeparator", "2024/01/15", std::nullopt},
    {"LowercaseZ", "2024-01-15T10:30z", std::nullopt},
    {"TwoLineBreaks", "2024-01-15\n\n", std::nullopt},
    {"LineBreakBefore", "\n2024-01-15", std::nullopt},
    {"ArabicIndicDigits", "٢٠٢٤-01-15", std::nullopt},
    // Far from 1970 a double holds the instant less finely than a microsecond; the digits read are the
    // digits written all the same.
    {"FarFutureMilliseconds", "8668-12-15T10:30:40.123+01:00", "8668-12-15T10:30:40.1230000+01:00"},
    {"LastMillisecondOfYear9999", "9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.9990000+00:00"},
    {"MillisecondsInYear1", "0001-01-01T00:00:00.001Z", "0001-01-01T00:00:00.0010000+00:00"},
    // What the calendar carries past 9999 or before 0 reads back in the expanded form.
    {"MonthThirteenOfYear9999", "9999-13-01", "+10000-01-01T00:00:00.0000000+00:00"},
    {"MonthZeroOfYear0", "0000-00-01", "-0001-12-01T00:00:00.0000000+00:00"},
    {"YearZero", "0000-01-01T12:00Z", "0000-01-01T12:00:00.0000000+00:00"},
    {"ExpandedYear", "+10000-01-01T00:00:00.0000000+01:00", "+10000-01-01T00:00:00.0000000+01:00"},
    {"ExpandedNegativeYear", "-0001-12-31T23:59:59.999Z", "-0001-12-31T23:59:59.9990000+00:00"},
    {"ExpandedFourDigitYear", "+2024-01-15", "2024-01-15T00:00:00.0000000+00:00"},
    {"SevenDigitYear", "-1234567-06-30", "-1234567-06-30T00:00:00.0000000+00:00"},
    // Far out a double holds milliseconds only to a few of them; the time of day is kept all the same.
    {"FarYearKeepsItsTimeOfDay", "+2914481-12-20T00:00:03Z", "+2914481-12-20T00:00:03.0000000+00:00"},
    {"LastSecondOfTheCalendar", "+5828963-12-19T23:59:59Z", "+5828963-12-19T23:59:59.0000000+00:00"},
    {"EndOfTheCalendar", "+5828963-12-20T00:00Z", "+5828963-12-20T00:00:00.0000000+00:00"},
    {"PastTheEndOfTheCalendar", "+5828963-12-20T00:00:00.001Z", std::nullopt},
    {"PastTheEndByAnOffset", "+5828963-12-20T00:00+01:00", "+5828963-12-20T00:00:00.0000000+01:00"},
    {"StartOfTheCalendar", "-5838269-09-20T00:00Z", "-5838269-09-20T00:00:00.0000000+00:00"},
    {"BeforeTheStartOfTheCalendar", "-5838269-09-19T23:59:59Z", std::nullopt},
    {"FarBeyondTheCalendar", "+9999999-01-01", std::nullopt},
    {"FiveDigitYearWithoutSign", "10000-01-01", std::nullopt},
    {"ExpandedYearOfThreeDigits", "+999-01-01", std::nullopt},
    {"ExpandedYearOfEightDigits", "+10000000-01-01", std::nullopt},
    {"SignWithoutYear", "+-01-01", std::nullopt},
    {"TwoSigns", "+-2024-01-01", std::nullopt},
    {"Empty", "", std::nullopt},
    {"TrailingText", "2024-01-15 noon", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(OffsetDateParse, OffsetDateParseTest, testing::ValuesIn(kISOParseCases),
                         [](const auto& info) { return info.param.name; });

TEST(OffsetDateTest, ReadsTheInstantAndItsOffset) {
    const std::optional<OffsetDate> date = OffsetDate::parseISO("2024-01-15T10:30:00+01:00");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date, 1705311000.0);
    EXPECT_EQ(date->offset, 3600);
    const std::optional<OffsetDate> fraction = OffsetDate::parseISO("1970-01-01T00:00:00.0000001Z");
    ASSERT_TRUE(fraction);
    EXPECT_DOUBLE_EQ(fraction->date, 1e-7);
}

TEST(OffsetDateTest, WrittenTextReadsBack) {
    for (const OffsetDate date : {OffsetDate{1705311000.25, 3600}, OffsetDate{-86400.5, -7200},
                                  OffsetDate{253402297200.0, 0}, OffsetDate{951782400, 18 * 3600}}) {
        SCOPED_TRACE(date.iso());
        EXPECT_EQ(OffsetDate::parseISO(date.iso()), date);
    }
}

} // namespace
} // namespace vantrel
