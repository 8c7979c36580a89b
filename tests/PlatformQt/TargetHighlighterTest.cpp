// tests/PlatformQt/TargetHighlighterTest.cpp: the highlight window offscreen: its place and look, and
// one outline at a time.
#include "Platform/Qt/TargetHighlighter.h"

#include "TestSupport/ViewTestKit.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace vantrel {
namespace {

using testsupport::argbText;
using testsupport::closeColors;

TEST(TargetHighlighterTest, OutlinesTheTargetGrownByFourAndPassesClicks) {
    TargetHighlighter::flash(Rect{100, 200, 80, 30}, 30);
    QWidget* window = TargetHighlighter::window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry(), QRect(96, 196, 88, 38));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::X11BypassWindowManagerHint);
    const QImage image = testsupport::grabScreen(*window, "target-highlight");
    // The 3-wide border in the accent, and the inside filled with the accent at 0.12.
    EXPECT_TRUE(closeColors(image.pixelColor(44, 1), fixedAccent())) << argbText(image.pixelColor(44, 1));
    const QColor inside = image.pixelColor(44, 19);
    EXPECT_NEAR(inside.alphaF(), 0.12, 0.01);
}

TEST(TargetHighlighterTest, ANewerFlashReplacesTheOutlineAndTheOlderTimerLeavesItAlone) {
    TargetHighlighter::flash(Rect{0, 0, 10, 10}, 0.05);
    QPointer<QWidget> first = TargetHighlighter::window();
    TargetHighlighter::flash(Rect{50, 50, 10, 10}, 30);
    QPointer<QWidget> second = TargetHighlighter::window();
    ASSERT_NE(first.data(), second.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible()) << "the first outline goes at once";
    // Look after the first flash's timer is due: Qt fires timers in the order of their deadlines.
    bool looked = false;
    bool secondShown = false;
    QTimer::singleShot(200, [&] {
        looked = true;
        secondShown = !second.isNull() && second->isVisible() && TargetHighlighter::window() == second;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }, 10000));
    EXPECT_TRUE(secondShown);
    // Its own timer removes the last outline.
    TargetHighlighter::flash(Rect{0, 0, 10, 10}, 0.01);
    QPointer<QWidget> last = TargetHighlighter::window();
    EXPECT_TRUE(QTest::qWaitFor([&] { return TargetHighlighter::window() == nullptr; }, 10000));
    EXPECT_TRUE(last.isNull() || !last->isVisible());
}

} // namespace
} // namespace vantrel
