// tests/DataActivities/DateStepsTest.cpp: datetime_ steps: formats, parsing, arithmetic, differences.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/RunHarness.h"
#include "VantrelCore/DataActivities/DatePattern.h"
#include "VantrelCore/DataActivities/OffsetDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::RunHarness;

constexpr const char* kTokenHelp = ". Use YYYY, MM, DD, HH, mm, ss, SSS, Z or A.";

std::string tokenFailure(int position) {
    return "Unsupported date format token at position " + std::to_string(position) + kTokenHelp;
}

struct DateCase {
    std::string name;
    std::string type;
    JSONObject properties;
    std::string expected; // the output, or the failure message when `fails`
    bool fails = false;
    friend void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }
};

class DateStepsTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateStepsTest, GivesResultOrFailure) {
    const DateCase& c = GetParam();
    RunHarness harness({.outputVariable = "result"});
    harness.set("when", "2024-03-05T14:07:00.250+00:00");
    harness.set("later", "2024-03-07T02:07:00.250+00:00");
    if (c.fails) {
        EXPECT_EQ(harness.failure(c.type, c.properties), c.expected);
    } else {
        EXPECT_EQ(harness.output(c.type, c.properties), c.expected);
    }
}

JSONObject formatting(std::string date, std::string format) {
    return {{"datetimeVariable", std::move(date)}, {"format", std::move(format)}};
}

const DateCase kFormatCases[] = {
    {"Tokens", "datetime_format", formatting("when", "D.M.YY h:mm A"), "5.3.24 2:07 PM"},
    {"DefaultFormat", "datetime_format", {{"datetimeVariable", "when"}}, "2024-03-05 14:07:00"},
    {"AdjacentLiteralsStayLiteral", "datetime_format", formatting("when", "MMMM D, YYYY"), "March 5, 2024"},
    {"LiteralRunWithApostrophe", "datetime_format", formatting("when", "YYYY'MM ''DD'"), "2024'03 ''05'"},
    {"OnlyApostrophes", "datetime_format", formatting("when", "''"), "''"},
    {"ApostropheInsideRun", "datetime_format", formatting("when", "D.'.M"), "5.'.3"},
    {"ApostropheEndsRun", "datetime_format", formatting("when", "D 'M"), "5 '3"},
    {"AllFields", "datetime_format", formatting("when", "YYYY-MM-DD HH:mm:ss.SSS Z"),
     "2024-03-05 14:07:00.250 +00:00"},
    {"ShortFields", "datetime_format", formatting("2024-03-05T09:05:07Z", "YY/M/D H:m:s"), "24/3/5 9:5:7"},
    {"TwelveHourClock", "datetime_format", formatting("2024-03-05T00:30Z", "hh:mm A|h A"), "12:30 AM|12 AM"},
    {"MonthNames", "datetime_format", formatting("when", "MMM|MMMM"), "Mar|March"},
    {"InTheDatesOwnOffset", "datetime_format", formatting("2024-03-05T23:30:00-05:30", "YYYY-MM-DD HH:mm Z"),
     "2024-03-05 23:30 -05:30"},
    {"SixYs", "datetime_format", formatting("when", "YYYYYY"), "002024"},
    {"NonLetterSymbols", "datetime_format", formatting("when", "😀 YYYY · 👍🏽 #1"),
     "😀 2024 · 👍🏽 #1"},
    {"IsoTextDirectly", "datetime_format", formatting("2024-12-31T23:59:59Z", "YYYY"), "2024"},
    {"PlaceholderDate", "datetime_format", formatting("{{when}}", "HH:mm"), "14:07"},
    {"TokenInsideText", "datetime_format", formatting("when", "YYYY-MM-DDTHH:mm"), tokenFailure(10), true},
    {"ThreeYs", "datetime_format", formatting("when", "YYY"), tokenFailure(2), true},
    {"LowercaseYear", "datetime_format", formatting("when", "yyyy"), tokenFailure(0), true},
    {"LoneS", "datetime_format", formatting("when", "HH:mm:S"), tokenFailure(6), true},
    {"WeekdayName", "datetime_format", formatting("when", "EEE"), tokenFailure(0), true},
    {"LetterOfAnotherScript", "datetime_format", formatting("when", "YYYY年"), tokenFailure(4), true},
    {"PositionCountsCharacters", "datetime_format", formatting("when", "👍🏽e\u0301"), tokenFailure(1),
     true},
    {"BlankFormat", "datetime_format", formatting("when", " \t"), "Date format is required.", true},
    {"EmptyFormat", "datetime_format", formatting("when", ""), "Date format is required.", true},
    {"NotADate", "datetime_format", formatting("nothing here", "YYYY"),
     "datetimeVariable must reference an ISO date/time variable.", true},
    {"DateReadBeforeFormat", "datetime_format", formatting("", ""),
     "datetimeVariable must reference an ISO date/time variable.", true},
};

