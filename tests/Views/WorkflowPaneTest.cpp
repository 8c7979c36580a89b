// Tests of the workflow pane widget: header, count and Back across group focus, findings, the empty
// state per workspace, and quick add with and without a selection.
#include "Views/Editor/WorkflowPane.h"

#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/IssueList.h"
#include "Views/Editor/QuickAddRow.h"
#include "Views/Editor/StepListView.h"
#include "Widgets/Controls/DashedEmptyState.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/VantrelButton.h"

#include "EditorFixture.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace vantrel::viewtest {
namespace {

// Groups g1 ⊃ g2; "a" in g1, "b" in g2 (disabled), "c" ungrouped, "loop" holds "inner" (no group) and
// "grouped" (in g2) in its branch.
const char* const kSteps = R"(
  {"id":"a","type":"log","name":"a","visualGroupId":"g1"},
  {"id":"b","type":"log","name":"b","visualGroupId":"g2","isDisabled":true},
  {"id":"c","type":"log","name":"c"},
  {"id":"loop","type":"loop","name":"loop","activities":[
    {"id":"inner","type":"log","name":"inner"},
    {"id":"grouped","type":"log","name":"grouped","visualGroupId":"g2"}]})";
const char* const kGroups = R"({"id":"g1","name":"Outer","color":"#A855F7"},
  {"id":"g2","name":"Inner","color":"#8B5CF6","parentId":"g1"})";

class WorkflowPaneTest : public EditorFixture {
protected:
    WorkflowPane& makePane(const std::string& steps = kSteps) {
        writeProject("p", projectJSON("P", steps, "", kGroups));
        makeModel();
        taskId = firstTaskId();
        model->open(taskId);
        pane = std::make_unique<WorkflowPane>(*context, *model, taskId, catalog);
        pane->resize(600, 700);
        return *pane;
    }

    [[nodiscard]] const Workflow& current() const { return workflow(taskId); }

    ActivityCatalog catalog;
    std::string taskId;
    std::unique_ptr<WorkflowPane> pane;
};

TEST_F(WorkflowPaneTest, CountAndBackFollowTheFocusedGroup) {
    WorkflowPane& view = makePane();
    EXPECT_EQ(view.countLabel()->text(), "5 of 6 steps on");
    EXPECT_TRUE(view.backButton()->isHidden());
    EXPECT_NE(view.stepList()->cardOf("c"), nullptr);
    EXPECT_EQ(view.stepList()->level(), std::nullopt);

    model->enterGroup("g1");
    EXPECT_EQ(view.stepList()->level(), std::optional<std::string>("g1"));
    EXPECT_EQ(view.stepList()->cardOf("c"), nullptr) << "only the group's members show inside it";
    EXPECT_FALSE(view.backButton()->isHidden());
    EXPECT_EQ(view.groupNameLabel()->text(), "Outer");
    EXPECT_EQ(view.countLabel()->text(), "1 of 2 steps on");
    EXPECT_EQ(view.backButton()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));

    // The focused group vanishes: the pane shows the top level again without Back.
    model->update(taskId, [](Workflow& w) { w.ungroup("g1"); });
    EXPECT_TRUE(view.backButton()->isHidden());
    EXPECT_EQ(view.countLabel()->text(), "5 of 6 steps on");
    EXPECT_EQ(view.stepList()->level(), std::nullopt);

    model->enterGroup("g2");
    view.backButton()->click();
    EXPECT_EQ(model->focusedGroupID(), std::optional<std::string>("g1")) << "back to the group shown before";
}

