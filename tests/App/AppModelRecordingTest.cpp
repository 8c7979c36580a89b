// Tests of the recording road: starting and its refusals, inserting the recorded steps at any depth,
// notices, pausing, toasts, waits, entered texts and variables, target picking, and the mends of the road.
#include "App/AppModel.h"
#include "VantrelCore/Document/StepTree.h"

#include "RoadFixture.h"
#include <QtCore/QCoreApplication>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::stepJSON;
using apptest::stepsJSON;
using apptest::workflowJSON;
using Call = testsupport::FakeUiServices::Call;
using Hide = testsupport::FakeUiServices::HideWindow;
using Show = testsupport::FakeUiServices::ShowWindow;
using namespace std::chrono_literals;

Activity recorded(std::string_view id) {
    return Activity(JSONObject{{"id", JSONValue(std::string(id))},
                               {"type", JSONValue("click")},
                               {"name", JSONValue(std::string(id))},
                               {"properties", JSONValue(JSONObject{})}});
}

class AppModelRecordingTest : public apptest::RoadFixture {
protected:
    // One project "Five": top-level steps 1 to 5, step 2 a loop holding "in".
    void SetUp() override {
        const std::string steps =
            stepsJSON({"1"}) + "," + stepJSON("2", stepJSON("in")) + "," + stepsJSON({"3", "4", "5"});
        writeProject("Five",
                     workflowJSON("Five", steps, R"("variables":[{"id":"v1","name":"city","value":"Oslo"}])"),
                     1'000);
        desktop.accessibility = true;
        desktop.inputMonitoring = true;
        desktop.frontmost = DesktopServices::Application{"org.example.editor", "Text Editor", 4242};
        makeRoadModel();
        five = idOf("Five");
    }

    // The variables member above replaces the empty one the builder writes.
    static std::string workflowJSON(std::string_view name, std::string_view steps,
                                    std::string_view variables) {
        return R"({"format":"orvo-vantrel-workflow","version":1,"name":")" + std::string(name) + R"(",)" +
               std::string(variables) + R"(,"activities":[)" + std::string(steps) + "]}";
    }

    [[nodiscard]] std::vector<std::string> topIds() const { return ids(task(five).workflow.activities); }
    /// The project as a fresh store reads it from disk.
    [[nodiscard]] Workflow onDisk() const {
        TaskStore store(tasksFolder, QStringLiteral("/nonexistent-examples"));
        for (const VantrelTask& t : store.tasks())
            if (t.workflow.name() == "Five") return t.workflow;
        throw std::runtime_error("no project on disk");
    }

    /// Lets an entry's completion run its course (activation, waits, typing) until the recorder
    /// listens again.
    bool driveEntry() {
        return processUntil([&] {
            timers.advance(std::chrono::milliseconds(50));
            return !desktop.recorderPaused;
        });
    }

    std::string five;
};

struct RefusalCase {
    std::string name;
    bool accessibility;
    bool inputMonitoring;
    bool recorderStarts;
    std::string notice;
};

const RefusalCase kRefusals[] = {
    {"NoAccessibility", false, true, true,
     "Recording needs Accessibility and Input Monitoring. Allow Orvo Vantrel in Settings, then try again."},
    {"NoInputMonitoring", true, false, true,
     "Recording needs Accessibility and Input Monitoring. Allow Orvo Vantrel in Settings, then try again."},
    {"RecorderCannotListen", true, true, false,
     "The desktop did not allow Orvo Vantrel to watch input. Check Input Monitoring in Settings."},
};

class RecordingRefusalTest : public AppModelRecordingTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RecordingRefusalTest, StartsNothing) {
    const RefusalCase& c = GetParam();
    desktop.accessibility = c.accessibility;
    desktop.inputMonitoring = c.inputMonitoring;
    desktop.recorderStarts = c.recorderStarts;
    model->startRecording(five, std::nullopt);
    EXPECT_EQ(model->notice(), c.notice);
    EXPECT_FALSE(model->isRecording());
    EXPECT_FALSE(desktop.recordingBar);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "startRecorder"),
              c.recorderStarts ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingRefusalTest, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppModelRecordingTest, StepsGoAfterTheChosenStepAndTheLastIsSelected) {
    AppModel& m = *model;
    m.recordHere(five, "2");
    ASSERT_TRUE(m.isRecording());
    EXPECT_EQ(m.mode(), VantrelMode::lite);
    EXPECT_EQ(desktop.recordingBar, (DesktopServices::RecordingBar{false, 0, std::nullopt}));
    EXPECT_EQ(ui.calls, std::vector<Call>{Hide{}});
    for (const char* id : {"r1", "r2", "r3"})
        desktop.userRecords(recorded(id));
    EXPECT_EQ(m.recordedCount(), 3);
    EXPECT_EQ(desktop.recordingBar->count, 3);
    EXPECT_EQ(m.executionStatus(), "Recording \u00B7 3 steps \u00B7 Press Stop recording when you are done");

    m.stopRecording();
    EXPECT_FALSE(m.isRecording());
    EXPECT_FALSE(desktop.recordingBar) << "the panel is hidden";
    const std::vector<std::string> expected = {"1", "2", "r1", "r2", "r3", "3", "4", "5"};
    EXPECT_EQ(topIds(), expected);
    EXPECT_EQ(ids(onDisk().activities), expected);
    EXPECT_EQ(m.selection(), five);
    EXPECT_EQ(m.selectedStepID(), "r3");
    EXPECT_EQ(m.selectedStepIDs(), std::set<std::string>{"r3"});
    EXPECT_EQ(m.notice(), "Recorded 3 steps. Review them, then Run.");
    EXPECT_EQ(ui.calls, (std::vector<Call>{Hide{}, Show{}}));
    EXPECT_EQ(m.recordingTaskID(), std::nullopt);
    EXPECT_EQ(m.undoDepth(five), 1u);
}