JSONObject parsing(std::string format, std::string text) {
    return {{"format", std::move(format)}, {"dateString", std::move(text)}};
}

constexpr const char* kNoMatch = "Date string does not match the supplied format or is not a valid date.";

const DateCase kDateParseCases[] = {
    {"DefaultFormat", "datetime_parse", {{"dateString", "2024-03-05"}}, "2024-03-05T00:00:00.0000000+00:00"},
    {"DayMonthYearTime", "datetime_parse", parsing("D.M.YYYY HH:mm", "5.3.2024 14:07"),
     "2024-03-05T14:07:00.0000000+00:00"},
    {"MonthNameWithComma", "datetime_parse", parsing("MMMM D, YYYY", "March 5, 2024"),
     "2024-03-05T00:00:00.0000000+00:00"},
    {"TwelveHourClock", "datetime_parse", parsing("MMM D YYYY h:mm A", "Mar 5 2024 2:07 PM"),
     "2024-03-05T14:07:00.0000000+00:00"},
    {"OffsetGivesUTC", "datetime_parse", parsing("YYYY-MM-DD HH:mm Z", "2024-03-05 10:00 +01:00"),
     "2024-03-05T09:00:00.0000000+00:00"},
    {"Milliseconds", "datetime_parse", parsing("HH:mm:ss.SSS", "10:30:15.250"),
     "1970-01-01T10:30:15.2500000+00:00"},
    {"ResolvedText", "datetime_parse", parsing("YYYY-MM-DD", "{{day}}"), kNoMatch, true},
    {"ImpossibleDay", "datetime_parse", parsing("YYYY-MM-DD", "2024-02-30"), kNoMatch, true},
    {"LeadingSpace", "datetime_parse", parsing("YYYY-MM-DD", " 2024-03-05"), kNoMatch, true},
    {"LeadingTab", "datetime_parse", parsing("YYYY-MM-DD", "\t2024-03-05"), kNoMatch, true},
    {"TrailingSpace", "datetime_parse", parsing("YYYY-MM-DD", "2024-03-05 "), kNoMatch, true},
    {"TrailingText", "datetime_parse", parsing("YYYY-MM-DD", "2024-03-05T10:00"), kNoMatch, true},
    {"OtherLayout", "datetime_parse", parsing("YYYY-MM-DD", "5.3.2024"), kNoMatch, true},
    {"Empty", "datetime_parse", parsing("YYYY-MM-DD", ""), kNoMatch, true},
    {"FormatCheckedFirst", "datetime_parse", parsing("YYYY-MM-DDT", ""), tokenFailure(10), true},
    // Fractions of seconds: short ones fill up to milliseconds, longer ones are cut after them, up to
    // nine digits; a longer run is refused rather than read as some other fraction.
    {"FractionOfOneDigit", "datetime_parse", parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00.5"),
     "2024-01-15T10:30:00.5000000+00:00"},
    {"FractionOfFourDigits", "datetime_parse", parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00.1234"),
     "2024-01-15T10:30:00.1230000+00:00"},
    {"FractionOfNineDigits", "datetime_parse",
     parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00.999999999"),
     "2024-01-15T10:30:00.9990000+00:00"},
    {"FractionOfTenDigits", "datetime_parse",
     parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00.9999999999"), kNoMatch, true},
    {"FractionOfThirteenDigits", "datetime_parse",
     parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00." + std::string(13, '1')), kNoMatch, true},
    {"FractionOfThirtyFiveDigits", "datetime_parse",
     parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00." + std::string(35, '1')), kNoMatch, true},
    {"FractionOfThousandDigits", "datetime_parse",
     parsing("YYYY-MM-DD HH:mm:ss.SSS", "2024-01-15 10:30:00." + std::string(1000, '7')), kNoMatch, true},
    // Next to another number field a fraction field takes as many digits as it has letters.
    {"AbuttingFractionOfSixDigits", "datetime_parse", parsing("HHmmssSSSSSS", "103000123456"),
     "1970-01-01T10:30:00.1230000+00:00"},
    {"AbuttingFractionOfTwelveDigits", "datetime_parse", parsing("HHmmssSSSSSSSSSSSS", "103000111111111111"),
     kNoMatch, true},
    {"AbuttingFractionOfThirtySixDigits", "datetime_parse",
     parsing("ss" + std::string(36, 'S'), "00" + std::string(36, '1')), kNoMatch, true},
};

JSONObject adding(JSONValue amount, std::string date, std::string unit) {
    return {{"amount", std::move(amount)}, {"datetimeVariable", std::move(date)}, {"unit", std::move(unit)}};
}

const DateCase kAddCases[] = {
    {"DefaultIsOneDay", "datetime_add", {{"datetimeVariable", "when"}}, "2024-03-06T14:07:00.2500000+00:00"},
    {"MonthEndClampsToLeapDay", "datetime_add", adding(1, "2024-01-31", "months"),
     "2024-02-29T00:00:00.0000000+00:00"},
    {"MonthsOnTheOffsetsCalendar", "datetime_add", adding(1, "2024-01-31T01:00:00+02:00", "months"),
     "2024-02-29T01:00:00.0000000+02:00"},
    {"MonthsBackwards", "datetime_add", adding(-1, "2024-03-31T10:00:00-05:00", "months"),
     "2024-02-29T10:00:00.0000000-05:00"},
    {"YearFromLeapDay", "datetime_add", adding("-1", "2024-02-29", "years"),
     "2023-02-28T00:00:00.0000000+00:00"},
    {"TwelveMonths", "datetime_add", adding("12", "2024-12-15T08:00Z", "months"),
     "2025-12-15T08:00:00.0000000+00:00"},
    {"MonthsKeepMilliseconds", "datetime_add", adding("1", "when", "months"),
     "2024-04-05T14:07:00.2500000+00:00"},
    {"FractionalDays", "datetime_add", adding("1.5", "2024-01-15T10:00Z", "days"),
     "2024-01-16T22:00:00.0000000+00:00"},
    {"DaysAcrossMonthEnd", "datetime_add", adding(1, "2024-02-29T23:30:00+01:00", "days"),
     "2024-03-01T23:30:00.0000000+01:00"},
    {"Weeks", "datetime_add", adding(2, "2024-12-25", "weeks"), "2025-01-08T00:00:00.0000000+00:00"},
    {"Hours", "datetime_add", adding("1e3", "2024-01-01", "hours"), "2024-02-11T16:00:00.0000000+00:00"},
    {"NegativeMinutes", "datetime_add", adding("-90", "2024-01-01T00:30+09:00", "minutes"),
     "2023-12-31T23:00:00.0000000+09:00"},
    {"QuarterSecond", "datetime_add", adding("+0.25", "2024-01-01", "seconds"),
     "2024-01-01T00:00:00.2500000+00:00"},
    {"FarYears", "datetime_add", adding(5000000, "2024-01-31", "years"),
     "+5002024-01-31T00:00:00.0000000+00:00"},
    {"FractionalMonths", "datetime_add", adding("1.5", "when", "months"),
     "Months and years require an integer amount.", true},
    {"MonthsTooLarge", "datetime_add", adding("2147483647", "when", "months"),
     "Months and years require an integer amount.", true},
    {"MonthsBeyondTheCalendar", "datetime_add", adding("2147483646", "when", "months"),
     "Date is out of range.", true},
    {"YearsBeyondTheCalendar", "datetime_add", adding("-6000000", "when", "years"), "Date is out of range.",
     true},
    {"DaysBeyondTheCalendar", "datetime_add", adding("1e300", "when", "days"), "Date is out of range.", true},
    // One instant an hour before the calendar's end: at +18:00 its wall time lies beyond the end and
    // could only be shown clamped, at -18:00 it is shown as it is.
    {"WallTimeBeyondTheCalendarEnd", "datetime_add",
     adding("183880464915600", "2024-01-01T00:00+18:00", "seconds"), "Date is out of range.", true},
    {"SameInstantShownWestOfTheEnd", "datetime_add",
     adding("183880464786000", "2024-01-01T00:00-18:00", "seconds"), "+5828963-12-19T05:00:00.0000000-18:00"},
    {"WallTimeBeforeTheCalendarStart", "datetime_add",
     adding("-184303902589200", "1970-01-01T00:00-18:00", "seconds"), "Date is out of range.", true},
    {"AmountWithSpace", "datetime_add", adding(" 1", "when", "days"), "Amount must be finite.", true},
    {"AmountNotANumber", "datetime_add", adding("one", "when", "days"), "Amount must be finite.", true},
    {"AmountInfinite", "datetime_add", adding("inf", "when", "days"), "Amount must be finite.", true},
    {"AmountNaN", "datetime_add", adding("nan", "when", "days"), "Amount must be finite.", true},
    {"AmountEmpty", "datetime_add", adding("", "when", "days"), "Amount must be finite.", true},
    {"AmountReadFirst", "datetime_add", adding("x", "none", "eons"), "Amount must be finite.", true},
    {"DateReadBeforeUnit", "datetime_add", adding(1, "none", "eons"),
     "datetimeVariable must reference an ISO date/time variable.", true},
    {"UnknownUnit", "datetime_add", adding(1, "when", "Days"), "Unknown date unit.", true},
};

JSONObject between(std::string first, std::string second, std::string unit) {
    return {{"datetime1", std::move(first)}, {"datetime2", std::move(second)}, {"unit", std::move(unit)}};
}

const DateCase kDiffCases[] = {
    {"NegativeHours", "datetime_diff", between("2024-01-15T10:00Z", "2024-01-15T08:30Z", "hours"), "-1.5"},
    {"DaysByDefault", "datetime_diff", {{"datetime1", "when"}, {"datetime2", "later"}}, "1.5"},
    {"WholeMinutes", "datetime_diff", between("2024-01-15T10:00Z", "2024-01-15T12:00Z", "minutes"), "120"},
    {"Seconds", "datetime_diff", between("2024-01-15T10:00:00Z", "2024-01-15T10:00:00.25Z", "seconds"),
     "0.25"},
    {"OffsetsCancelOut", "datetime_diff", between("2024-01-15T10:00+01:00", "2024-01-15T09:00Z", "seconds"),
     "0"},
    {"QuarterHour", "datetime_diff", between("2024-01-15T10:00Z", "2024-01-15T10:15Z", "hours"), "0.25"},
    {"Weeks", "datetime_diff", between("when", "later", "weeks"), "Unknown difference unit.", true},
    {"Months", "datetime_diff", between("when", "later", "months"), "Unknown difference unit.", true},
    {"SecondReadFirst", "datetime_diff", between("x", "y", "days"),
     "datetime2 must reference an ISO date/time variable.", true},
    {"FirstMissing", "datetime_diff", between("x", "later", "weeks"),
     "datetime1 must reference an ISO date/time variable.", true},
};

const DateCase kOtherCases[] = {
    {"NowUnknownZone", "datetime_now", {{"timezone", "UTC"}}, "Unknown timezone.", true},
    {"UnknownType", "datetime_subtract", {{"amount", "x"}}, "Unknown datetime activity.", true},
};

INSTANTIATE_TEST_SUITE_P(DateStepsFormat, DateStepsTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DateStepsParse, DateStepsTest, ::testing::ValuesIn(kDateParseCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DateStepsAdd, DateStepsTest, ::testing::ValuesIn(kAddCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DateStepsDiff, DateStepsTest, ::testing::ValuesIn(kDiffCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DateStepsOther, DateStepsTest, ::testing::ValuesIn(kOtherCases),
                         [](const auto& info) { return info.param.name; });

// Every date a step writes, the next step reads, also past 9999 and before the year 1.
TEST(DateStepsChainTest, EveryDateAStepWritesIsReadByTheNext) {
    struct Case {
        std::string name;
        JSONObject step;
        std::string written;
        std::string formatted; // the format's year is the year of the era
    };
    const std::vector<Case> cases = {
        {"DaysPast9999", adding(1, "9999-12-31T12:00+01:00", "days"), "+10000-01-01T12:00:00.0000000+01:00",
         "10000-01-01 12:00"},
        {"CarriedPast9999", adding(0, "9999-13-01", "days"), "+10000-01-01T00:00:00.0000000+00:00",
         "10000-01-01 00:00"},
        {"YearsPast9999", adding(90000, "2024-02-29T08:00Z", "years"), "+92024-02-29T08:00:00.0000000+00:00",
         "92024-02-29 08:00"},
        {"DaysBeforeYear1", adding(-1, "0001-01-01T12:00Z", "days"), "0000-12-31T12:00:00.0000000+00:00",
         "0001-12-31 12:00"},
        {"YearsBeforeYear1", adding(-2, "0001-06-15", "years"), "-0001-06-15T00:00:00.0000000+00:00",
         "0002-06-15 00:00"},
    };
    RunHarness harness({.outputVariable = "result"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = harness.output("datetime_add", c.step);
        EXPECT_EQ(written, c.written);
        harness.set("made", written);
        EXPECT_EQ(harness.output("datetime_format", formatting("made", "YYYY-MM-DD HH:mm")), c.formatted);
        const JSONObject back = {{"datetimeVariable", "made"}, {"unit", "seconds"}, {"amount", "0"}};
        EXPECT_EQ(harness.output("datetime_add", back), written);
    }
}

// The other number fields hold their digits in 32 bits too: a run far beyond any value the field can
// take is refused in every one of them, never read as some other value.
TEST(DateStepsParseTest, OverlongRunInAnyNumberFieldIsRefused) {
    const std::string run(40, '9');
    const std::vector<std::string> texts = {
        run + "-01-15 10:30:00.000",        "2024-" + run + "-15 10:30:00.000",
        "2024-01-" + run + " 10:30:00.000", "2024-01-15 " + run + ":30:00.000",
        "2024-01-15 10:" + run + ":00.000", "2024-01-15 10:30:" + run + ".000",
    };
    RunHarness harness({.outputVariable = "result"});
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(harness.failure("datetime_parse", parsing("YYYY-MM-DD HH:mm:ss.SSS", text)), kNoMatch);
    }
    EXPECT_EQ(harness.failure("datetime_parse", parsing("h A", run + " PM")), kNoMatch);
    EXPECT_EQ(harness.failure("datetime_parse", parsing("YYYY-MM-DD Z", "2024-01-15 +" + run)), kNoMatch);
}

TEST(DateStepsNowTest, UTCNowIsTheCurrentInstant) {
    RunHarness harness({.outputVariable = "result"});
    const auto seconds = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const double before = std::floor(seconds() * 1000) / 1000;
    const std::string written = harness.output("datetime_now", {{"timezone", "utc"}});
    const double after = seconds();
    const std::optional<OffsetDate> now = OffsetDate::parseISO(written);
    ASSERT_TRUE(now) << written;
    EXPECT_TRUE(written.ends_with("+00:00")) << written;
    EXPECT_GE(now->date, before);
    EXPECT_LE(now->date, after);
}

TEST(DateStepsNowTest, LocalNowUsesTheSystemZone) {
    std::string local;
    {
        const testsupport::EnvironmentValue zone("TZ", "Asia/Kathmandu");
        RunHarness harness({.outputVariable = "result"});
        local = harness.output("datetime_now", {});
    }
    EXPECT_TRUE(local.ends_with("+05:45")) << local;
}

TEST(DateStepsPatternTest, QuotesEachRunOfLiteralsOnce) {
    EXPECT_EQ(datePattern("YYYY-MM-DD HH:mm:ss"), "yyyy'-'MM'-'dd' 'HH':'mm':'ss");
    EXPECT_EQ(datePattern("MMMM D, YYYY"), "MMMM' 'd', 'yyyy");
    EXPECT_EQ(datePattern("Z|A"), "xxx'|'a");
    EXPECT_EQ(datePattern("DD'MM"), "dd''MM");
    EXPECT_EQ(datePattern("DD '-' MM"), "dd' ''-'' 'MM");
    EXPECT_EQ(datePattern("DD''. MM"), "dd'''''. 'MM");
    EXPECT_EQ(datePattern(" .- "), "' .- '");
}

} // namespace
} // namespace vantrel
