// tests/PlatformX11/OverlaysX11Test.cpp: the highlighter and the heads-up panel on the X display, over
// the Qt fixture application: where they appear (read back from the screen), clicks through the
// highlight, and the fixture keeping the focus while the panel shows.
#include "Platform/Qt/HUDPanel.h"
#include "Platform/Qt/RecordingBarView.h"
#include "Platform/Qt/TargetHighlighter.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeLogic.h"

#include "SurfacesFixture.h"
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace vantrel {
namespace {

using testsupport::movePointer;
using testsupport::xdotool;
using testsupport::xdotoolOutput;

QImage screenImage() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

bool close(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

class OverlaysX11Test : public testsupport::SurfacesFixture {
protected:
    bool printedEventually(const std::string& line) {
        return testsupport::eventually([&] { return printed(line); });
    }
};

TEST_F(OverlaysX11Test, HighlightAppearsAroundTheTargetAndLetsClicksThrough) {
    const QImage before = screenImage();
    TargetHighlighter::flash(
        Rect{double(button.x()), double(button.y()), double(button.width()), double(button.height())}, 30);
    QPointer<QWidget> window = TargetHighlighter::window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect outline = button.adjusted(-4, -4, 4, 4);
    EXPECT_EQ(window->geometry(), outline);
    // The border is drawn where the outline's left edge crosses the button's middle; the button's centre
    // shows through as it was.
    const QPoint onBorder(outline.left() + 1, button.center().y());
    QImage after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = screenImage();
            return close(after.pixelColor(onBorder), fixedAccent());
        },
        10000))
        << "the border's pixel is " << after.pixelColor(onBorder).name().toStdString();
    const QPoint centre = button.center();
    EXPECT_TRUE(close(after.pixelColor(centre), before.pixelColor(centre)))
        << after.pixelColor(centre).name().toStdString() << " over "
        << before.pixelColor(centre).name().toStdString();

    ASSERT_TRUE(movePointer(centre));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(printedEventually("button: pressed")) << "the click reaches the application beneath";
    TargetHighlighter::flash(Rect{0, 0, 1, 1}, 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return TargetHighlighter::window() == nullptr; }, 10000));
}

TEST_F(OverlaysX11Test, HeadsUpPanelShowsWithoutTakingTheFocusFromTheApplication) {
    const QString active = xdotoolOutput({"getactivewindow"});
    ASSERT_FALSE(active.isEmpty());
    HUDPanel hud;
    hud.show(std::make_unique<RecordingBarView>(false, 2, std::nullopt, RecordingBarActions{}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud.panel()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return hud.panel()->geometry().topRight() == QPoint(area.right() - 16, area.top() + 12); },
        10000))
        << "the panel is at " << hud.panel()->geometry().x() << "," << hud.panel()->geometry().y();
    // A fresh bar in place of the old one, as each count change brings.
    int waits = 0;
    RecordingBarActions actions;
    actions.onWait = [&] { ++waits; };
    hud.show(std::make_unique<RecordingBarView>(false, 3, std::nullopt, std::move(actions)));
    QTest::qWait(0);
    EXPECT_EQ(xdotoolOutput({"getactivewindow"}), active);
    // Its buttons answer the pointer, and pressing one leaves the application active.
    auto* bar = static_cast<RecordingBarView*>(hud.content());
    QWidget* wait = bar->button(RecordingBarAction::wait);
    ASSERT_TRUE(movePointer(wait->mapToGlobal(wait->rect().center())));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(testsupport::eventually([&] { return waits == 1; }));
    EXPECT_EQ(xdotoolOutput({"getactivewindow"}), active);
    EXPECT_EQ(xdotoolOutput({"get_desktop_for_window", QString::number(hud.panel()->winId())}), "-1")
        << "the panel is on every desktop";
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
    // Dragged by its background (the status lines), the panel follows the pointer.
    const QPoint before = hud.panel()->pos();
    const QPoint grip = hud.panel()->mapToGlobal(QPoint(30, hud.panel()->height() / 2));
    ASSERT_TRUE(movePointer(grip));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(movePointer(grip + QPoint(-300, 200)));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(testsupport::eventually([&] { return hud.panel()->pos() == before + QPoint(-300, 200); }))
        << hud.panel()->pos().x() << "," << hud.panel()->pos().y();
    EXPECT_EQ(xdotoolOutput({"getactivewindow"}), active);
    // Keys still go to the application: Space presses its focused button.
    ASSERT_TRUE(xdotool({"key", "space"}));
    EXPECT_TRUE(printedEventually("button: pressed"));
}

} // namespace
} // namespace vantrel
