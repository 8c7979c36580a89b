// Tests of the application model's state: creation, settings, permissions, the status line, screens,
// project selection and the step-selection rules of clicks with Shift and Control.
#include "App/AppModel.h"

#include "AppModelFixture.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::stepJSON;
using apptest::stepsJSON;
using apptest::workflowJSON;

class AppModelTest : public apptest::AppModelFixture {
protected:
    // Two projects: "Older" and "Newer", each with top-level steps A to D and a loop L holding X and Y.
    void SetUp() override {
        const std::string steps =
            stepsJSON({"A", "B", "C", "D"}) + "," + stepJSON("L", stepsJSON({"X", "Y"}));
        writeProject("Older", workflowJSON("Older", steps), 1'000);
        writeProject("Newer", workflowJSON("Newer", steps), 2'000);
    }
};

TEST_F(AppModelTest, CreationSelectsTheNewestProjectAndOnlyChecksPermissions) {
    desktop.accessibility = true;
    AppModel& m = makeModel();
    EXPECT_EQ(m.selection(), idOf("Newer"));
    ASSERT_NE(m.selectedTask(), nullptr);
    EXPECT_EQ(m.selectedTask()->workflow.name(), "Newer");
    EXPECT_EQ(m.mode(), VantrelMode::home);
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_FALSE(m.inputMonitoringGranted());
    EXPECT_FALSE(m.permissionsReady());
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"accessibilityGranted", "inputMonitoringGranted"}));
    EXPECT_FALSE(m.lastUndoPush());
    EXPECT_EQ(m.executionStatus(), "Execution: Idle");
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(AppModelTest, AnEmptyStoreSelectsNothing) {
    std::filesystem::remove_all(tasksFolder);
    AppModel& m = makeModel();
    EXPECT_EQ(m.selection(), std::nullopt);
    EXPECT_EQ(m.selectedTask(), nullptr);
}

TEST_F(AppModelTest, BecomingActiveReadsThePermissionsAgain) {
    AppModel& m = makeModel();
    apptest::SignalCount changed(&m, &AppModel::permissionsChanged);
    desktop.accessibility = true;
    desktop.inputMonitoring = true;
    ui.becomeActive();
    EXPECT_TRUE(m.permissionsReady());
    EXPECT_EQ(changed.count(), 1);

    desktop.inputMonitoring = false;
    m.refreshPermissions();
    EXPECT_TRUE(m.accessibilityGranted());
    EXPECT_FALSE(m.inputMonitoringGranted());

    model.reset();
    ui.becomeActive(); // the model is gone: nothing reads the permissions for it
    EXPECT_EQ(desktop.calls.size(), 6u);
}

TEST_F(AppModelTest, StatusLine) {
    struct Case {
        const char* name;
        bool recording;
        int count;
        bool running;
        std::optional<RunOutcome> outcome;
        std::string expected;
    };
    const Case cases[] = {
        {"RecordingOne",
         true,
         1,
         false,
         {},
         "Recording \u00B7 1 step \u00B7 Press Stop recording when you are done"},
        {"RecordingNone",
         true,
         0,
         false,
         {},
         "Recording \u00B7 0 steps \u00B7 Press Stop recording when you are done"},
        {"RecordingTwo",
         true,
         2,
         true,
         {},
         "Recording \u00B7 2 steps \u00B7 Press Stop recording when you are done"},
        {"Running", false, 0, true, RunOutcome::completed(), "Execution: Running \u00B7 Click OK"},
        {"Idle", false, 0, false, {}, "Execution: Idle"},
        {"Completed", false, 0, false, RunOutcome::completed(), "Execution: Completed"},
        {"Stopped", false, 0, false, RunOutcome::stopped(), "Execution: Stopped"},
        {"Failed", false, 0, false, RunOutcome::failed("s1", "Click OK", "No element found"),
         "Execution: Failed at \u201CClick OK\u201D \u00B7 No element found"},
    };
    AppModel& m = makeModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.setRecording(c.recording, c.count);
        m.setRunState(c.running, std::nullopt, "Click OK", c.outcome);
        EXPECT_EQ(m.executionStatus(), c.expected);
        EXPECT_EQ(m.busy(), c.recording || c.running);
    }
}

