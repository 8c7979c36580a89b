// Tests of the editor screen: the workspaces' banner and palette, the panes' widths from the pure layout
// at several window widths, the record button's states, and a fresh view per project.
#include "Views/Editor/EditorView.h"

#include "TestSupport/ViewTestKit.h"
#include "Views/Editor/EditorLayoutLogic.h"
#include "Views/Editor/InspectorPane.h"
#include "Views/Editor/LogsPane.h"
#include "Views/Editor/VariablesDock.h"
#include "Views/Editor/WorkflowPane.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Icons/IconLogic.h"

#include "EditorFixture.h"
#include <QtWidgets/QApplication>

namespace vantrel::viewtest {
namespace {

class EditorViewTest : public EditorFixture {
protected:
    void SetUp() override {
        writeProject("p",
                     projectJSON("P", R"({"id":"a","type":"log","name":"Say"})", R"({"id":"v","name":"x"})"));
        writeProject("q", projectJSON("Q", ""));
        makeModel();
        taskId = idOf("P");
        model->open(taskId);
    }

    std::unique_ptr<EditorView> makeView(const std::string& id) {
        auto view = std::make_unique<EditorView>(*context, *model, id, catalog);
        view->resize(1400, 900);
        view->show();
        return view;
    }

    ActivityCatalog catalog;
    std::string taskId;
};

TEST_F(EditorViewTest, PaneLayoutKeepsFixedWidthsAndGivesUpOnlyWorkflowWidth) {
    struct Case {
        std::string name;
        QSize size;
        bool advanced;
        int workflowWidth;
    };
    const Case cases[] = {
        {"WideAdvanced", {1400, 800}, true, 1400 - 230 - 1 - 1 - 320},
        {"NarrowestAdvanced", {912, 800}, true, 360},
        {"TooNarrowAdvanced", {700, 800}, true, 360},
        {"WideLite", {1400, 800}, false, 1400 - 1 - 320},
        {"NarrowestLite", {681, 800}, false, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorPanes panes = layoutEditorPanes(c.size, c.advanced);
        EXPECT_EQ(panes.palette.has_value(), c.advanced);
        if (panes.palette) {
            EXPECT_EQ(panes.palette->width(), 230);
        }
        EXPECT_EQ(panes.workflow.width(), c.workflowWidth);
        EXPECT_EQ(panes.rightRule.width(), 1);
        EXPECT_EQ(panes.inspector.width(), 320);
        EXPECT_EQ(panes.logs, QRect(panes.rightRule.right() + 1, 800 - 220, 320, 220));
        EXPECT_EQ(panes.inspector.height(), 800 - 220);
    }
    EXPECT_EQ(editorMinimumWidth(true), 912);
}

TEST_F(EditorViewTest, WorkspacesSwapTheBannerAndThePalette) {
    auto view = makeView(taskId);
    ASSERT_EQ(model->mode(), VantrelMode::lite);
    EXPECT_FALSE(view->banner()->isHidden());
    EXPECT_TRUE(view->activityPalette()->isHidden());
    const EditorPanes lite = layoutEditorPanes(view->panesRow()->size(), false);
    EXPECT_EQ(view->workflowPane()->geometry(), lite.workflow);
    EXPECT_EQ(view->inspectorPane()->geometry(), lite.inspector);
    EXPECT_EQ(view->logsPane()->geometry(), lite.logs);
    testsupport::grabScreen(*view, "editor-lite");

    model->setMode(VantrelMode::pro);
    EXPECT_TRUE(view->banner()->isHidden());
    EXPECT_FALSE(view->activityPalette()->isHidden());
    QApplication::processEvents();
    EXPECT_EQ(view->panesRow()->y(), 0) << "Advanced panes start at the top";
    const EditorPanes pro = layoutEditorPanes(view->panesRow()->size(), true);
    EXPECT_EQ(view->activityPalette()->geometry(), *pro.palette);
    EXPECT_EQ(view->workflowPane()->geometry(), pro.workflow);
    EXPECT_EQ(view->logsPane()->geometry().height(), 220);
    testsupport::grabScreen(*view, "editor-pro");
}

TEST_F(EditorViewTest, RecordButtonFollowsRecordingAndRunning) {
    auto view = makeView(taskId);
    VantrelButton* button = view->recordButton();
    EXPECT_EQ(button->text(), "Start Recording");
    EXPECT_EQ(button->icon(), iconForSymbol("record.circle"));
    EXPECT_TRUE(button->isEnabled());
    model->setRecording(true, 0);
    EXPECT_EQ(button->text(), "Stop Recording");
    EXPECT_EQ(button->icon(), iconForSymbol("stop.fill"));
    EXPECT_TRUE(button->isEnabled()) << "the same button stops the recording";
    model->setRecording(false, 0);
    model->setRunState(true, taskId, "step", std::nullopt);
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(EditorViewTest, EachProjectGetsAFreshView) {
    auto first = makeView(taskId);
    first->workflowPane()->variablesDock()->toggleExpanded();
    EXPECT_FALSE(first->workflowPane()->variablesDock()->isExpanded());
    const std::string other = idOf("Q");
    model->open(other);
    first.reset();
    auto second = makeView(other);
    EXPECT_EQ(second->taskId(), other);
    EXPECT_TRUE(second->workflowPane()->variablesDock()->isExpanded());
    EXPECT_EQ(second->workflowPane()->variablesDock()->rowCount(), 0);
}

} // namespace
} // namespace vantrel::viewtest