struct PlaceCase {
    std::string name;
    std::optional<std::string> after;
    int recordedSteps;
    std::vector<std::string> top;
    std::vector<std::string> inLoop;
    std::string notice;
};

const PlaceCase kPlaces[] = {
    {"InsideALoop",
     "in",
     2,
     {"1", "2", "3", "4", "5"},
     {"in", "r1", "r2"},
     "Recorded 2 steps. Review them, then Run."},
    {"AtTheEnd",
     std::nullopt,
     1,
     {"1", "2", "3", "4", "5", "r1"},
     {"in"},
     "Recorded 1 step. Review them, then Run."},
    {"AnchorDeletedMeanwhile",
     "4",
     2,
     {"1", "2", "3", "5", "r1", "r2"},
     {"in"},
     "Recorded 2 steps. Review them, then Run."},
};

class RecordingPlaceTest : public AppModelRecordingTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(RecordingPlaceTest, InsertsAtTheAnchorsLevel) {
    const PlaceCase& c = GetParam();
    model->startRecording(five, c.after);
    if (c.name == "AnchorDeletedMeanwhile") {
        model->update(five, [](Workflow& w) { (void)removeStep(w.activities, "4"); });
    }
    for (int i = 1; i <= c.recordedSteps; ++i)
        desktop.userRecords(recorded("r" + std::to_string(i)));
    model->stopRecording();
    EXPECT_EQ(topIds(), c.top);
    EXPECT_EQ(ids(findStep(task(five).workflow.activities, "2")->children("activities")), c.inLoop);
    EXPECT_EQ(model->notice(), c.notice);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingPlaceTest, testing::ValuesIn(kPlaces),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppModelRecordingTest, NothingRecordedLeavesTheProjectAlone) {
    const auto written = std::filesystem::last_write_time(task(five).url);
    model->toggleRecording(five);
    ASSERT_TRUE(model->isRecording());
    model->toggleRecording(five);
    EXPECT_FALSE(model->isRecording());
    EXPECT_EQ(model->notice(), "Nothing was recorded.");
    EXPECT_EQ(model->undoDepth(five), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(task(five).url), written);
}

