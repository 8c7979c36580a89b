// Tests of the step list's rules: top groups, runs, the drop rule and the indicator claims.
#include "Views/Editor/StepListLogic.h"

#include "TestSupport/StepText.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::stepIds;

// A workflow from the JSON array texts of its steps and its visual groups.
Workflow flow(std::string_view steps, std::string_view groups = "[]") {
    return Workflow::decode(R"({"name":"Flow","activities":)" + std::string(steps) + R"(,"visualGroups":)" +
                            std::string(groups) + "}");
}

// G1 is a root, G2 its child, G3 a child of G2; L1 and L2 point at each other; O names a missing parent.
constexpr std::string_view kGroups = R"([
  {"id":"G1","name":"One","color":"#A855F7"},
  {"id":"G2","name":"Two","color":"#8B5CF6","parentId":"G1"},
  {"id":"G3","name":"Three","color":"#8B5CF6","parentId":"G2"},
  {"id":"L1","name":"Loop 1","color":"#8B5CF6","parentId":"L2"},
  {"id":"L2","name":"Loop 2","color":"#8B5CF6","parentId":"L1"},
  {"id":"O","name":"Orphan","color":"#8B5CF6","parentId":"nowhere"}])";

std::string stepJSON(std::string_view id, std::optional<std::string_view> group = std::nullopt) {
    std::string text = R"({"id":")" + std::string(id) + R"(","type":"log","name":")" + std::string(id) + '"';
    if (group) text += R"(,"visualGroupId":")" + std::string(*group) + '"';
    return text + "}";
}

struct TopGroupCase {
    std::string name;
    std::optional<std::string> stepGroup;
    std::optional<std::string> level;
    std::optional<std::string> expected;
};

class TopGroupTest : public testing::TestWithParam<TopGroupCase> {};

TEST_P(TopGroupTest, ClimbsToTheGroupDrawnAtTheLevel) {
    const TopGroupCase& c = GetParam();
    const Workflow workflow = flow("[" + stepJSON("S", c.stepGroup) + "]", kGroups);
    EXPECT_EQ(topGroup(GroupIndex(workflow), workflow.activities.front(), c.level), c.expected);
}

