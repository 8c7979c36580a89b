// Tests of the workflow pane's logic: the level shown, its count, the send-key table and quick-add steps.
#include "Views/Editor/WorkflowPaneLogic.h"

#include "App/ActivityCatalog.h"
#include "TestSupport/StepText.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::stepIds;

// Groups g1 ⊃ g2; "a" and "b" in g1, "c" in g2, "d" outside; "loop" holds "inner" (in g1) in a branch.
const char* const kGroupedWorkflow = R"({"format":"orvo-vantrel-workflow","version":1,"name":"W",
  "visualGroups":[{"id":"g1","name":"One","color":"#A855F7"},
                  {"id":"g2","name":"Two","color":"#8B5CF6","parentId":"g1"}],
  "activities":[
    {"id":"a","type":"log","name":"a","visualGroupId":"g1"},
    {"id":"b","type":"log","name":"b","visualGroupId":"g1","isDisabled":true},
    {"id":"c","type":"log","name":"c","visualGroupId":"g2"},
    {"id":"d","type":"log","name":"d"},
    {"id":"loop","type":"loop","name":"loop","activities":[
      {"id":"inner","type":"log","name":"inner","visualGroupId":"g1"},
      {"id":"off","type":"log","name":"off","enabled":false}]}]})";

TEST(WorkflowPaneLogicTest, LevelStepsAndCounts) {
    const Workflow workflow = Workflow::decode(kGroupedWorkflow);
    struct Case {
        std::string name;
        std::optional<std::string> focused;
        std::vector<std::string> steps;
        StepCount count;
        bool showsGroup;
    };
    const Case cases[] = {
        {"TopLevel", std::nullopt, {"a", "b", "c", "d", "loop"}, {5, 7}, false},
        {"GroupWithNestedSubgroup", "g1", {"a", "b", "c"}, {2, 3}, true},
        {"Subgroup", "g2", {"c"}, {1, 1}, true},
        {"VanishedGroupFallsBackToTop", "gone", {"a", "b", "c", "d", "loop"}, {5, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto steps = levelSteps(workflow, c.focused);
        EXPECT_EQ(stepIds(steps), c.steps);
        EXPECT_EQ(countSteps(steps), c.count);
        EXPECT_EQ(shownGroup(workflow, c.focused).has_value(), c.showsGroup);
    }
    EXPECT_EQ(stepCountText({3, 5}), "3 of 5 steps on");
    EXPECT_EQ(stepCountText(countSteps({})), "0 of 0 steps on");
}

TEST(WorkflowPaneLogicTest, SendKeysInMenuOrderWithThisDesktopsLabels) {
    const auto& keys = sendKeys();
    ASSERT_EQ(keys.size(), 17u);
    EXPECT_EQ(keys.front().label, "Return");
    EXPECT_EQ(keys.front().chord, "enter");
    EXPECT_EQ(keys[2].label, "Shift + Tab");
    EXPECT_EQ(keys[2].chord, "shift+tab");
    EXPECT_EQ(keys[13].chord, "backspace");
    EXPECT_EQ(keys[14].chord, "delete");
    EXPECT_EQ(keys[15].label, "Ctrl+A Select all");
    EXPECT_EQ(keys[15].chord, "cmd+a");
    EXPECT_EQ(keys[16].label, "Ctrl+S Save");
    EXPECT_EQ(keys[16].chord, "cmd+s");
}

TEST(WorkflowPaneLogicTest, QuickAddStepsOverwriteCatalogDefaults) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(R"([
      {"type":"type","name":"Type text","icon":"keyboard","color":"#000000","category":"Input",
       "categoryOrder":1,"defaults":{"text":"hello","typingMode":"human","pressEnter":false}},
      {"type":"hotkey","name":"Hotkey","icon":"keyboard","color":"#000000","category":"Input",
       "categoryOrder":1,"defaults":{"keys":"cmd+c"}}])");
    ASSERT_EQ(catalog.all().size(), 2u);

    const Activity typed = makeQuickAddStep(catalog, typeRequest());
    EXPECT_EQ(typed.type(), "type");
    EXPECT_EQ(typed.name(), "Type text");
    EXPECT_EQ(typed.property("text")->stringValue(), "");
    EXPECT_EQ(typed.property("typingMode")->stringValue(), "instant");
    EXPECT_EQ(typed.property("pressEnter")->boolValue(), false);
    EXPECT_EQ(typed.property("platform")->stringValue(), "macos");

    const Activity key = makeQuickAddStep(catalog, sendKeyRequest(sendKeys()[2]));
    EXPECT_EQ(key.name(), "Send key: Shift + Tab");
    EXPECT_EQ(key.property("keys")->stringValue(), "shift+tab");

    // A type the catalog lacks is named after itself.
    const Activity wait = makeQuickAddStep(catalog, waitRequest());
    EXPECT_EQ(wait.name(), "delay");
    ASSERT_TRUE(wait.property("duration")->isNumber());
    EXPECT_EQ(wait.property("duration")->doubleValue(), 1000.0);

    const Activity click = makeQuickAddStep(catalog, clickRequest());
    EXPECT_EQ(click.type(), "click");
    EXPECT_NE(click.id(), wait.id());
}

TEST(WorkflowPaneLogicTest, RecordAnchorIsASelectedStepThatStillExists) {
    const Workflow workflow = Workflow::decode(kGroupedWorkflow);
    EXPECT_EQ(selectedStepInWorkflow(workflow, "inner"), "inner");
    EXPECT_EQ(selectedStepInWorkflow(workflow, "deleted"), std::nullopt);
    EXPECT_EQ(selectedStepInWorkflow(workflow, std::nullopt), std::nullopt);
}

TEST(WorkflowPaneLogicTest, WorkspaceTexts) {
    EXPECT_EQ(paneTitle(VantrelMode::lite), "Timeline");
    EXPECT_EQ(paneTitle(VantrelMode::pro), "Workflow");
    EXPECT_EQ(emptyStateDetail(VantrelMode::lite), "Press Start Recording, then use any app as usual.");
    EXPECT_EQ(emptyStateDetail(VantrelMode::pro), "Click an activity in the sidebar to add it");
}

} // namespace
} // namespace vantrel