TEST_F(AppModelTest, EditorToOpen) {
    struct Case {
        const char* name;
        std::optional<std::string> defaultEditor;
        std::optional<std::string> editorView;
        VantrelMode expected;
    };
    const Case cases[] = {
        {"Unset", {}, {}, VantrelMode::lite},
        {"Pro", "pro", "lite", VantrelMode::pro},
        {"LastWithoutView", "last", {}, VantrelMode::lite},
        {"LastPro", "last", "pro", VantrelMode::pro},
        {"LastLite", "last", "lite", VantrelMode::lite},
        {"Unknown", "advanced", "pro", VantrelMode::lite},
    };
    AppModel& m = makeModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = home.settingsStore();
        store->clear();
        if (c.defaultEditor) store->setValue("defaultEditor", QString::fromStdString(*c.defaultEditor));
        if (c.editorView) store->setValue("editorView", QString::fromStdString(*c.editorView));
        store->sync();
        EXPECT_EQ(m.editingMode(), c.expected);
    }
}

TEST_F(AppModelTest, SetModeWritesTheWorkspaceAndIsRefusedWhileBusy) {
    AppModel& m = makeModel();
    apptest::SignalCount changed(&m, &AppModel::modeChanged);
    m.setMode(VantrelMode::pro);
    EXPECT_EQ(m.mode(), VantrelMode::pro);
    EXPECT_EQ(settings.editorView(), "pro");
    m.setMode(VantrelMode::home);
    EXPECT_EQ(m.mode(), VantrelMode::home);
    EXPECT_EQ(settings.editorView(), "pro");
    EXPECT_EQ(changed.count(), 2);

    m.setRecording(true, 0);
    m.setMode(VantrelMode::lite);
    EXPECT_EQ(m.mode(), VantrelMode::home);
    EXPECT_EQ(settings.editorView(), "pro");
    m.setRecording(false, 0);
    m.setRunState(true, std::nullopt, "", std::nullopt);
    m.open(idOf("Older"));
    EXPECT_EQ(m.selection(), idOf("Newer"));
}

TEST_F(AppModelTest, OpenSelectsAndShowsTheEditorWithoutWritingTheWorkspace) {
    settings.setDefaultEditor("pro");
    AppModel& m = makeModel();
    m.open(idOf("Older"));
    EXPECT_EQ(m.selection(), idOf("Older"));
    EXPECT_EQ(m.mode(), VantrelMode::pro);
    EXPECT_EQ(settings.editorView(), "lite"); // the default: nothing was written
    EXPECT_FALSE(home.settingsStore()->contains("editorView"));
}

