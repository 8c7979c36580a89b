// Tests of Home's pure rules: the locale-aware search, the detail lines and the history window.
#include "Views/Home/HomeLogic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace vantrel {
namespace {

TEST(HomeLogicTest, SearchIsCaseInsensitiveAndUsesTheTextAsTyped) {
    struct Case {
        const char* name;
        const char* search;
        const char* project;
        bool matches;
    };
    const Case cases[] = {
        {"EmptyMatchesAll", "", "Anything", true},
        {"LowerFindsCapitals", "invoice", "MONTHLY INVOICES", true},
        {"CapitalsFindLower", "INV", "monthly invoices", true},
        {"Middle", "thly in", "Monthly invoices", true},
        {"NoMatch", "report", "Monthly invoices", false},
        {"LeadingSpaceCounts", " invoices", "Invoices", false},
        {"TrailingSpaceCounts", "monthly ", "Monthly invoices", true},
        {"OnlySpaceNeedsASpace", " ", "Invoices", false},
        {"AccentsDiffer", "cafe", "Café", false},
        {"AccentedCase", "CAFÉ", "café list", true},
        {"SharpSFolds", "STRASSE", "Hauptstraße", true},
        {"GreekFinalSigma", "ΟΔΟΣ", "οδος", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProjectSearch(c.search, icu::Locale::getEnglish()).matches(c.project), c.matches);
    }
}

TEST(HomeLogicTest, SearchFollowsTheLocale) {
    // In Turkish the capital dotless I lowers to the dotless i, and the dotted capital to "i".
    EXPECT_TRUE(ProjectSearch("ılık", icu::Locale("tr", "TR")).matches("ILIK"));
    EXPECT_TRUE(ProjectSearch("istanbul", icu::Locale("tr", "TR")).matches("İSTANBUL"));
    EXPECT_FALSE(ProjectSearch("ılık", icu::Locale::getEnglish()).matches("ILIK"));
}

std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute};
}

TEST(HomeLogicTest, ProjectDetailLine) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QTimeZone utcZone = QTimeZone::utc();
    const auto when = utc(2026, 3, 7, 23, 30);
    EXPECT_EQ(projectDetailLine(when, 1, us, utcZone), "Saved 3/7/26 \u00B7 1 steps");
    EXPECT_EQ(projectDetailLine(when, 12, de, utcZone), "Saved 07.03.26 \u00B7 12 steps");
    // The local date, not the UTC one: half past midnight in Berlin is the next day.
    EXPECT_EQ(projectDetailLine(when, 0, de, QTimeZone("Europe/Berlin")), "Saved 08.03.26 \u00B7 0 steps");
}

TEST(HomeLogicTest, HistoryDetailLine) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const auto when = utc(2026, 3, 7, 14, 5);
    const std::string line = historyDetailLine(when, "Completed", 1234, us, QTimeZone::utc());
    EXPECT_EQ(line, "3/7/26 2:05 PM \u00B7 Completed \u00B7 1.2 s");
}

TEST(HomeLogicTest, SecondsAreWrittenAsPrintfDoesInTheCLocale) {
    struct Case {
        std::int64_t ms;
        const char* text;
    };
    const Case cases[] = {{0, "0.0"},      {1234, "1.2"},   {1250, "1.2"},      {1251, "1.3"},
                          {1350, "1.4"},   {999, "1.0"},    {49, "0.0"},        {50, "0.1"},
                          {60000, "60.0"}, {-1500, "-1.5"}, {3600000, "3600.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.1f", static_cast<double>(c.ms) / 1000.0);
        EXPECT_EQ(secondsText(c.ms), expected);
        EXPECT_EQ(secondsText(c.ms), c.text);
    }
}

TEST(HomeLogicTest, HistoryWindow) {
    struct Case {
        const char* name;
        std::size_t records;
        bool expanded;
        HistoryWindow expected;
    };
    const Case cases[] = {
        {"Empty", 0, false, {0, std::nullopt}},
        {"Few", 3, false, {3, std::nullopt}},
        {"Ten", 10, false, {10, std::nullopt}},
        {"TenExpanded", 10, true, {10, std::nullopt}},
        {"Eleven", 11, false, {10, "Show all 11"}},
        {"ElevenExpanded", 11, true, {11, "Show fewer"}},
        {"TwentyThree", 23, false, {10, "Show all 23"}},
        {"Fifty", 50, true, {50, "Show fewer"}},
        {"LongFileBeforeCut", 60, true, {50, "Show fewer"}},
        {"LongFileCollapsed", 60, false, {10, "Show all 60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(historyWindow(c.records, c.expanded), c.expected);
    }
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(HomeLogicTest, ProjectRowPutsTheButtonsAtTheEndAndTheTextsBeforeThem) {
    EXPECT_EQ(projectRowHeight(18, 13, 24), 50);
    EXPECT_EQ(projectRowHeight(30, 20, 24), 62);
    EXPECT_EQ(projectRowHeight(10, 10, 48), 58);
    const QRectF card(0, 100, 1000, 50);
    const ProjectRowLayout layout = layoutProjectRow(card, {40, 30}, 24, 18, 14);
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_EQ(layout.buttons[1], QRectF(958, 113, 30, 24));
    EXPECT_EQ(layout.buttons[0], QRectF(916, 113, 40, 24));
    EXPECT_EQ(layout.name, QRectF(12, 108, 896, 18));
    EXPECT_EQ(layout.detail, QRectF(12, 128, 896, 14));
    // A narrow card leaves the texts no width rather than a negative one.
    EXPECT_EQ(layoutProjectRow(QRectF(0, 0, 50, 50), {40, 30}, 24, 18, 14).name.width(), 0);
}

} // namespace
} // namespace vantrel
