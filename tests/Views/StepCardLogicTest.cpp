// Tests of the step card's rules: header contents, kept branches, the step commands and the layout.
#include "Views/Editor/StepCardLogic.h"

#include "App/ActivityCatalog.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::stepFromJSON;

TEST(StepCardLogicTest, TitleAndSummaryFollowTheNameTheSummaryAndLite) {
    struct Case {
        std::string name;
        std::string json;
        VantrelMode mode;
        std::string title;
        std::optional<std::string> summary;
    };
    const Case cases[] = {
        {"NamedWait", R"({"id":"s","type":"delay","name":"Pause","properties":{"duration":2000}})",
         VantrelMode::pro, "Pause", "2000ms"},
        {"EmptyNameShowsType", R"({"id":"s","type":"delay","name":"","properties":{"duration":2000}})",
         VantrelMode::pro, "delay", "2000ms"},
        {"EmptySummaryShowsNoLine", R"({"id":"s","type":"click","name":"Click","properties":{}})",
         VantrelMode::pro, "Click", std::nullopt},
        {"LiteLoopIsReduced", R"({"id":"s","type":"loop","name":"Repeat","properties":{"times":3}})",
         VantrelMode::lite, "Advanced steps", std::nullopt},
        {"LiteWaitIsPlain", R"({"id":"s","type":"delay","name":"Pause","properties":{"duration":2000}})",
         VantrelMode::lite, "Pause", "2000ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Activity step = stepFromJSON(c.json);
        const bool reduced = isLiteAdvanced(c.mode, step.type());
        EXPECT_EQ(cardTitle(step, reduced), c.title);
        EXPECT_EQ(cardSummary(step, reduced), c.summary);
    }
}

TEST(StepCardLogicTest, LiteReducesEveryTypeButTheSixItEdits) {
    for (std::string_view type : {"click", "type", "hotkey", "delay", "scroll", "open_application"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(isLiteAdvanced(VantrelMode::lite, type));
    }
    EXPECT_TRUE(isLiteAdvanced(VantrelMode::lite, "loop"));
    EXPECT_TRUE(isLiteAdvanced(VantrelMode::lite, "Click"));
    EXPECT_FALSE(isLiteAdvanced(VantrelMode::pro, "loop"));
    EXPECT_FALSE(isLiteAdvanced(VantrelMode::home, "loop"));
}

TEST(StepCardLogicTest, BreakpointReadsPropertiesFirstThenTheTopLevel) {
    struct Case {
        std::string name;
        std::string json;
        bool on;
    };
    const Case cases[] = {
        {"Absent", R"({"id":"s","type":"log"})", false},
        {"PropertyTrue", R"({"id":"s","type":"log","properties":{"breakpoint":true}})", true},
        {"PropertyFalseShadowsTopLevel",
         R"({"id":"s","type":"log","breakpoint":true,"properties":{"breakpoint":false}})", false},
        {"TopLevelText", R"({"id":"s","type":"log","breakpoint":"yes"})", true},
        {"Unreadable", R"({"id":"s","type":"log","properties":{"breakpoint":[1]}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBreakpointOn(stepFromJSON(c.json)), c.on);
    }
}

TEST(StepCardLogicTest, FirstFindingOfTheStepOnly) {
    const std::vector<RunIssue> issues = {
        {"other", "Other step", true}, {"s", "First", false}, {"s", "Second", true}};
    ASSERT_NE(firstFinding(issues, "s"), nullptr);
    EXPECT_EQ(firstFinding(issues, "s")->message, "First");
    EXPECT_EQ(firstFinding(issues, "none"), nullptr);
}

TEST(StepCardLogicTest, RunStateShowsOnlyOnTheRunningProject) {
    const std::map<std::string, StepRunState> states = {{"s", StepRunState::failed("Boom")},
                                                        {"t", StepRunState::running()}};
    EXPECT_EQ(cardRunState("task", "task", states, "s"), StepRunState::failed("Boom"));
    EXPECT_EQ(cardRunState("task", "other", states, "s"), std::nullopt);
    EXPECT_EQ(cardRunState(std::nullopt, "task", states, "s"), std::nullopt);
    EXPECT_EQ(cardRunState("task", "task", states, "u"), std::nullopt);

    EXPECT_EQ(runStateIcon(std::nullopt), RunStateIcon::none);
    EXPECT_EQ(runStateIcon(StepRunState::running()), RunStateIcon::spinner);
    EXPECT_EQ(runStateIcon(StepRunState::done()), RunStateIcon::done);
    EXPECT_EQ(runStateIcon(StepRunState::skipped()), RunStateIcon::skipped);
    EXPECT_EQ(runStateIcon(StepRunState::failed("x")), RunStateIcon::failed);
}

TEST(StepCardLogicTest, GlyphHelpJoinsThePartsTheEntryHas) {
    CatalogEntry entry;
    entry.type = "log";
    EXPECT_EQ(glyphHelpText(nullptr, "mystery"), "mystery");
    EXPECT_EQ(glyphHelpText(&entry, "log"), "");
    entry.helpOutput = "Nothing";
    EXPECT_EQ(glyphHelpText(&entry, "log"), "Output: Nothing");
    entry.description = "Writes a line.";
    entry.helpInput = "A message";
    EXPECT_EQ(glyphHelpText(&entry, "log"), "Writes a line.\nInput: A message\nOutput: Nothing");
}

std::vector<std::string> keys(const std::vector<StepBranch>& branches) {
    std::vector<std::string> result;
    for (const StepBranch& branch : branches)
        result.emplace_back(branch.key);
    return result;
}

TEST(StepCardLogicTest, KeepsBranchesWithStepsAndEmptyOnesOnlyWhereTheyHelp) {
    struct Case {
        std::string name;
        std::string json;
        VantrelMode mode;
        bool expanded;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"EmptyIfShowsBoth",
         R"({"id":"s","type":"if"})",
         VantrelMode::pro,
         false,
         {"thenBranch", "elseBranch"}},
        {"EmptyLoop", R"({"id":"s","type":"loop"})", VantrelMode::pro, false, {"children"}},
        {"EmptyBrowserCollapsed", R"({"id":"s","type":"open_browser"})", VantrelMode::pro, false, {}},
        {"EmptyBrowserExpanded", R"({"id":"s","type":"open_browser"})", VantrelMode::pro, true, {"children"}},
        {"LiteHidesEmpty", R"({"id":"s","type":"if"})", VantrelMode::lite, true, {}},
        {"LiteKeepsFilled",
         R"({"id":"s","type":"if","thenBranch":[{"id":"c","type":"log"}]})",
         VantrelMode::lite,
         false,
         {"thenBranch"}},
        {"NoBranchesForPlainSteps", R"({"id":"s","type":"log"})", VantrelMode::pro, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keys(keptBranches(stepFromJSON(c.json), c.mode, c.expanded)), c.kept);
    }
}

std::vector<std::string> labels(const std::vector<StepCommandItem>& items) {
    std::vector<std::string> result;
    for (const StepCommandItem& item : items)
        result.push_back(item.label);
    return result;
}

TEST(StepCommandsTest, LabelsFollowTheStepAndTheSelection) {
    const Activity plain = stepFromJSON(R"({"id":"A","type":"log"})");
    const Activity marked =
        stepFromJSON(R"({"id":"A","type":"log","isDisabled":true,"properties":{"breakpoint":true}})");
    const std::vector<std::string> single = {"Show target", "Add breakpoint", "Group selected (Ctrl+G)",
                                             "Duplicate",   "Move up",        "Move down",
                                             "Disable",     "Delete"};
    EXPECT_EQ(labels(stepCommandItems(plain, {})), single);
    EXPECT_EQ(labels(stepCommandItems(plain, {"A"})), single);
    EXPECT_EQ(labels(stepCommandItems(plain, {"B", "C"})), single);
    EXPECT_EQ(labels(stepCommandItems(plain, {"A", "B"})).back(), "Delete selected (2)");
    const std::vector<std::string> markedLabels = labels(stepCommandItems(marked, {"A", "B", "C"}));
    EXPECT_EQ(markedLabels[1], "Remove breakpoint");
    EXPECT_EQ(markedLabels[6], "Enable");
    EXPECT_EQ(markedLabels[7], "Delete selected (3)");

    const std::vector<StepCommandItem> items = stepCommandItems(plain, {});
    EXPECT_TRUE(items[2].dividerBefore);
    EXPECT_TRUE(items[7].dividerBefore);
    EXPECT_TRUE(items[7].destructive);
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.dividerBefore; }), 2);
}

