// Tests of the placement of a new step: its visual group and the step it follows.
#include "Views/Editor/StepPlacementLogic.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// A tree of three top-level steps: "a" in group "g1", "b" in no group, and the loop "c" whose child
// "c1" is in group "g2".
StepList tree() {
    const JSONValue value = JSONValue::parse(R"([
        {"id":"a","type":"log","visualGroupId":"g1"},
        {"id":"b","type":"log"},
        {"id":"c","type":"loop","activities":[{"id":"c1","type":"log","visualGroupId":"g2"},{"id":"c2","type":"log"}]}
    ])");
    StepList steps;
    for (const JSONValue& step : *value.asArray())
        steps.emplace_back(*step.asObject());
    return steps;
}

std::vector<std::string> placedIds(const StepList& steps) {
    std::vector<std::string> result;
    for (const Activity& step : steps)
        result.push_back(step.id());
    return result;
}

struct PlacementCase {
    std::string name;
    std::optional<std::string> selected;
    std::optional<std::string> focusedGroup;
    StepPlacement expected;
};

TEST(StepPlacementLogicTest, GroupAndAnchorFollowTheSelection) {
    const PlacementCase cases[] = {
        {"NothingSelectedTopLevel", std::nullopt, std::nullopt, {std::nullopt, std::nullopt}},
        {"NothingSelectedInsideGroup", std::nullopt, "g1", {"g1", std::nullopt}},
        {"GroupedStepSelected", "a", std::nullopt, {"g1", "a"}},
        {"GroupedStepWinsOverViewedGroup", "a", "g9", {"g1", "a"}},
        {"UngroupedStepTakesViewedGroup", "b", "g1", {"g1", "b"}},
        {"UngroupedStepAtTopLevel", "b", std::nullopt, {std::nullopt, "b"}},
        {"NestedGroupedStep", "c1", std::nullopt, {"g2", "c1"}},
        {"NestedUngroupedStep", "c2", "g1", {"g1", "c2"}},
        {"UnknownSelection", "gone", "g1", {"g1", std::nullopt}},
    };
    const StepList steps = tree();
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeNewStep(steps, c.selected, c.focusedGroup), c.expected);
    }
}

TEST(StepPlacementLogicTest, InsertsAfterTheAnchorInItsOwnList) {
    StepList steps = tree();
    insertPlacedStep(steps, Activity(JSONObject{{"id", "n"}, {"type", "log"}}), {"g2", "c1"});
    EXPECT_EQ(placedIds(steps), (std::vector<std::string>{"a", "b", "c"}));
    const StepList children = steps[2].children("activities");
    EXPECT_EQ(placedIds(children), (std::vector<std::string>{"c1", "n", "c2"}));
    EXPECT_EQ(children[1].visualGroupId(), "g2");
}

TEST(StepPlacementLogicTest, AppendsAtTopLevelWithoutAnchorOrWhenTheAnchorIsGone) {
    for (const std::optional<std::string>& anchor :
         {std::optional<std::string>(), std::optional<std::string>("gone")}) {
        SCOPED_TRACE(anchor.value_or("none"));
        StepList steps = tree();
        insertPlacedStep(steps, Activity(JSONObject{{"id", "n"}, {"type", "log"}}), {"g1", anchor});
        EXPECT_EQ(placedIds(steps), (std::vector<std::string>{"a", "b", "c", "n"}));
        EXPECT_EQ(steps.back().visualGroupId(), "g1");
    }
}

TEST(StepPlacementLogicTest, NoGroupRemovesAGroupTheNewStepCarried) {
    StepList steps = tree();
    insertPlacedStep(steps, Activity(JSONObject{{"id", "n"}, {"type", "log"}, {"visualGroupId", "old"}}),
                     {std::nullopt, "a"});
    EXPECT_EQ(placedIds(steps), (std::vector<std::string>{"a", "n", "b", "c"}));
    EXPECT_FALSE(steps[1].raw().contains("visualGroupId"));
}

} // namespace
} // namespace vantrel
