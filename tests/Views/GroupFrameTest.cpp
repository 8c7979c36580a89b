// Tests of the group frame offscreen: rename in place, the colour grid, open, ungroup and export.
#include "Views/Editor/GroupFrame.h"

#include "TestSupport/ViewTestKit.h"

#include "StepListViewFixture.h"
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <filesystem>

namespace vantrel::viewtest {
namespace {

using testsupport::argbText;
using testsupport::closeColors;
using testsupport::grabScreen;

constexpr std::string_view kFlow = R"({"name":"Flow","activities":[
  {"id":"A","type":"log","visualGroupId":"G"},
  {"id":"B","type":"log"},
  {"id":"C","type":"log","visualGroupId":"G"}],
 "visualGroups":[{"id":"G","name":"Login","color":"#a855f7"}]})";

class GroupFrameTest : public StepListViewFixture {
protected:
    GroupFrame& frame(std::size_t row = 0) {
        auto* found = qobject_cast<GroupFrame*>(list->rows().at(row));
        if (!found) throw std::runtime_error("no frame");
        return *found;
    }
    std::string groupName() const { return workflow().group("G")->name; }
    static void key(QWidget& widget, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
    }
};

TEST_F(GroupFrameTest, DoubleClickOnTheTitleRenamesAndReturnSavesOnce) {
    open(kFlow);
    GroupFrame& second = frame(2);
    EXPECT_EQ(second.title(), "Login · continued");
    doubleClick(second.titleLabel(), QPointF(3, 3));
    ASSERT_TRUE(second.isRenaming());
    EXPECT_EQ(second.nameField().text(), "Login") << "the plain name, without the suffix";
    QApplication::processEvents(); // the field takes the focus on the next turn
    second.nameField().setText("  Sign in \t");
    key(second.nameField(), Qt::Key_Return);
    EXPECT_FALSE(second.isRenaming());
    second.finishRename(true); // the focus loss that follows
    EXPECT_EQ(groupName(), "Sign in");
    EXPECT_EQ(model->undoDepth(taskId), 1U);
    EXPECT_EQ(frame(0).title(), "Sign in");
}

TEST_F(GroupFrameTest, EscKeepsTheOldNameAndBusyBlocksTheStart) {
    open(kFlow);
    frame().perform(GroupCommand::rename);
    frame().nameField().setText("Discarded");
    key(frame().nameField(), Qt::Key_Escape);
    EXPECT_FALSE(frame().isRenaming());
    frame().finishRename(true);
    EXPECT_EQ(groupName(), "Login");
    EXPECT_EQ(model->undoDepth(taskId), 0U);

    model->setRecording(true, 0);
    frame().startRename();
    EXPECT_FALSE(frame().isRenaming());
}

TEST_F(GroupFrameTest, FocusLossSavesTheRename) {
    open(kFlow);
    frame().startRename();
    frame().nameField().setText("Elsewhere");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&frame().nameField(), &out);
    EXPECT_EQ(groupName(), "Elsewhere");
}

TEST_F(GroupFrameTest, ColourGridRingsOnlyTheExactTextAndAPickCloses) {
    open(kFlow);
    frame().perform(GroupCommand::color);
    QWidget* grid = frame().colorGrid();
    ASSERT_NE(grid, nullptr);
    const QImage lowerCase = grabScreen(*grid, "group-colors-lower-case");
    const QPointF ringAt = colorSwatchRect(0).topLeft() + QPointF(1, 12);
    EXPECT_TRUE(closeColors(lowerCase.pixelColor(ringAt.toPoint()), QColor("#A855F7"), 8))
        << argbText(lowerCase.pixelColor(ringAt.toPoint()));

    click(*grid, colorSwatchRect(3).center());
    EXPECT_EQ(workflow().group("G")->color, "#3B82F6");
    QApplication::processEvents();
    EXPECT_EQ(frame().colorGrid(), nullptr);

    frame().perform(GroupCommand::color);
    const QImage ringed = grabScreen(*frame().colorGrid(), "group-colors-ringed");
    const QPointF ring = colorSwatchRect(3).topLeft() + QPointF(1, 12);
    EXPECT_TRUE(closeColors(ringed.pixelColor(ring.toPoint()), context->palette().text, 40))
        << argbText(ringed.pixelColor(ring.toPoint()));
}

TEST_F(GroupFrameTest, FrameGoesWithItsColourGridOpen) {
    open(kFlow);
    frame().perform(GroupCommand::color);
    QPointer<QWidget> grid = frame().colorGrid();
    ASSERT_TRUE(grid);
    model->ungroup(taskId, "G");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid) << "the grid went with its frame";
    EXPECT_EQ(list->rows().size(), 3U);
}

TEST_F(GroupFrameTest, BodyDoubleClickOpensTheGroup) {
    open(kFlow);
    GroupFrame& first = frame();
    doubleClick(first, QPointF(3, first.height() - 10));
    EXPECT_EQ(model->focusedGroupID(), "G");
}

TEST_F(GroupFrameTest, UngroupDissolvesTheFrames) {
    open(kFlow);
    frame().perform(GroupCommand::ungroup);
    EXPECT_TRUE(workflow().visualGroups().empty());
    ASSERT_EQ(list->rows().size(), 3U);
    for (QWidget* row : list->rows())
        EXPECT_NE(qobject_cast<StepCard*>(row), nullptr);
}

TEST_F(GroupFrameTest, ExportWritesTheGroupFile) {
    open(kFlow);
    const std::string path = home / "login.vantrelgroup.json";
    ui.saveAnswers.push_back(path);
    frame().perform(GroupCommand::exportGroup);
    ASSERT_TRUE(std::filesystem::exists(path));
    const Workflow file = Workflow::decodeGroupFile(apptest::readText(path));
    EXPECT_EQ(file.activities.size(), 2U);
}

} // namespace
} // namespace vantrel::viewtest