TEST(StepCommandsTest, EffectsFollowTheSelectionAndBusy) {
    using Call = StepCommandEffect::Call;
    const auto call = [](Call what, bool selectFirst = false, bool enable = false) {
        StepCommandEffect effect;
        effect.call = what;
        effect.selectFirst = selectFirst;
        effect.enable = enable;
        return effect;
    };
    const auto edit = [](std::optional<StepEdit> change, bool clearFocus = false) {
        StepCommandEffect effect;
        effect.edit = change;
        effect.clearFocus = clearFocus;
        return effect;
    };
    const Activity step = stepFromJSON(R"({"id":"A","type":"log","properties":{"breakpoint":true}})");
    struct Case {
        std::string name;
        StepCommand command;
        std::set<std::string> selected;
        bool busy;
        StepCommandEffect expected;
    };
    const Case cases[] = {
        {"ShowTarget", StepCommand::showTarget, {}, true, call(Call::showTarget)},
        {"BreakpointOff", StepCommand::toggleBreakpoint, {}, false, edit(StepEdit::clearBreakpoint)},
        {"BreakpointBusy", StepCommand::toggleBreakpoint, {}, true, StepCommandEffect{}},
        {"GroupSelectsFirst", StepCommand::groupSelected, {"B"}, false, call(Call::groupSelection, true)},
        {"GroupSelected", StepCommand::groupSelected, {"A", "B"}, true, call(Call::groupSelection, false)},
        {"Duplicate", StepCommand::duplicate, {}, false, edit(StepEdit::duplicate)},
        {"MoveUpBusy", StepCommand::moveUp, {}, true, StepCommandEffect{}},
        {"MoveDown", StepCommand::moveDown, {"A"}, false, edit(StepEdit::moveDown)},
        {"DisableOne", StepCommand::toggleEnabled, {"A"}, false, edit(StepEdit::disable)},
        {"DisableSelection",
         StepCommand::toggleEnabled,
         {"A", "B"},
         true,
         call(Call::setSelectionEnabled, false, false)},
        {"DisableOtherSelection", StepCommand::toggleEnabled, {"B", "C"}, false, edit(StepEdit::disable)},
        {"DeleteOne", StepCommand::remove, {"A"}, false, edit(StepEdit::remove, true)},
        {"DeleteBusyStillUnfocuses", StepCommand::remove, {}, true, edit(std::nullopt, true)},
        {"DeleteSelection", StepCommand::remove, {"A", "B"}, false, call(Call::deleteSelection)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stepCommandEffect(c.command, step, c.selected, c.busy), c.expected);
    }
}