TEST_F(AppModelTest, SelectingTheSelectedProjectKeepsStepsAndGroups) {
    AppModel& m = makeModel();
    const std::string newer = idOf("Newer");
    m.selectStep("B", newer, Qt::NoModifier);
    m.enterGroup("g1");
    apptest::SignalCount selection(&m, &AppModel::selectionChanged);
    m.select(newer);
    EXPECT_EQ(m.focusedGroupID(), "g1");
    EXPECT_EQ(m.selectedStepID(), std::nullopt); // entering the group cleared it
    m.selectStep("B", newer, Qt::NoModifier);
    m.select(newer);
    EXPECT_EQ(m.selectedStepIDs(), std::set<std::string>{"B"});
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(AppModelTest, SelectingAnotherProjectClearsTheLastRunOnlyWhenIdle) {
    AppModel& m = makeModel();
    const std::string newer = idOf("Newer");
    const std::string older = idOf("Older");
    const auto fillRun = [&](bool running) {
        m.setRunState(running, newer, "", RunOutcome::failed("B", "B", "broke"));
        m.setStepState("B", StepRunState::failed("broke"));
        m.appendLog({"l1", clock.now(), "Started", LogLevel::info});
    };

    fillRun(true);
    m.selectStep("B", newer, Qt::NoModifier);
    m.enterGroup("g1");
    m.select(older);
    EXPECT_EQ(m.selection(), older);
    EXPECT_EQ(m.selectedStepIDs(), std::set<std::string>{});
    EXPECT_EQ(m.focusedGroupID(), std::nullopt);
    EXPECT_TRUE(m.groupStack().empty());
    EXPECT_EQ(m.runningTaskID(), newer); // a run keeps its log and states
    EXPECT_EQ(m.log().size(), 1u);
    EXPECT_EQ(m.stepStates().size(), 1u);

    fillRun(false);
    m.select(newer);
    EXPECT_EQ(m.runningTaskID(), std::nullopt);
    EXPECT_TRUE(m.log().empty());
    EXPECT_TRUE(m.stepStates().empty());
    EXPECT_EQ(m.lastOutcome(), std::nullopt);
    EXPECT_EQ(m.executionStatus(), "Execution: Idle");
}

TEST_F(AppModelTest, SettingTheFocusedStep) {
    AppModel& m = makeModel();
    apptest::SignalCount changed(&m, &AppModel::stepSelectionChanged);
    m.setSelectedStepID("C"); // outside the selection: alone and the anchor
    EXPECT_EQ(m.selectedStepIDs(), std::set<std::string>{"C"});
    EXPECT_EQ(m.selectionAnchor(), "C");

    m.selectStep("D", idOf("Newer"), Qt::ControlModifier);
    m.setSelectedStepID("C"); // inside the selection: only the focus moves
    EXPECT_EQ(m.selectedStepIDs(), (std::set<std::string>{"C", "D"}));
    EXPECT_EQ(m.selectionAnchor(), "D");
    EXPECT_EQ(m.selectedStepID(), "C");

    m.setSelectedStepID(std::nullopt); // none empties the selection and keeps the anchor
    EXPECT_TRUE(m.selectedStepIDs().empty());
    EXPECT_EQ(m.selectionAnchor(), "D");
    EXPECT_EQ(changed.count(), 4);
}

struct Click {
    std::string id;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct SelectionCase {
    std::string name;
    std::vector<Click> clicks;
    std::set<std::string> selected;
    std::optional<std::string> focused;
    std::optional<std::string> anchor;
};

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kControl = Qt::ControlModifier;
const Qt::KeyboardModifiers kBoth = Qt::ShiftModifier | Qt::ControlModifier;

const SelectionCase kSelectionCases[] = {
    {"PlainClick", {{"B"}}, {"B"}, "B", "B"},
    {"ShiftExtendsFromTheAnchor", {{"B"}, {"D", kShift}}, {"B", "C", "D"}, "D", "B"},
    {"ShiftAgainExtendsFromTheSameAnchor", {{"B"}, {"D", kShift}, {"A", kShift}}, {"A", "B"}, "A", "B"},
    {"ShiftWithoutAnchorIsAPlainClick", {{"D", kShift}}, {"D"}, "D", "D"},
    {"ShiftFromAnotherListIsAPlainClick", {{"X"}, {"B", kShift}}, {"B"}, "B", "B"},
    {"ShiftControlFromAnotherListIsAControlClick", {{"X"}, {"B", kBoth}}, {"B"}, "B", "B"},
    {"ShiftControlAddsTheSelectedSiblings",
     {{"A"}, {"C", kControl}, {"D", kBoth}},
     {"A", "C", "D"},
     "D",
     "C"},
    {"ControlAdds", {{"A"}, {"C", kControl}}, {"A", "C"}, "C", "C"},
    {"ControlRemoves", {{"A"}, {"C", kControl}, {"A", kControl}}, {"C"}, "C", "A"},
    {"ControlOnTheOnlySelectedStepEmpties", {{"B"}, {"B", kControl}}, {}, std::nullopt, "B"},
    {"ControlRemovingTheFocusFocusesTheFirstInSiblingOrder",
     {{"D"}, {"C", kControl}, {"A", kControl}, {"C", kControl}},
     {"A", "D"},
     "A",
     "C"},
    {"ControlInAChildListDropsOtherLists", {{"A"}, {"B", kShift}, {"X", kControl}}, {"X"}, "X", "X"},
    {"ShiftInsideAChildList", {{"X"}, {"Y", kShift}}, {"X", "Y"}, "Y", "X"},
    {"OtherModifiersAreIgnored", {{"A"}, {"C", Qt::AltModifier | Qt::MetaModifier}}, {"C"}, "C", "C"},
    {"AnUnknownStepHasNoSiblings", {{"A"}, {"Q", kControl}}, {"Q"}, "Q", "Q"},
};

class SelectStepTest : public AppModelTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectStepTest, Clicks) {
    const SelectionCase& c = GetParam();
    AppModel& m = makeModel();
    const std::string newer = idOf("Newer");
    for (const Click& click : c.clicks)
        m.selectStep(click.id, newer, click.modifiers);
    EXPECT_EQ(m.selectedStepIDs(), c.selected);
    EXPECT_EQ(m.selectedStepID(), c.focused);
    EXPECT_EQ(m.selectionAnchor(), c.anchor);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectStepTest, testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
