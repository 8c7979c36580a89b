// The editor screen on a real X display: a project with steps, groups and variables opened in both
// workspaces, a step added with the quick-add row and a variable value typed by real pointer and key
// events (xdotool), with a screenshot of each workspace kept for people to look at.
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/EditorLayoutLogic.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/InspectorPane.h"
#include "Views/Editor/LogsPane.h"
#include "Views/Editor/QuickAddRow.h"
#include "Views/Editor/VariablesDock.h"
#include "Views/Editor/WorkflowPane.h"
#include "Views/EditorFixture.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>

namespace vantrel::viewtest {
namespace {

const char* const kSteps = R"(
  {"id":"a","type":"log","name":"Open the report","visualGroupId":"g1"},
  {"id":"b","type":"log","name":"Read the total","visualGroupId":"g1"},
  {"id":"c","type":"delay","name":"Wait a moment","properties":{"duration":500}},
  {"id":"loop","type":"loop","name":"Each row","activities":[{"id":"inner","type":"log","name":"Row"}]})";
const char* const kGroups = R"({"id":"g1","name":"Report","color":"#3B82F6"})";
const char* const kVariables =
    R"({"id":"v1","name":"customer","value":""},{"id":"v2","name":"total","value":"0"})";

// Runs xdotool with the arguments; the events go through the X server like a person's.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000)) << "xdotool did not finish";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void clickAt(const QWidget& widget) {
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
}

// Lets the application handle events until the condition holds or 10 s pass.
bool waitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTest::qWait(10);
    }
    return true;
}

void expectPanesWhereTheLayoutSays(const EditorView& view, bool advanced) {
    const EditorPanes panes = layoutEditorPanes(view.panesRow()->size(), advanced);
    EXPECT_EQ(view.workflowPane()->geometry(), panes.workflow);
    EXPECT_EQ(view.inspectorPane()->geometry(), panes.inspector);
    EXPECT_EQ(view.logsPane()->geometry(), panes.logs);
    EXPECT_EQ(view.logsPane()->height(), kLogsHeight);
    EXPECT_EQ(view.inspectorPane()->width(), kRightColumnWidth);
    EXPECT_EQ(view.activityPalette()->isVisible(), advanced);
    EXPECT_EQ(view.banner()->isVisible(), !advanced);
    if (advanced) {
        EXPECT_EQ(view.activityPalette()->geometry(), *panes.palette);
    }
}

class EditorScreenSmokeTest : public EditorFixture {};

TEST_F(EditorScreenSmokeTest, BothWorkspacesQuickAddAndAVariableByRealInput) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the X display of the test session";
    writeProject("report", projectJSON("Report", kSteps, kVariables, kGroups));
    makeModel();
    const std::string taskId = firstTaskId();
    model->open(taskId);
    ASSERT_EQ(model->mode(), VantrelMode::lite);

    EditorView view(*context, *model, taskId);
    view.setWindowTitle(QStringLiteral("Orvo Vantrel"));
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    ASSERT_TRUE(waitFor([&] { return view.isActiveWindow(); }));
    expectPanesWhereTheLayoutSays(view, false);

    // "＋ Wait" after the selected step, in its group, by a real click.
    model->setSelectedStepID("b");
    const std::size_t before = flattened(workflow(taskId).activities).size();
    clickAt(*view.workflowPane()->quickAdd()->waitButton());
    ASSERT_TRUE(waitFor([&] { return flattened(workflow(taskId).activities).size() == before + 1; }));
    const std::vector<Activity>& steps = workflow(taskId).activities;
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[2].type(), "delay");
    EXPECT_EQ(steps[2].visualGroupId(), std::optional<std::string>("g1"));
    EXPECT_EQ(model->selectedStepID(), steps[2].id());

    // A value typed into the first variable's field, key by key.
    VariablesDock& dock = *view.workflowPane()->variablesDock();
    ASSERT_EQ(dock.rowCount(), 2);
    clickAt(*dock.valueField(0));
    ASSERT_TRUE(waitFor([&] { return dock.valueField(0)->isFieldFocused(); }));
    xdotool({"type", "--delay", "20", "Ada"});
    ASSERT_TRUE(waitFor([&] { return workflow(taskId).variables()[0].value == "Ada"; }));
    EXPECT_EQ(workflow(taskId).variables()[1].value, "0");
    testsupport::grabScreen(view, "editor-x11-lite");

    model->setMode(VantrelMode::pro);
    ASSERT_TRUE(waitFor([&] {
        return view.activityPalette()->isVisible() && view.panesRow()->y() == 0 &&
               view.workflowPane()->heading()->isVisible();
    })) << "Advanced has no banner: the panes start at the top";
    expectPanesWhereTheLayoutSays(view, true);
    testsupport::grabScreen(view, "editor-x11-pro");
}

} // namespace
} // namespace vantrel::viewtest