std::vector<std::string> ids(const std::vector<Activity>& steps) {
    std::vector<std::string> result;
    for (const Activity& step : steps)
        result.push_back(step.id());
    return result;
}

TEST(StepCommandsTest, EditsFindTheStepAnywhereInTheTree) {
    const Workflow original = testsupport::workflowFromJSON(
        R"([{"id":"A","type":"log"},{"id":"LOOP","type":"loop","activities":[{"id":"B","type":"log"},{"id":"C","type":"log"}]}])");

    Workflow w = original;
    applyStepEdit(w.activities, "C", StepEdit::setBreakpoint);
    EXPECT_TRUE(isBreakpointOn(*findStep(w.activities, "C")));
    applyStepEdit(w.activities, "C", StepEdit::clearBreakpoint);
    const auto properties = findStep(w.activities, "C")->properties();
    const JSONValue* kept = properties.find("breakpoint");
    ASSERT_NE(kept, nullptr) << "the key stays, with false";
    EXPECT_EQ(*kept, JSONValue(false));

    w = original;
    applyStepEdit(w.activities, "B", StepEdit::moveUp);
    EXPECT_EQ(w, original) << "the first step of a list does not move";
    applyStepEdit(w.activities, "B", StepEdit::moveDown);
    EXPECT_EQ(ids(findStep(w.activities, "LOOP")->children("activities")),
              (std::vector<std::string>{"C", "B"}));

    w = original;
    applyStepEdit(w.activities, "B", StepEdit::duplicate);
    const std::vector<Activity> body = findStep(w.activities, "LOOP")->children("activities");
    ASSERT_EQ(body.size(), 3U);
    EXPECT_NE(body[1].id(), "B");
    EXPECT_EQ(body[1].type(), "log");

    w = original;
    applyStepEdit(w.activities, "C", StepEdit::disable);
    EXPECT_FALSE(findStep(w.activities, "C")->enabled());
    applyStepEdit(w.activities, "C", StepEdit::enable);
    EXPECT_TRUE(findStep(w.activities, "C")->enabled());

    w = original;
    applyStepEdit(w.activities, "LOOP", StepEdit::remove);
    EXPECT_EQ(ids(w.activities), (std::vector<std::string>{"A"}));
}