const TopGroupCase kTopGroupCases[] = {
    {"Ungrouped", std::nullopt, std::nullopt, std::nullopt},
    {"RootAtTop", "G1", std::nullopt, "G1"},
    {"GrandchildClimbsToRootAtTop", "G3", std::nullopt, "G1"},
    {"MemberOfTheLevelIsPlain", "G1", "G1", std::nullopt},
    {"ChildGroupInsideItsParent", "G3", "G1", "G2"},
    {"DirectChildInsideParent", "G2", "G1", "G2"},
    {"ChainMissingTheLevelGivesItsRoot", "G2", "L1", "G1"},
    {"CycleIsPlain", "L1", std::nullopt, std::nullopt},
    {"MissingParentIsPlain", "O", std::nullopt, std::nullopt},
    {"MissingGroupIsPlain", "nothing", std::nullopt, std::nullopt},
    {"IdsCompareExactly", "g1", std::nullopt, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, TopGroupTest, testing::ValuesIn(kTopGroupCases),
                         [](const auto& info) { return info.param.name; });

// Runs written as "group:ids[:continued]" so a table row reads like the list it describes.
std::vector<std::string> describe(const std::vector<StepRun>& runs, const std::vector<Activity>& steps) {
    std::vector<std::string> text;
    for (const StepRun& run : runs) {
        std::string line = run.group.value_or("-") + ":";
        for (std::size_t i = run.first; i < run.first + run.count; ++i)
            line += steps[i].id();
        if (run.continued) line += ":continued";
        EXPECT_EQ(run.id, steps[run.first].id());
        text.push_back(line);
    }
    return text;
}

struct RunsCase {
    std::string name;
    std::vector<std::pair<std::string, std::optional<std::string>>> steps;
    std::optional<std::string> level;
    std::vector<std::string> expected;
};

class StepRunsTest : public testing::TestWithParam<RunsCase> {};

TEST_P(StepRunsTest, GathersConsecutiveStepsOfOneTopGroup) {
    const RunsCase& c = GetParam();
    std::string steps = "[";
    for (const auto& [id, group] : c.steps)
        steps += (steps.size() > 1 ? "," : "") + stepJSON(id, group);
    const Workflow workflow = flow(steps + "]", kGroups);
    EXPECT_EQ(describe(stepRuns(GroupIndex(workflow), workflow.activities, c.level), workflow.activities),
              c.expected);
}

const RunsCase kRunsCases[] = {
    {"Empty", {}, std::nullopt, {}},
    {"GroupSplitByPlainStepContinues",
     {{"A", "G1"}, {"B", std::nullopt}, {"C", "G1"}},
     std::nullopt,
     {"G1:A", "-:B", "G1:C:continued"}},
    {"PlainStepsFormOneRun", {{"A", {}}, {"B", {}}, {"C", {}}}, std::nullopt, {"-:ABC"}},
    {"ChildGroupStepsJoinTheirRootAtTop", {{"A", "G1"}, {"B", "G2"}, {"C", "G3"}}, std::nullopt, {"G1:ABC"}},
    {"InsideTheRootChildGroupNestsAndMembersArePlain",
     {{"A", "G1"}, {"B", "G2"}, {"C", "G3"}, {"D", "G1"}},
     "G1",
     {"-:A", "G2:BC", "-:D"}},
    {"BrokenChainsArePlainAndJoinPlainNeighbours",
     {{"A", {}}, {"B", "L1"}, {"C", "O"}, {"D", "G1"}},
     std::nullopt,
     {"-:ABC", "G1:D"}},
    {"PlainRunsAreNeverContinued", {{"A", {}}, {"B", "G1"}, {"C", {}}}, std::nullopt, {"-:A", "G1:B", "-:C"}},
    {"EveryLaterRunOfAGroupContinues",
     {{"A", "G1"}, {"B", {}}, {"C", "G1"}, {"D", {}}, {"E", "G2"}},
     std::nullopt,
     {"G1:A", "-:B", "G1:C:continued", "-:D", "G1:E:continued"}},
};
INSTANTIATE_TEST_SUITE_P(Table, StepRunsTest, testing::ValuesIn(kRunsCases),
                         [](const auto& info) { return info.param.name; });

// A top level with a loop whose body holds L1 and L2, and groups G (A, C) and H (D).
constexpr std::string_view kDropSteps = R"([
  {"id":"A","type":"log","name":"A","visualGroupId":"G"},
  {"id":"B","type":"log","name":"B"},
  {"id":"LOOP","type":"loop","name":"Loop","visualGroupId":"G","activities":[
     {"id":"L1","type":"log","name":"L1"},
     {"id":"L2","type":"loop","name":"L2","activities":[{"id":"DEEP","type":"log","name":"Deep","visualGroupId":"G"}]}]},
  {"id":"C","type":"log","name":"C","visualGroupId":"G"},
  {"id":"D","type":"log","name":"D","visualGroupId":"H"}])";
constexpr std::string_view kDropGroups =
    R"([{"id":"G","name":"G","color":"#A855F7"},{"id":"H","name":"H","color":"#A855F7"}])";

struct RefusalCase {
    std::string name;
    std::vector<std::string> items;
    std::string target;
    bool busy;
};

TEST(StepDropTest, RefusesDropsOnItselfIntoItsOwnBranchesAndWhileBusy) {
    const Workflow workflow = flow(kDropSteps, kDropGroups);
    const RefusalCase refused[] = {
        {"NoItems", {}, "A", false},
        {"OnItself", {"B"}, "B", false},
        {"Busy", {"B"}, "A", true},
        {"IntoItsOwnBranch", {"LOOP"}, "L1", false},
        {"IntoItsOwnNestedBranch", {"LOOP"}, "DEEP", false},
    };
    for (const RefusalCase& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(acceptsStepDrop(workflow, c.items, c.target, c.busy));
    }
    const RefusalCase accepted[] = {
        {"PlainMove", {"B"}, "A", false},
        {"OnlyTheFirstItemCounts", {"B", "A"}, "A", false},
        {"ContainerBeforeAnother", {"L2"}, "L1", false},
        {"UnknownText", {"no such step"}, "A", false},
    };
    for (const RefusalCase& c : accepted) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(acceptsStepDrop(workflow, c.items, c.target, c.busy));
    }
}

