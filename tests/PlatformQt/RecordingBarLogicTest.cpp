// tests/PlatformQt/RecordingBarLogicTest.cpp: the toolbar's lines, dot and buttons.
#include "Platform/Qt/RecordingBarLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(RecordingBarLogicTest, CountLineIsSingularOnlyForOne) {
    const struct {
        int count;
        const char* line;
    } cases[] = {{0, "0 steps"}, {1, "1 step"}, {2, "2 steps"}, {12, "12 steps"}};
    for (const auto& c : cases)
        EXPECT_EQ(stepCountLine(c.count).toStdString(), c.line) << c.count;
}

TEST(RecordingBarLogicTest, ToastReplacesTheStatusLineWhateverThePause) {
    const struct {
        std::string name;
        bool paused;
        std::optional<QString> toast;
        const char* line;
    } cases[] = {
        {"Recording", false, std::nullopt, "Recording"},
        {"Paused", true, std::nullopt, "Recording paused"},
        {"ToastWhileRecording", false, QStringLiteral("Added a wait"), "Added a wait"},
        {"ToastWhilePaused", true, QStringLiteral("Added a wait"), "Added a wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordingStatusLine(c.paused, c.toast).toStdString(), c.line);
    }
}

TEST(RecordingBarLogicTest, DotIsAmberWhilePausedAndRedOtherwise) {
    EXPECT_EQ(recordingDotColor(true), attentionColor());
    EXPECT_EQ(recordingDotColor(false), QColor(0xFF, 0x3B, 0x30));
}

TEST(RecordingBarLogicTest, PauseDisablesTheEntryButtonsButNotPauseOrStop) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "recording");
        const auto buttons = recordingBarButtons(paused);
        const RecordingBarAction order[] = {RecordingBarAction::pause, RecordingBarAction::text,
                                            RecordingBarAction::variable, RecordingBarAction::wait,
                                            RecordingBarAction::stop};
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i].action, order[i]);
        EXPECT_EQ(buttons[0].label.toStdString(), paused ? "Resume (F5)" : "Pause (F5)");
        EXPECT_TRUE(buttons[0].enabled);
        EXPECT_EQ(buttons[1].enabled, !paused);
        EXPECT_EQ(buttons[2].enabled, !paused);
        EXPECT_EQ(buttons[3].enabled, !paused);
        EXPECT_TRUE(buttons[4].enabled);
        EXPECT_EQ(buttons[4].label.toStdString(), "Stop (F6)");
        EXPECT_EQ(buttons[4].kind, ButtonKind::primary);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i].kind, ButtonKind::outline);
    }
}

TEST(RecordingBarLogicTest, ButtonsCarryTheirLabelsAndTooltips) {
    const auto buttons = recordingBarButtons(false);
    EXPECT_EQ(buttons[1].label.toStdString(), "Enter text");
    EXPECT_EQ(buttons[1].tooltip.toStdString(),
              "Type a text into the field you were working in, recorded as one Type step.");
    EXPECT_EQ(buttons[2].label.toStdString(), "Variable");
    EXPECT_EQ(
        buttons[2].tooltip.toStdString(),
        "Type a variable into the field you were working in. The step saves {{name}}, so each run can use "
        "a different value.");
    EXPECT_EQ(buttons[3].label.toStdString(), "Wait");
    EXPECT_EQ(buttons[3].tooltip.toStdString(), "Add a 1 second wait. Change the time later in the step.");
    EXPECT_TRUE(buttons[0].tooltip.isEmpty());
    EXPECT_TRUE(buttons[4].tooltip.isEmpty());
}

} // namespace
} // namespace vantrel