TEST_F(AppModelRecordingTest, StepsOfADeletedProjectAreNotKeptAndSaidSo) {
    for (const bool anyStep : {true, false}) {
        SCOPED_TRACE(anyStep ? "Steps" : "NoSteps");
        const std::optional<VantrelTask> other = model->store().create(Workflow("Gone"));
        ASSERT_TRUE(other);
        model->startRecording(other->id, std::nullopt);
        if (anyStep) desktop.userRecords(recorded("r1"));
        model->store().remove(*other);
        model->stopRecording();
        EXPECT_EQ(model->notice(),
                  anyStep ? "The project was deleted during the recording; the recorded steps were "
                            "not kept."
                          : "Nothing was recorded.");
        EXPECT_EQ(ui.calls.back(), Call{Show{}}) << "the window comes back";
    }
}

TEST_F(AppModelRecordingTest, ACountIsShownOnlyForStepsOnDisk) {
    model->startRecording(five, std::nullopt);
    desktop.userRecords(recorded("r1"));
    // A folder where the project file is: the save fails.
    const std::string url = task(five).url;
    std::filesystem::remove(url);
    std::filesystem::create_directory(url);
    model->stopRecording();
    EXPECT_EQ(model->notice(), std::nullopt);
    ASSERT_TRUE(model->store().lastError());
    EXPECT_EQ(model->store().lastError()->rfind("Could not save \u201CFive\u201D: ", 0), 0u);
    EXPECT_EQ(topIds(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(AppModelRecordingTest, PausingFlipsTheRecorderAndF6StopsWhilePaused) {
    AppModel& m = *model;
    m.startRecording(five, std::nullopt);
    desktop.pressF5();
    EXPECT_TRUE(m.recordingPaused());
    EXPECT_TRUE(desktop.recorderPaused);
    EXPECT_EQ(desktop.recordingBar, (DesktopServices::RecordingBar{true, 0, "Recording paused"}));
    desktop.userRecords(recorded("ignored"));
    m.addRecordedWait(); // refused while paused
    EXPECT_EQ(m.recordedCount(), 0);
    desktop.barActions.onPause();
    EXPECT_FALSE(desktop.recorderPaused);
    EXPECT_EQ(desktop.recordingBar->toast, "Recording resumed");
    desktop.userRecords(recorded("r1"));
    desktop.pressF5();
    desktop.pressF6();
    EXPECT_FALSE(m.isRecording());
    EXPECT_EQ(m.notice(), "Recorded 1 step. Review them, then Run.");
}

TEST_F(AppModelRecordingTest, ANewerToastOutlivesTheOlderTimer) {
    AppModel& m = *model;
    m.startRecording(five, std::nullopt);
    m.toggleRecordingPause();
    timers.advance(1s);
    m.toggleRecordingPause();
    EXPECT_EQ(m.recordingToast(), "Recording resumed");
    timers.advance(1s); // the first toast's time is up
    EXPECT_EQ(m.recordingToast(), "Recording resumed");
    timers.advance(1s);
    EXPECT_EQ(m.recordingToast(), std::nullopt);
    EXPECT_EQ(desktop.recordingBar, (DesktopServices::RecordingBar{false, 0, std::nullopt}));
}

TEST_F(AppModelRecordingTest, WithTheToolbarOffTheBarShowsOnlyWithAToast) {
    settings.setShowRecordingToolbar(false);
    model->startRecording(five, std::nullopt);
    EXPECT_FALSE(desktop.recordingBar);
    EXPECT_EQ(desktop.calls.back(), "hideHeadsUp");
    model->toggleRecordingPause();
    EXPECT_EQ(desktop.recordingBar, (DesktopServices::RecordingBar{true, 0, "Recording paused"}));
    timers.advance(2s);
    EXPECT_FALSE(desktop.recordingBar);
    EXPECT_EQ(desktop.calls.back(), "hideHeadsUp");
}

TEST_F(AppModelRecordingTest, TheWaitButtonAddsAOneSecondWaitAlsoWhileTheEntryPanelIsOpen) {
    model->startRecording(five, std::nullopt);
    model->enterRecordedText(false);
    ASSERT_TRUE(desktop.entryPanelOpen());
    desktop.barActions.onWait();
    ASSERT_EQ(desktop.recording.size(), 1u);
    const Activity& wait = desktop.recording[0];
    EXPECT_EQ(wait.type(), "delay");
    EXPECT_EQ(wait.name(), "Wait 1 s");
    EXPECT_EQ(wait.properties(),
              (JSONObject{{"duration", JSONValue(1000)}, {"platform", JSONValue("macos")}}));
    EXPECT_EQ(model->recordingToast(), "Added a 1 s wait");
    // The panel refuses the pause toggle and a second entry.
    model->toggleRecordingPause();
    EXPECT_FALSE(model->recordingPaused());
    desktop.calls.clear();
    model->enterRecordedText(true);
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "openEntryPanel"), 0);
}

TEST_F(AppModelRecordingTest, AnEnteredTextIsRecordedThenTypedIntoTheApplicationInFront) {
    ElementSnapshot field;
    field.pid = 4242;
    field.appName = "Text Editor";
    field.role = "AXTextField";
    field.title = "Body";
    desktop.focused = field;
    model->startRecording(five, std::nullopt);
    desktop.barActions.onText();
    EXPECT_TRUE(desktop.recorderPaused);
    EXPECT_FALSE(model->recordingPaused());
    EXPECT_EQ(desktop.entry, (DesktopServices::EntryRequest{"Enter text", false, {"city"}}));

    desktop.answerEntry(DesktopServices::EnteredText{"hello"});
    // The step is in the recording at once, with the field as its target.
    ASSERT_EQ(desktop.recording.size(), 1u);
    EXPECT_EQ(desktop.recording[0].type(), "type");
    EXPECT_EQ(desktop.recording[0].name(), "Type \u201Chello\u201D");
    EXPECT_EQ(ElementSnapshot::from(desktop.recording[0])->title, "Body");
    EXPECT_EQ(model->recordingToast(), "Recorded the text");
    // The activation answers; then the toast's timer and the 0.4 s wait are pending.
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 2; }));
    timers.advance(399ms);
    EXPECT_EQ(desktop.threadCalls().size(), 1u) << "nothing typed before 0.4 s";
    timers.advance(1ms);
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 2; })); // typed: the 0.15 s wait is pending
    EXPECT_EQ(desktop.threadCalls(),
              (std::vector<std::string>{"activate(org.example.editor, Text Editor)", "typeText(hello)"}));
    EXPECT_TRUE(desktop.recorderPaused) << "the typing is not recorded again";
    timers.advance(149ms);
    EXPECT_TRUE(desktop.recorderPaused);
    timers.advance(1ms);
    EXPECT_FALSE(desktop.recorderPaused);
}