TEST(StepCardLayoutTest, PartsKeepTheirPaddingAndTheTitleTakesTheRest) {
    StepCardHeader header;
    header.width = 400;
    header.titleHeight = 15;
    header.secondHeight = 15;
    const StepCardLayout bare = layoutStepCard(header);
    EXPECT_EQ(bare.handle.left(), 8);
    EXPECT_EQ(bare.expand.left(), 28);
    EXPECT_EQ(bare.expand.size(), QSizeF(18, 24));
    EXPECT_TRUE(bare.dot.isEmpty());
    EXPECT_EQ(bare.glyph.left(), 50);
    EXPECT_EQ(bare.title.left(), 82);
    EXPECT_EQ(bare.more.right(), 392);
    EXPECT_EQ(bare.title.right(), 392 - 24 - 8 - 8);
    EXPECT_EQ(bare.secondLine.top(), bare.title.bottom() + 1);
    EXPECT_EQ(bare.headerBottom, 8 + 31);

    header.breakpoint = true;
    header.badgeTextWidth = 40;
    header.badgeTextHeight = 11;
    header.finding = true;
    header.runState = true;
    const StepCardLayout full = layoutStepCard(header);
    EXPECT_EQ(full.dot.left(), 50);
    EXPECT_EQ(full.glyph.left(), 64);
    EXPECT_EQ(full.runState.right(), 392 - 24 - 8);
    EXPECT_EQ(full.finding.right(), full.runState.left() - 6);
    EXPECT_EQ(full.badge.right(), full.finding.left() - 6);
    EXPECT_EQ(full.badge.width(), 50);
    EXPECT_EQ(full.title.right(), full.badge.left() - 8);
    for (const QRectF& part : {full.handle, full.expand, full.dot, full.glyph, full.badge, full.more})
        EXPECT_DOUBLE_EQ(part.center().y(), 8 + 31.0 / 2);

    header.width = 100;
    EXPECT_EQ(layoutStepCard(header).title.width(), 0) << "a narrow card gives the title no room, never less";
}

} // namespace
} // namespace vantrel
