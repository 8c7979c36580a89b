// A card dragged onto another with the real pointer (xdotool through XTest) on the test session's display:
// the step moves before the card it was dropped on and joins that card's group.
#include "VantrelCore/Document/StepTree.h"
#include "Views/StepListViewFixture.h"

#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtTest/QTest>

namespace vantrel::viewtest {
namespace {

using StepListDragTest = StepListViewFixture;

QString number(qreal value) {
    return QString::number(qRound(value));
}

TEST_F(StepListDragTest, DraggingACardMovesItsStepBeforeTheTargetIntoItsGroup) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the X display of the test session";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing";

    open(R"({"name":"Flow","activities":[
      {"id":"A","type":"log","name":"First","visualGroupId":"G"},
      {"id":"B","type":"log","name":"Second","visualGroupId":"G"},
      {"id":"C","type":"log","name":"Third"},
      {"id":"D","type":"log","name":"Fourth","visualGroupId":"H"}],
     "visualGroups":[{"id":"G","name":"Login","color":"#A855F7"},{"id":"H","name":"Report","color":"#3B82F6"}]})");
    // The list is a window of its own here, as large as the workflow pane would make it.
    QWidget& window = *list;
    window.resize(640, 480);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(0);

    StepCard& source = *list->cardOf("C");
    StepCard& target = *list->cardOf("B");
    const QPoint from = source.mapToGlobal(source.headerLayout().title.center().toPoint());
    const QPoint to = target.mapToGlobal(target.headerLayout().title.center().toPoint());
    // Press, leave the drag threshold behind, travel to the target in steps as a hand does, then let go.
    const QStringList moves = {"mousemove",
                               "--sync",
                               number(from.x()),
                               number(from.y()),
                               "mousedown",
                               "1",
                               "mousemove",
                               "--sync",
                               number(from.x() + 5),
                               number(from.y() - 10),
                               "sleep",
                               "0.1",
                               "mousemove",
                               "--sync",
                               number((from.x() + to.x()) / 2.0),
                               number((from.y() + to.y()) / 2.0),
                               "sleep",
                               "0.1",
                               "mousemove",
                               "--sync",
                               number(to.x()),
                               number(to.y()),
                               "sleep",
                               "0.2",
                               "mousemove",
                               "--sync",
                               number(to.x() + 1),
                               number(to.y()),
                               "sleep",
                               "0.2",
                               "mouseup",
                               "1"};
    QProcess pointer;
    QEventLoop loop;
    QObject::connect(&pointer, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    pointer.start(xdotool, moves);
    ASSERT_TRUE(pointer.waitForStarted());
    // The drag runs its own event loop inside this one while xdotool moves the pointer.
    loop.exec();
    ASSERT_EQ(pointer.state(), QProcess::NotRunning) << "xdotool did not finish";
    ASSERT_EQ(pointer.exitCode(), 0) << pointer.readAllStandardError().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return ids(workflow().activities).at(1) == "C"; }, 5000))
        << "order: " << testing::PrintToString(ids(workflow().activities));
    EXPECT_EQ(ids(workflow().activities), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(findStep(workflow().activities, "C")->visualGroupId(), "G");
    EXPECT_EQ(list->dropTarget(), std::nullopt) << "the drop clears the indicator";
}

} // namespace
} // namespace vantrel::viewtest