TEST_F(AppModelRecordingTest, AVariableEnteredTwiceKeepsTheLaterValueAndTwoSteps) {
    AppModel& m = *model;
    m.startRecording(five, std::nullopt);
    std::vector<std::string> known = {"city"};
    for (const char* value : {"Bergen", "Tromsø"}) {
        m.enterRecordedText(true);
        ASSERT_TRUE(desktop.entry);
        EXPECT_EQ(desktop.entry->title, "Variable");
        EXPECT_TRUE(desktop.entry->variableMode);
        EXPECT_EQ(desktop.entry->knownVariables, known);
        known = {"city", "town"};
        desktop.answerEntry(DesktopServices::EnteredVariable{"town", value});
        EXPECT_EQ(m.recordingToast(), "Recorded {{town}}");
        ASSERT_TRUE(driveEntry());
    }
    EXPECT_EQ(desktop.threadCalls(),
              (std::vector<std::string>{"activate(org.example.editor, Text Editor)", "typeText(Bergen)",
                                        "activate(org.example.editor, Text Editor)", "typeText(Tromsø)"}));
    m.enterRecordedText(true);
    EXPECT_EQ(desktop.entry->knownVariables, (std::vector<std::string>{"city", "town"}));
    desktop.answerEntry(std::nullopt);
    EXPECT_EQ(m.recordingVariables(), (std::vector<std::pair<std::string, std::string>>{{"town", "Tromsø"}}));
    ASSERT_EQ(desktop.recording.size(), 2u);
    for (const Activity& step : desktop.recording) {
        EXPECT_EQ(step.name(), "Type {{town}}");
        EXPECT_EQ(step.property("text")->stringValue(), "{{town}}");
    }
    m.stopRecording();
    const std::vector<WorkflowVariable> variables = onDisk().variables();
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1].name, "town");
    EXPECT_EQ(variables[1].value, JSONValue("Tromsø"));
}

