// tests/PlatformQt/HUDPanelTest.cpp: the heads-up panel offscreen: its window, its place, swapping the
// content, the user's drag and hiding.
#include "Platform/Qt/HUDPanel.h"

#include "Widgets/Controls/HUDView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

namespace vantrel {
namespace {

std::unique_ptr<QWidget> fixedContent(int width, int height) {
    auto content = std::make_unique<QLabel>(QStringLiteral("content"));
    content->setFixedSize(width, height);
    return content;
}

QRect workArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(HUDPanelTest, FirstShowGoesToTheTopRightWithoutTakingTheKeyboard) {
    HUDPanel hud;
    hud.show(std::make_unique<HUDView>(QStringLiteral("Click"), QStringLiteral("Step 1"), Qt::red,
                                       QStringLiteral("Stop")));
    QWidget* panel = hud.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(panel->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QTest::qWait(0);
    EXPECT_EQ(panel->pos(), QPoint(workArea().right() + 1 - panel->width() - 16, workArea().top() + 12));
}

TEST(HUDPanelTest, NewContentReplacesTheOldAndKeepsTheDraggedPlace) {
    HUDPanel hud;
    hud.show(fixedContent(300, 50));
    QPointer<QWidget> first = hud.content();
    // The user drags the panel by its background to the middle of the screen.
    QWidget* panel = hud.panel();
    const QPoint start = panel->mapToGlobal(QPoint(5, 5));
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(start - QPoint(400, -200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint dragged = panel->pos();
    ASSERT_NE(dragged.x(), workArea().right() + 1 - 300 - 16);

    hud.show(fixedContent(320, 60));
    QTest::qWait(0);
    EXPECT_EQ(hud.panel(), panel) << "a visible panel is reused";
    EXPECT_NE(hud.content(), first.data());
    EXPECT_TRUE(first.isNull() || first->parent() == nullptr || !first->isVisible());
    EXPECT_EQ(panel->pos(), dragged);
    EXPECT_EQ(panel->size(), QSize(320, 60));
}

TEST(HUDPanelTest, GrowingNearTheRightEdgeMovesLeftJustEnough) {
    HUDPanel hud;
    hud.show(fixedContent(300, 50));
    hud.show(fixedContent(500, 50));
    QTest::qWait(0);
    EXPECT_EQ(hud.panel()->x(), workArea().right() + 1 - 500 - 16);
}

TEST(HUDPanelTest, ShowAfterHideOpensANewPanelInTheCorner) {
    HUDPanel hud;
    hud.show(fixedContent(300, 50));
    QPointer<QWidget> first = hud.panel();
    first->move(100, 300);
    hud.hide();
    EXPECT_EQ(hud.panel(), nullptr);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    hud.show(fixedContent(300, 50));
    QTest::qWait(0);
    EXPECT_EQ(hud.panel()->pos(), QPoint(workArea().right() + 1 - 300 - 16, workArea().top() + 12));
}

} // namespace
} // namespace vantrel
