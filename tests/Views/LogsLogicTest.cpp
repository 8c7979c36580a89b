// Tests of the logs pane's time text and level colours.
#include "Views/Editor/LogsLogic.h"

#include "Views/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(LogsLogicTest, TimeOfDayWithSecondsInTheLocalesStyle) {
    // 2026-03-04 13:05:09.750 UTC.
    const std::chrono::system_clock::time_point time{std::chrono::milliseconds(1772629509750)};
    struct Case {
        std::string name;
        std::string locale;
        std::string zone;
        std::string text;
    };
    const Case cases[] = {
        {"AmericanTwelveHourClock", "en_US", "UTC", "1:05:09\u202FPM"},
        {"GermanTwentyFourHourClock", "de_DE", "UTC", "13:05:09"},
        {"OtherZone", "de_DE", "Asia/Tokyo", "22:05:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogTimeFormatter(c.locale, c.zone).text(time), c.text);
    }
}

TEST(LogsLogicTest, LevelColours) {
    const Palette& palette = lightPalette();
    EXPECT_EQ(logTextColor(LogLevel::warning, palette), attentionColor());
    EXPECT_EQ(logTextColor(LogLevel::error, palette), dangerColor());
    EXPECT_EQ(logTextColor(LogLevel::info, palette), palette.text);
    EXPECT_EQ(logTextColor(LogLevel::debug, darkPalette()), darkPalette().text);
}

} // namespace
} // namespace vantrel
