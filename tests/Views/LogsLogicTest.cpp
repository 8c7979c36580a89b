// Tests of the logs pane's time text and level colours.
#include "Views/Editor/LogsLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// Lines "id:text"; the level is info.
std::vector<LogLine> modelLog(const std::vector<std::string>& lines) {
    std::vector<LogLine> log;
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        log.push_back({line.substr(0, colon),
                       {},
                       colon == std::string::npos ? line : line.substr(colon + 1),
                       LogLevel::info});
    }
    return log;
}

std::deque<ShownLogLine> shownOf(const std::vector<LogLine>& log) {
    std::deque<ShownLogLine> shown;
    std::uint64_t sequence = 0;
    for (const LogLine& line : log)
        shown.push_back({line.id, line.text, line.level, sequence++, {}});
    return shown;
}

TEST(LogsLogicTest, ViewEditsBringTheViewToTheModelsLog) {
    struct Case {
        std::string name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<LogViewEdit> edits; ///< empty: not checked, only the result
    };
    using K = LogViewEdit::Kind;
    const Case cases[] = {
        {"Unchanged", {"s", "a", "b"}, {"s", "a", "b"}, {}},
        {"FirstLines", {}, {"s", "a"}, {{K::insert, 0, 0, 0}, {K::insert, 1, 1, 0}}},
        {"AppendedBatchOnly",
         {"s", "a", "b"},
         {"s", "a", "b", "c", "d"},
         {{K::insert, 3, 3, 0}, {K::insert, 4, 4, 0}}},
        {"FirstDropAddsTheCountLine",
         {"s", "a", "b", "c"},
         {"s", "n:1 earlier", "b", "c", "d"},
         {{K::insert, 1, 1, 0}, {K::remove, 2, 0, 1}, {K::insert, 4, 4, 0}}},
        {"LaterDropRewritesTheCountLine",
         {"s", "n:1 earlier", "b", "c", "d"},
         {"s", "n:3 earlier", "d", "e", "f"},
         {{K::rewrite, 1, 1, 0}, {K::remove, 2, 0, 2}, {K::insert, 3, 3, 0}, {K::insert, 4, 4, 0}}},
        {"Cleared", {"s", "a"}, {}, {{K::remove, 0, 0, 2}}},
        {"NewRunReplacesEverything", {"s", "a"}, {"t", "x"}, {}},
        {"TextChangedInPlace", {"s", "a:old"}, {"s", "a:new"}, {{K::rewrite, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LogLine> log = modelLog(c.after);
        std::deque<ShownLogLine> shown = shownOf(modelLog(c.before));
        std::map<std::string, std::size_t> positions;
        for (std::size_t k = 0; k < shown.size(); ++k)
            positions[shown[k].id] = k;
        const auto edits =
            logViewEdits(shown, log, 2, [&](const std::string& id) -> std::optional<std::size_t> {
                const auto found = positions.find(id);
                return found == positions.end() ? std::nullopt : std::optional<std::size_t>(found->second);
            });
        if (!c.edits.empty() || c.before == c.after) {
            EXPECT_EQ(edits, c.edits);
        }
        for (const LogViewEdit& edit : edits) {
            const auto at = shown.begin() + static_cast<std::ptrdiff_t>(edit.at);
            switch (edit.kind) {
            case K::insert:
                shown.insert(at, {log[edit.line].id, log[edit.line].text, log[edit.line].level, 0, {}});
                break;
            case K::rewrite:
                at->text = log[edit.line].text;
                break;
            case K::remove:
                shown.erase(at, at + static_cast<std::ptrdiff_t>(edit.count));
                break;
            }
        }
        std::vector<std::string> result;
        for (const ShownLogLine& line : shown)
            result.push_back(line.id == line.text ? line.id : line.id + ":" + line.text);
        EXPECT_EQ(result, c.after);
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
