// tests/PlatformQt/RecordingBarViewTest.cpp: the recording toolbar offscreen: its lines, dot, buttons
// and their actions.
#include "Platform/Qt/RecordingBarView.h"

#include "TestSupport/ViewTestKit.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::closeColors;
using testsupport::grabScreen;

constexpr RecordingBarAction kActions[] = {RecordingBarAction::pause, RecordingBarAction::text,
                                           RecordingBarAction::variable, RecordingBarAction::wait,
                                           RecordingBarAction::stop};

// A bar whose actions record their names.
struct RecordedBar {
    std::vector<std::string> pressed;
    std::unique_ptr<RecordingBarView> bar;
    RecordedBar(bool paused, int count, std::optional<QString> toast) {
        auto note = [this](const char* name) { return [this, name] { pressed.emplace_back(name); }; };
        bar = std::make_unique<RecordingBarView>(
            paused, count, std::move(toast),
            RecordingBarActions{note("pause"), note("text"), note("variable"), note("wait"), note("stop")});
        bar->show();
    }
};

TEST(RecordingBarViewTest, ShowsTheStateAndCallsEachEnabledButtonsAction) {
    RecordedBar recording(false, 1, std::nullopt);
    EXPECT_EQ(recording.bar->statusLine().toStdString(), "Recording");
    EXPECT_EQ(recording.bar->countLine().toStdString(), "1 step");
    EXPECT_EQ(recording.bar->statusDotColor(), recordingDotColor(false));
    for (const RecordingBarAction action : kActions)
        QTest::mouseClick(recording.bar->button(action), Qt::LeftButton);
    EXPECT_EQ(recording.pressed, (std::vector<std::string>{"pause", "text", "variable", "wait", "stop"}));
    const QImage image = grabScreen(*recording.bar, "recording-bar");
    // The body is the dark surface inside the 6 of outer padding.
    EXPECT_TRUE(closeColors(image.pixelColor(6 + 3, image.height() / 2), darkPalette().surface))
        << testsupport::argbText(image.pixelColor(9, image.height() / 2));
}

TEST(RecordingBarViewTest, WhilePausedOnlyResumeAndStopAnswer) {
    RecordedBar paused(true, 0, QStringLiteral("Wait added"));
    EXPECT_EQ(paused.bar->statusLine().toStdString(), "Wait added");
    EXPECT_EQ(paused.bar->countLine().toStdString(), "0 steps");
    EXPECT_EQ(paused.bar->statusDotColor(), attentionColor());
    EXPECT_EQ(paused.bar->button(RecordingBarAction::pause)->text().toStdString(), "Resume (F5)");
    for (const RecordingBarAction action : kActions)
        QTest::mouseClick(paused.bar->button(action), Qt::LeftButton);
    EXPECT_EQ(paused.pressed, (std::vector<std::string>{"pause", "stop"}));
    grabScreen(*paused.bar, "recording-bar-paused");
}

TEST(RecordingBarViewTest, ButtonsAreSmallWithTheirTooltips) {
    RecordedBar recording(false, 3, std::nullopt);
    const auto shown = recordingBarButtons(false);
    for (const RecordingBarButton& expected : shown) {
        const VantrelButton* button = recording.bar->button(expected.action);
        EXPECT_EQ(button->text(), expected.label);
        EXPECT_EQ(button->toolTip(), expected.tooltip);
        EXPECT_EQ(button->kind(), expected.kind);
        EXPECT_EQ(button->buttonSize(), ButtonSize::small);
        EXPECT_EQ(button->height(), 32);
        EXPECT_EQ(button->icon().has_value(), !expected.symbol.isEmpty()) << expected.symbol.toStdString();
    }
    EXPECT_EQ(recording.bar->button(RecordingBarAction::wait)->icon(), (IconFile{"timer.svg"}));
}

} // namespace
} // namespace vantrel