TEST_F(AppModelRecordingTest, ACancelledEntryRecordsNothingAndResumesTheRecorder) {
    model->startRecording(five, std::nullopt);
    model->enterRecordedText(false);
    desktop.answerEntry(std::nullopt);
    EXPECT_FALSE(desktop.recorderPaused);
    EXPECT_TRUE(desktop.recording.empty());
    ASSERT_TRUE(processUntil([&] { return desktop.threadCalls().size() == 1; }));
    EXPECT_EQ(desktop.threadCalls(), std::vector<std::string>{"activate(org.example.editor, Text Editor)"});
}

TEST_F(AppModelRecordingTest, AnEntryCompletedAfterStopTypesNothingAndKeepsItsStep) {
    AppModel& m = *model;
    m.startRecording(five, std::nullopt);
    m.enterRecordedText(false);
    desktop.answerEntry(DesktopServices::EnteredText{"secret plan"});
    ASSERT_TRUE(processUntil([&] { return timers.pending() == 2; })); // activated; waiting 0.4 s
    m.stopRecording();
    EXPECT_EQ(m.notice(), "Recorded 1 step. Review them, then Run.");
    EXPECT_EQ(task(five).workflow.activities.back().name(), "Type \u201Csecret plan\u201D");
    // A new recording starts before the old entry's waits are over.
    m.startRecording(five, std::nullopt);
    const std::vector<std::string> before = desktop.calls;
    timers.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop.threadCalls(), std::vector<std::string>{"activate(org.example.editor, Text Editor)"})
        << "nothing typed into another application after Stop";
    EXPECT_TRUE(desktop.recording.empty()) << "no step slipped into the next recording";
    const std::vector<std::string> after(desktop.calls.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                         desktop.calls.end());
    EXPECT_EQ(std::count(after.begin(), after.end(), "setRecorderPaused(false)"), 0);
}

struct BlindCase {
    std::string name;
    std::optional<DesktopServices::Application> frontmost;
    bool activates;
    std::vector<std::string> threadCalls;
};

const BlindCase kBlindCases[] = {
    {"ThisApplicationInFront",
     DesktopServices::Application{"org.example.vantrel", "Orvo Vantrel",
                                  static_cast<std::int32_t>(QCoreApplication::applicationPid())},
     true,
     {}},
    {"NoApplicationInFront", std::nullopt, true, {}},
    {"ActivationFails",
     DesktopServices::Application{"org.example.editor", "Text Editor", 4242},
     false,
     {"activate(org.example.editor, Text Editor)"}},
};

class BlindTypingTest : public AppModelRecordingTest, public testing::WithParamInterface<BlindCase> {};

TEST_P(BlindTypingTest, RecordsTheStepButTypesNothing) {
    const BlindCase& c = GetParam();
    desktop.frontmost = c.frontmost;
    desktop.activateAnswer = c.activates;
    model->startRecording(five, std::nullopt);
    model->enterRecordedText(false);
    desktop.answerEntry(DesktopServices::EnteredText{"hello"});
    ASSERT_EQ(desktop.recording.size(), 1u);
    ASSERT_TRUE(driveEntry()) << "the recorder listens again";
    EXPECT_EQ(desktop.threadCalls(), c.threadCalls);
}

INSTANTIATE_TEST_SUITE_P(Table, BlindTypingTest, testing::ValuesIn(kBlindCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppModelRecordingTest, StartingAgainWhileRecordingKeepsTheStepsSoFar) {
    model->startRecording(five, std::nullopt);
    desktop.userRecords(recorded("r1"));
    model->startRecording(five, "1");
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "startRecorder"), 1);
    EXPECT_EQ(model->recordingAfterStepID(), std::nullopt);
    model->stopRecording();
    EXPECT_EQ(topIds().back(), "r1");
}

TEST_F(AppModelRecordingTest, PausingAndResumingDuringAnEntrysTypingKeepsTheRecorderPaused) {
    model->startRecording(five, std::nullopt);
    model->enterRecordedText(false);
    desktop.answerEntry(DesktopServices::EnteredText{"hello"});
    desktop.pressF5();
    desktop.pressF5();
    EXPECT_FALSE(model->recordingPaused());
    EXPECT_TRUE(desktop.recorderPaused) << "the typing still to come must not be recorded";
    ASSERT_TRUE(driveEntry());
    EXPECT_EQ(desktop.threadCalls().back(), "typeText(hello)");
}