struct MoveCase {
    std::string name;
    std::string dragged;
    std::string target;
    std::vector<std::string> topLevel;
    std::vector<std::string> loopBody;
    std::optional<std::string> movedGroup;
};

class StepMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(StepMoveTest, MovesBeforeTheTargetAndTakesItsGroup) {
    const MoveCase& c = GetParam();
    Workflow workflow = flow(kDropSteps, kDropGroups);
    moveStepBefore(workflow, c.dragged, c.target);
    EXPECT_EQ(stepIds(workflow.activities), c.topLevel);
    EXPECT_EQ(stepIds(findStep(workflow.activities, "LOOP")->children("activities")), c.loopBody);
    EXPECT_EQ(findStep(workflow.activities, c.dragged)->visualGroupId(), c.movedGroup);
}

const MoveCase kMoveCases[] = {
    {"IntoAnotherGroup", "B", "D", {"A", "LOOP", "C", "B", "D"}, {"L1", "L2"}, "H"},
    {"OntoAPlainCardLeavesItsGroup", "C", "B", {"A", "C", "B", "LOOP", "D"}, {"L1", "L2"}, std::nullopt},
    {"IntoALoopBranch", "D", "L2", {"A", "B", "LOOP", "C"}, {"L1", "D", "L2"}, std::nullopt},
    {"OutOfALoopBranch", "L1", "A", {"L1", "A", "B", "LOOP", "C", "D"}, {"L2"}, "G"},
    {"ContainerKeepsItsNestedGroups", "L2", "B", {"A", "L2", "B", "LOOP", "C", "D"}, {"L1"}, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Table, StepMoveTest, testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return info.param.name; });

TEST(StepMoveTest, NestedStepsKeepTheirGroupWhenTheirContainerMoves) {
    Workflow workflow = flow(kDropSteps, kDropGroups);
    moveStepBefore(workflow, "LOOP", "D");
    EXPECT_EQ(findStep(workflow.activities, "LOOP")->visualGroupId(), "H");
    EXPECT_EQ(findStep(workflow.activities, "DEEP")->visualGroupId(), "G");
}

TEST(StepMoveTest, UnknownDraggedIdChangesNothing) {
    Workflow workflow = flow(kDropSteps, kDropGroups);
    const Workflow before = workflow;
    moveStepBefore(workflow, "no such step", "A");
    EXPECT_EQ(workflow, before);
}

TEST(StepMoveTest, MissingTargetAppendsAtTheTopLevelWithoutGroup) {
    Workflow workflow = flow(kDropSteps, kDropGroups);
    moveStepBefore(workflow, "L1", "gone");
    EXPECT_EQ(stepIds(workflow.activities), (std::vector<std::string>{"A", "B", "LOOP", "C", "D", "L1"}));
    EXPECT_EQ(workflow.activities.back().visualGroupId(), std::nullopt);
}

TEST(DropTargetTest, LeavingGivesUpOnlyTheIndicatorTheCardStillHolds) {
    struct Case {
        std::string name;
        std::optional<std::string> current;
        std::string card;
        bool entering;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"EnteringClaims", std::nullopt, "X", true, "X"},
        {"EnteringTakesFromNeighbour", "Y", "X", true, "X"},
        {"LeavingOwnClears", "X", "X", false, std::nullopt},
        {"LeavingAfterNeighbourClaimedKeepsIt", "Y", "X", false, "Y"},
        {"LeavingWithNoneStaysNone", std::nullopt, "X", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropTargetAfterHover(c.current, c.card, c.entering), c.expected);
    }
}

} // namespace
} // namespace vantrel