TEST_F(WorkflowPaneTest, EmptyLevelShowsTheWorkspacesEmptyStateAndTheQuickAddRow) {
    WorkflowPane& view = makePane("");
    EXPECT_EQ(view.countLabel()->text(), "0 of 0 steps on");
    EXPECT_FALSE(view.emptyState()->isHidden());
    EXPECT_TRUE(view.stepList()->isHidden());
    EXPECT_FALSE(view.quickAdd()->isHidden());
    EXPECT_TRUE(view.isCard()) << "Lite draws the content as a card";
    EXPECT_TRUE(view.emptyState()->findChildren<QLabel*>().size() >= 2);
    auto detailShown = [&](const QString& text) {
        for (QLabel* label : view.emptyState()->findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(detailShown("Press Start Recording, then use any app as usual."));
    testsupport::grabScreen(view, "workflow-pane-empty-lite");

    model->setMode(VantrelMode::pro);
    EXPECT_FALSE(view.isCard());
    EXPECT_TRUE(detailShown("Click an activity in the sidebar to add it"));
    EXPECT_EQ(view.contentColumn()->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST_F(WorkflowPaneTest, FindingsShowWithTheirKindAndGoWhenFixed) {
    WorkflowPane& view = makePane(R"({"id":"m","type":"mystery_type","name":"m"})");
    ASSERT_FALSE(view.issueList()->isHidden());
    ASSERT_FALSE(view.issueList()->issues().empty());
    const RunIssue& first = view.issueList()->issues().front();
    const QString symbol = first.blocking ? "xmark.octagon.fill" : "exclamationmark.triangle.fill";
    EXPECT_NE(view.issueList()->findChild<QLabel*>(symbol), nullptr);
    EXPECT_EQ(view.contentColumn()->maximumWidth(), 576);
    model->update(taskId, [](Workflow& w) { w.activities.clear(); });
    EXPECT_TRUE(view.issueList()->isHidden());
}

struct QuickAddCase {
    std::string name;
    std::optional<std::string> selected;
    std::optional<std::string> focusedGroup;
    std::vector<std::string> expectedSiblingsOfNew; ///< ids of the list the new step lands in, "new" for it
    std::optional<std::string> expectedGroup;
};

TEST_F(WorkflowPaneTest, QuickAddPlacesTheStepAndSelectsIt) {
    const QuickAddCase cases[] = {
        {"NoSelectionAppendsAtTop", std::nullopt, std::nullopt, {"a", "b", "c", "loop", "new"}, std::nullopt},
        {"NoSelectionInFocusedGroup", std::nullopt, "g1", {"a", "b", "c", "loop", "new"}, "g1"},
        {"AfterGroupedStep", "a", std::nullopt, {"a", "new", "b", "c", "loop"}, "g1"},
        {"InsideABranchTakingTheFocusedGroup", "inner", "g1", {"inner", "new", "grouped"}, "g1"},
        {"InsideABranchTakingTheStepsGroup", "grouped", "g1", {"inner", "grouped", "new"}, "g2"},
        {"StaleSelectionAppendsAtTop", "deleted", std::nullopt, {"a", "b", "c", "loop", "new"}, std::nullopt},
    };
    WorkflowPane& view = makePane();
    const Workflow original = current();
    for (const QuickAddCase& c : cases) {
        SCOPED_TRACE(c.name);
        model->update(taskId, [&](Workflow& w) { w = original; });
        model->backFromGroup();
        if (c.focusedGroup) model->enterGroup(*c.focusedGroup);
        model->setSelectedStepID(c.selected);
        view.quickAdd()->waitButton()->click();
        ASSERT_TRUE(model->selectedStepID());
        const std::string id = *model->selectedStepID();
        const auto added = findStep(current().activities, id);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->type(), "delay");
        EXPECT_EQ(added->property("duration")->doubleValue(), 1000.0);
        EXPECT_EQ(added->visualGroupId(), c.expectedGroup);
        std::vector<std::string> siblings;
        for (const Activity& step : current().siblings(id))
            siblings.push_back(step.id() == id ? "new" : step.id());
        EXPECT_EQ(siblings, c.expectedSiblingsOfNew);
    }
}

TEST_F(WorkflowPaneTest, QuickAddItemsAndOneUndoablEditEach) {
    WorkflowPane& view = makePane("");
    QuickAddRow& row = *view.quickAdd();
    EXPECT_EQ(row.clickButton()->text(), "＋ Click");
    EXPECT_EQ(row.clickButton()->toolTip(), "Add a click, then point at the element and press Space.");
    EXPECT_EQ(row.recordButton()->toolTip(),
              "Record after the selected step, or at the end when no step is selected.");
    EXPECT_TRUE(row.allActivitiesButton()->isHidden()) << "Lite has no All activities button";

    row.typeButton()->click();
    const QList<QAction*> keys = row.sendKeyMenu()->actions();
    ASSERT_EQ(keys.size(), 17);
    EXPECT_EQ(keys[15]->text(), "Ctrl+A Select all");
    keys[2]->trigger();
    ASSERT_EQ(current().activities.size(), 2u);
    const Activity& typed = current().activities[0];
    EXPECT_EQ(typed.type(), "type");
    EXPECT_EQ(typed.property("typingMode")->stringValue(), "instant");
    const Activity& key = current().activities[1];
    EXPECT_EQ(key.name(), "Send key: Shift + Tab");
    EXPECT_EQ(key.property("keys")->stringValue(), "shift+tab");
    EXPECT_EQ(model->selectedStepID(), key.id());
    model->undo(taskId);
    EXPECT_EQ(current().activities.size(), 0u) << "quick edits in a burst are one undo step";

    model->setMode(VantrelMode::pro);
    EXPECT_FALSE(row.allActivitiesButton()->isHidden());
    row.allActivitiesButton()->click();
    ASSERT_NE(row.catalogPopup(), nullptr);
    row.pickActivity("comment");
    EXPECT_EQ(row.catalogPopup(), nullptr);
    ASSERT_EQ(current().activities.size(), 1u);
    EXPECT_EQ(current().activities[0].type(), "comment");
}

TEST_F(WorkflowPaneTest, ClickAddsThenPicksAndRecordAnchorsOnAnExistingSelection) {
    desktop.accessibility = true;
    WorkflowPane& view = makePane();
    QuickAddRow& row = *view.quickAdd();
    model->setSelectedStepID("c");
    row.clickButton()->click();
    const std::string clickId = model->selectedStepID().value_or("");
    EXPECT_EQ(findStep(current().activities, clickId)->type(), "click");
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "pickTarget"), 1);
    desktop.pick(std::nullopt);
    EXPECT_TRUE(findStep(current().activities, clickId)) << "a cancelled pick keeps the step";

    // Without the permission the step is still added, no pick starts and the notice says why.
    desktop.accessibility = false;
    row.clickButton()->click();
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "pickTarget"), 1);
    EXPECT_TRUE(model->notice().has_value());
    EXPECT_EQ(current().activities.size(), 6u);
}

TEST_F(WorkflowPaneTest, BusyDisablesTheQuickAddRow) {
    WorkflowPane& view = makePane();
    model->setRecording(true, 0);
    EXPECT_FALSE(view.quickAdd()->isEnabled());
    EXPECT_EQ(view.quickAdd()->add(waitRequest()), std::nullopt);
    model->setRecording(false, 0);
    EXPECT_TRUE(view.quickAdd()->isEnabled());
}

TEST_F(WorkflowPaneTest, NarrowPaneWrapsTheQuickAddRow) {
    WorkflowPane& view = makePane();
    model->setMode(VantrelMode::pro);
    view.resize(360, 700);
    view.show();
    QuickAddRow& row = *view.quickAdd();
    row.layout()->activate();
    const int firstLine = row.clickButton()->y();
    EXPECT_GT(row.allActivitiesButton()->y(), firstLine) << "the last button wraps onto a further line";
    EXPECT_EQ(row.typeButton()->x(), row.clickButton()->x() + row.clickButton()->width() + 6);
    testsupport::grabScreen(view, "workflow-pane-narrow-pro");
}

} // namespace
} // namespace vantrel::viewtest