TEST_F(AppModelRecordingTest, RecordingDuringARun) {
    model->setRunState(true, std::nullopt, "", std::nullopt);
    model->recordHere(five, std::nullopt);
    EXPECT_FALSE(model->isRecording()) << "recordHere checks for a run";
    model->toggleRecording(five);
    EXPECT_TRUE(model->isRecording()) << "toggleRecording has no run check of its own";
    model->stopRecording();
    model->setRunState(false, std::nullopt, "", std::nullopt);
}

TEST_F(AppModelRecordingTest, RecordingANewProjectOpensLite) {
    model->recordNewTask();
    ASSERT_TRUE(model->isRecording());
    EXPECT_EQ(model->mode(), VantrelMode::lite);
    ASSERT_TRUE(model->selectedTask());
    EXPECT_EQ(model->selectedTask()->workflow.name(), "New Workflow 2");
    EXPECT_EQ(model->recordingTaskID(), model->selection());
}

TEST_F(AppModelRecordingTest, PickingATargetWritesItOrChangesNothing) {
    AppModel& m = *model;
    ElementSnapshot button;
    button.bundleId = "org.example.finder";
    button.appName = "Finder";
    button.role = "AXButton";
    button.title = "OK";
    button.frame = Rect{100, 200, 40, 20};

    m.pickTarget(five, "3");
    EXPECT_TRUE(m.isPickingTarget());
    EXPECT_EQ(ui.calls, std::vector<Call>{Hide{}});
    desktop.pick(std::nullopt); // Esc
    EXPECT_FALSE(m.isPickingTarget());
    EXPECT_EQ(ui.calls, (std::vector<Call>{Hide{}, Show{}}));
    EXPECT_EQ(m.undoDepth(five), 0u);

    std::string clickId;
    m.update(five, [&](Workflow& w) {
        Activity click("click", "Click", JSONObject{});
        clickId = click.id();
        w.activities.push_back(std::move(click));
    });
    advance(1);
    m.pickTarget(five, clickId);
    desktop.pick(button);
    const Activity step = *findStep(task(five).workflow.activities, clickId);
    EXPECT_EQ(step.name(), "Click \u201COK\u201D button in Finder");
    EXPECT_EQ(ElementSnapshot::from(step)->title, "OK");
    EXPECT_EQ(step.property("x")->doubleValue(), 120);
    EXPECT_EQ(step.property("y")->doubleValue(), 210);
    EXPECT_EQ(*findStep(onDisk().activities, clickId), step);
    EXPECT_EQ(m.undoDepth(five), 2u);

    desktop.accessibility = false;
    m.pickTarget(five, "3");
    EXPECT_EQ(m.notice(),
              "Picking a target needs Accessibility. Allow Orvo Vantrel in Settings, then try again.");
    EXPECT_FALSE(m.isPickingTarget());
}

TEST_F(AppModelRecordingTest, APickedTargetOfADeletedProjectIsNotWritten) {
    model->pickTarget(five, "3");
    const VantrelTask removed = task(five);
    model->store().remove(removed);
    ElementSnapshot element;
    element.role = "AXButton";
    element.bundleId = "b";
    desktop.pick(element);
    EXPECT_TRUE(model->store().tasks().empty() || model->store().tasks().front().id != five);
    EXPECT_FALSE(std::filesystem::exists(removed.url));
}

TEST_F(AppModelRecordingTest, CallbacksAfterTheModelIsGoneDoNothing) {
    model->startRecording(five, std::nullopt);
    model->enterRecordedText(false);
    const auto bar = desktop.barActions;
    const auto recorder = desktop.recorder;
    model->toggleRecordingPause();
    model.reset();
    recorder.onChange(3);
    recorder.onPauseKey();
    recorder.onStopKey();
    bar.onPause();
    bar.onText();
    bar.onWait();
    bar.onStop();
    desktop.answerEntry(DesktopServices::EnteredText{"late"});
    timers.advance(10s);
    EXPECT_TRUE(desktop.recording.empty());
}

} // namespace
} // namespace vantrel
