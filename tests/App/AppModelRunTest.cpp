// Tests of the run road: the gates, hiding, step states and log lines from real runner events in order,
// stops, history records, repeating a run, showing a target, quitting, and the mends of the road.
#include "App/AppModel.h"
#include "App/RunWorker.h"
#include "App/VantrelPaths.h"
#include "TestSupport/FakeDriver.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Paths.h"

#include "RoadFixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::workflowJSON;

// A step object with the id, type and name and the properties' JSON members.
std::string step(std::string_view id, std::string_view type, std::string_view properties = "",
                 std::string_view extra = "") {
    return R"({"id":")" + std::string(id) + R"(","type":")" + std::string(type) + R"(","name":")" +
           std::string(id) + R"(","properties":{)" + std::string(properties) + "}" +
           (extra.empty() ? "" : ",") + std::string(extra) + "}";
}

Activity activity(const std::string& json) {
    return Activity(*JSONValue::parse(json).asObject());
}

std::string logStep(std::string_view id, std::string_view message, std::string_view level = "info") {
    return step(id, "log",
                R"("message":")" + std::string(message) + R"(","level":")" + std::string(level) + "\"");
}

// Waits on the run's worker until the test opens it, ignoring any stop: a step that will not end.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    [[nodiscard]] bool entered() {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

class AppModelRunTest : public apptest::RoadFixture {
protected:
    /// One project "Flow" with the steps, then the model.
    AppModel& modelWith(const std::string& steps) {
        writeProject("Flow", workflowJSON("Flow", steps), 1'000);
        AppModel& m = makeRoadModel();
        flow = idOf("Flow");
        return m;
    }

    [[nodiscard]] std::vector<std::string> logTexts() const {
        std::vector<std::string> texts;
        for (const LogLine& line : model->log())
            texts.push_back(line.text);
        return texts;
    }

    bool ranStep(const std::string& id) {
        return processUntil([&] { return model->stepStates().contains(id); });
    }

    std::string flow;
};

const std::string kDelayHour = step("wait", "delay", R"("duration":3600000)");

struct GateCase {
    std::string name;
    std::string steps;
    bool accessibility;
    std::optional<std::string> notice;
    bool hides;
};

const std::string kHotkey = step("k", "hotkey", R"("keys":"cmd+s")");
const std::string kNeedsAccessibility =
    "Running clicks and typing needs Accessibility. Allow Orvo Vantrel in Settings, then try again.";
const GateCase kGateCases[] = {
    {"NoDesktopStepsRunWithoutPermission",
     step("d", "delay", R"("duration":1)") + "," + logStep("a", "x"),
     false,
     {},
     false},
    {"ADisabledDesktopStepDoesNotCount",
     step("k", "hotkey", R"("keys":"cmd+s")", R"("isDisabled":true)"),
     false,
     {},
     false},
    {"ANestedDesktopStepCounts", step("l", "loop", R"("count":"1")", R"("activities":[)" + kHotkey + "]"),
     false, kNeedsAccessibility, false},
    {"AccessibilityIsCheckedBeforeTheFindings", kHotkey + "," + step("b", "break"), false,
     kNeedsAccessibility, false},
    {"ABlockingFindingRefusesAndOpensTheEditor", step("b", "break"), true,
     "Fix the steps marked in red before running.", false},
    {"DesktopStepsHideTheWindow", kHotkey, true, {}, true},
};

class RunGateTest : public AppModelRunTest, public testing::WithParamInterface<GateCase> {};

TEST_P(RunGateTest, ChecksAccessibilityAtEveryDepthThenTheFindings) {
    const GateCase& c = GetParam();
    desktop.accessibility = c.accessibility;
    AppModel& m = modelWith(c.steps);
    m.run(flow);
    // The checks run on the run's worker: the model is busy until its verdict has been applied.
    EXPECT_TRUE(m.busy());
    if (c.notice) {
        ASSERT_TRUE(finishRun());
        EXPECT_FALSE(m.isRunning());
        EXPECT_EQ(m.notice(), c.notice);
        EXPECT_TRUE(m.history().records().empty());
        EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "makeRunDriver"), 0);
        // A blocking finding opens the project's editor, so the red steps show.
        EXPECT_EQ(m.mode(), c.accessibility ? VantrelMode::lite : VantrelMode::home);
        return;
    }
    ASSERT_TRUE(m.isRunning());
    ASSERT_TRUE(finishRun());
    EXPECT_EQ(m.notice(), std::nullopt);
    ASSERT_EQ(m.history().records().size(), 1u);
    EXPECT_EQ(m.history().records().front().status, "Completed");
    using Call = testsupport::FakeUiServices::Call;
    using Hide = testsupport::FakeUiServices::HideWindow;
    using Show = testsupport::FakeUiServices::ShowWindow;
    // The window comes forward at the end whether or not it was hidden.
    EXPECT_EQ(ui.calls, (c.hides ? std::vector<Call>{Hide{}, Show{}} : std::vector<Call>{Show{}}));
}

INSTANTIATE_TEST_SUITE_P(Table, RunGateTest, testing::ValuesIn(kGateCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppModelRunTest, EventsBecomeStepStatesAndLogLinesInOrderAndTheEndComesLast) {
    desktop.accessibility = true;
    std::string steps = step("c", "comment");
    for (int i = 0; i < 3000; ++i)
        steps += "," + logStep("log" + std::to_string(i), "line " + std::to_string(i));
    steps += "," + logStep("quiet", "not shown", "debug") + "," +
             step("skip", "comment", "", R"("isDisabled":true)") + "," + logStep("bad", "x", "loud") + "," +
             logStep("after", "never");
    AppModel& m = modelWith(steps);
    m.run(flow);
    EXPECT_EQ(m.currentStep(), "Starting\u2026");
    ASSERT_TRUE(finishRun());

    std::vector<std::string> expected = {"Started \u201CFlow\u201D"};
    for (int i = 0; i < 3000; ++i)
        expected.push_back("line " + std::to_string(i));
    expected.push_back("Failed: Unknown log level.");
    expected.push_back("Stopped at \u201Cbad\u201D");
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(m.log().front().level, LogLevel::info);
    EXPECT_EQ(m.log().back().level, LogLevel::error);
    EXPECT_EQ(m.stepStates().at("c"), StepRunState::done());
    EXPECT_EQ(m.stepStates().at("log2999"), StepRunState::done());
    EXPECT_EQ(m.stepStates().at("skip"), StepRunState::skipped());
    EXPECT_EQ(m.stepStates().at("bad"), StepRunState::failed("Unknown log level."));
    EXPECT_FALSE(m.stepStates().contains("after"));
    EXPECT_EQ(m.lastOutcome(), RunOutcome::failed("bad", "bad", "Unknown log level."));
    EXPECT_EQ(m.currentStep(), "bad");
    EXPECT_EQ(m.runningTaskID(), flow);

    ASSERT_EQ(m.history().records().size(), 1u);
    const RunRecord& record = m.history().records().front();
    EXPECT_EQ(record.name, "Flow");
    EXPECT_EQ(record.status, "Failed");
    EXPECT_EQ(record.startedAt, clock.now());
    EXPECT_EQ(Workflow::decode(record.workflow.bytes()), task(flow).workflow);
    const std::vector<std::string> lastCalls(desktop.calls.end() - 2, desktop.calls.end());
    EXPECT_EQ(lastCalls, (std::vector<std::string>{"stopEscapeWatcher", "hideHeadsUp"}));
}

TEST_F(AppModelRunTest, TheHeadsUpPanelIsRefreshedOncePerBatchWithTheNewestStep) {
    std::string steps = step("s0", "comment");
    for (int i = 1; i < 5000; ++i)
        steps += "," + step("s" + std::to_string(i), "comment");
    AppModel& m = modelWith(steps);
    apptest::SignalCount batches(&m, &AppModel::runStateChanged);
    m.run(flow);
    ASSERT_FALSE(desktop.runDisplays.empty());
    EXPECT_EQ(desktop.runDisplays.front(),
              (DesktopServices::RunDisplay{"Running", "Starting\u2026", 0xAD5CD6, "Stop (Esc)"}));
    ASSERT_TRUE(finishRun());
    // One display at the start and at most one per batch after it, never one per step.
    EXPECT_LE(desktop.runDisplays.size(), static_cast<std::size_t>(batches.count()) + 1);
    EXPECT_LT(desktop.runDisplays.size(), 5000u);
    EXPECT_EQ(desktop.runDisplays.back().detail.substr(0, 1), desktop.runDisplays.size() > 1 ? "s" : "S");
    EXPECT_FALSE(desktop.runDisplay) << "hidden at the end";
}

struct StopCase {
    std::string name;
    std::function<void(AppModel&, testsupport::FakeDesktopServices&)> stop;
};

const StopCase kStopCases[] = {
    {"Escape", [](AppModel&, testsupport::FakeDesktopServices& d) { d.pressEscape(); }},
    {"PanelStop", [](AppModel&, testsupport::FakeDesktopServices& d) { d.runStop(); }},
    {"StopRun", [](AppModel& m, testsupport::FakeDesktopServices&) { m.stopRun(); }},
    {"Twice",
     [](AppModel& m, testsupport::FakeDesktopServices& d) {
         m.stopRun();
         d.pressEscape();
     }},
};

class RunStopTest : public AppModelRunTest, public testing::WithParamInterface<StopCase> {};

TEST_P(RunStopTest, EndsTheRunOnceWithOneRecord) {
    AppModel& m = modelWith(logStep("a", "first") + "," + kDelayHour + "," + logStep("b", "never"));
    m.run(flow);
    ASSERT_TRUE(ranStep("wait"));
    GetParam().stop(m, desktop);
    ASSERT_TRUE(finishRun());
    EXPECT_EQ(m.lastOutcome(), RunOutcome::stopped());
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Started \u201CFlow\u201D", "first", "Stopped"}));
    EXPECT_EQ(m.log().back().level, LogLevel::warning);
    EXPECT_EQ(m.stepStates().at("wait"), StepRunState::skipped());
    ASSERT_EQ(m.history().records().size(), 1u);
    EXPECT_EQ(m.history().records().front().status, "Stopped");
    m.stopRun(); // after the end: nothing
    desktop.pressEscape();
    QCoreApplication::processEvents();
    EXPECT_EQ(m.history().records().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, RunStopTest, testing::ValuesIn(kStopCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppModelRunTest, TheDurationIgnoresAWallClockChange) {
    AppModel& m = modelWith(kDelayHour);
    m.run(flow);
    const auto started = clock.now();
    ASSERT_TRUE(ranStep("wait"));
    clock.advance(-std::chrono::hours(1)); // the user sets the clock back during the run
    m.stopRun();
    ASSERT_TRUE(finishRun());
    const RunRecord& record = m.history().records().front();
    EXPECT_EQ(record.startedAt, started);
    EXPECT_GE(record.durationMs, 0);
    EXPECT_LT(record.durationMs, 3600000);
}

TEST_F(AppModelRunTest, ARepeatedRunFindsRelativeCallsInTheProjectsFolder) {
    const std::string helper = workflowJSON("Helper", logStep("h", "from the helper"));
    const std::string steps = step("call", "invoke_workflow", R"("workflowPath":"helper.json")");
    AppModel& m = modelWith(steps);
    apptest::writeText(tasksFolder + "/helper.json", helper);
    m.run(flow);
    ASSERT_TRUE(finishRun());
    ASSERT_EQ(m.lastOutcome(), RunOutcome::completed()) << m.log().back().text;
    const RunRecord record = m.history().records().front();

    // The project itself is gone; its copy in the history runs on, from whatever folder we are in.
    m.store().remove(task(flow));
    m.repeatRun(record);
    EXPECT_EQ(m.runningTaskID(), std::nullopt);
    ASSERT_TRUE(finishRun());
    EXPECT_EQ(m.lastOutcome(), RunOutcome::completed()) << m.log().back().text;
    EXPECT_EQ(logTexts()[1], "from the helper");
    EXPECT_EQ(m.history().records().size(), 2u);
    EXPECT_EQ(m.mode(), VantrelMode::home) << "a repeat opens no editor";
}

TEST_F(AppModelRunTest, AnUnreadableHistoryCopyIsNotRepeated) {
    AppModel& m = modelWith(logStep("a", "x"));
    m.run(flow);
    ASSERT_TRUE(finishRun());
    const std::vector<std::string> lastLog = logTexts();
    RunRecord record;
    record.name = "Broken";
    record.workflow = "{not json";
    m.repeatRun(record);
    // The copy is decoded on the run's worker, which refuses the run from there.
    ASSERT_TRUE(processUntil([&] { return m.notice().has_value(); }));
    EXPECT_EQ(m.notice(), "This run could not be repeated: its saved copy is unreadable.");
    EXPECT_FALSE(m.isRunning());
    EXPECT_EQ(m.currentStep(), "a") << "the last run's state stays";
    EXPECT_EQ(m.runningTaskID(), flow);
    EXPECT_EQ(logTexts(), lastLog);
    EXPECT_EQ(m.lastOutcome(), RunOutcome::completed());
    EXPECT_EQ(m.history().records().size(), 1u);
}

TEST_F(AppModelRunTest, StepGapSecondsClampTheStoredSetting) {
    const std::vector<std::pair<std::optional<std::int64_t>, double>> cases = {
        {250, 0.25}, {-5, 0}, {90000, 60}, {0, 0}, {std::nullopt, 0.1}};
    for (const auto& [stored, seconds] : cases)
        EXPECT_EQ(AppModel::stepGapSeconds(stored), seconds) << stored.value_or(-1);
    settings.setMinimumStepGapMs(-5);
    EXPECT_EQ(settings.storedMinimumStepGapMs(), -5);
}

TEST_F(AppModelRunTest, TheLogKeepsItsNewestLinesBehindTheStartedLine) {
    const std::size_t extra = 7;
    // Top-level steps, as a loop pauses between its rounds.
    std::string steps = logStep("say0", "tick");
    for (std::size_t i = 1; i < AppModel::kLogLimit + extra; ++i)
        steps += "," + logStep("say" + std::to_string(i), "tick");
    AppModel& m = modelWith(steps);
    m.run(flow);
    ASSERT_TRUE(finishRun());
    // The run's own lines are the ticks and "Completed": the oldest `extra` + 1 of them are dropped.
    ASSERT_EQ(m.log().size(), AppModel::kLogLimit + 2);
    EXPECT_EQ(m.log()[0].text, "Started \u201CFlow\u201D");
    EXPECT_EQ(m.log()[1].text, "\u2026 " + std::to_string(extra + 1) + " earlier lines are not shown");
    EXPECT_EQ(m.log()[1].level, LogLevel::info);
    EXPECT_EQ(m.log()[2].text, "tick");
    EXPECT_EQ(m.log().back().text, "Completed");
}

struct PointCase {
    std::string name;
    std::string properties;
    std::optional<Rect> flashed;
};

TEST_F(AppModelRunTest, ShowTargetFlashesAPointOnlyForFiniteNonZeroNumbers) {
    AppModel& m = modelWith(logStep("a", "x"));
    const std::vector<PointCase> cases = {
        {"Origin", R"("x":0,"y":0)", std::nullopt},
        {"OnTheLeftEdge", R"("x":0,"y":50)", Rect{-12, 38, 24, 24}},
        {"NumericText", R"("x":"10","y":"20")", Rect{-2, 8, 24, 24}},
        {"Infinite", R"("x":"inf","y":"5")", std::nullopt},
        {"NotANumber", R"("x":"nan","y":"nan")", std::nullopt},
        {"OnlyX", R"("x":3)", std::nullopt},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.flashes.clear();
        m.setNotice(std::nullopt);
        m.showTarget(activity(step("p", "click", c.properties)));
        if (c.flashed) {
            ASSERT_EQ(desktop.flashes.size(), 1u);
            EXPECT_EQ(desktop.flashes[0].first, *c.flashed);
            EXPECT_EQ(desktop.flashes[0].second, 1.6);
            EXPECT_EQ(m.notice(), std::nullopt);
        } else {
            EXPECT_TRUE(desktop.flashes.empty());
            EXPECT_EQ(m.notice(), "This step has no target.");
        }
    }
}

// A click step recorded on the "OK" button of Finder.
Activity recordedClick() {
    ElementSnapshot element;
    element.bundleId = "org.example.finder";
    element.appName = "Finder";
    element.role = "AXButton";
    element.title = "OK";
    element.frame = Rect{100, 200, 40, 20};
    Activity click("click", "Click", JSONObject{});
    element.apply(click);
    return click;
}

TEST_F(AppModelRunTest, ShowTargetSearchesOffTheGuiThreadThenActivatesAndFlashes) {
    AppModel& m = modelWith(logStep("a", "x"));
    desktop.foundFrame = Rect{110, 210, 40, 20};
    m.showTarget(recordedClick());
    EXPECT_TRUE(desktop.flashes.empty()) << "nothing is flashed before the search answers";
    ASSERT_TRUE(processUntil([&] { return !desktop.flashes.empty(); }));
    EXPECT_EQ(desktop.flashes[0], std::make_pair(Rect{110, 210, 40, 20}, 1.6));
    EXPECT_EQ(desktop.threadCalls(), (std::vector<std::string>{"find(\u201COK\u201D button)",
                                                               "activate(org.example.finder, Finder)"}));

    desktop.foundFrame.reset();
    desktop.flashes.clear();
    m.showTarget(recordedClick());
    ASSERT_TRUE(processUntil([&] { return m.notice().has_value(); }));
    EXPECT_EQ(m.notice(),
              "Could not find \u201COK\u201D button right now in Finder. Open that screen and try again.");
    EXPECT_TRUE(desktop.flashes.empty());
}

TEST_F(AppModelRunTest, AnOlderSearchsResultIsDroppedAfterANewerSearchOrARun) {
    AppModel& m = modelWith(logStep("a", "x"));
    for (const bool byRun : {false, true}) {
        SCOPED_TRACE(byRun ? "Run" : "NewerSearch");
        desktop.flashes.clear();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> searches = 0;
        // The first search is slow and ignores the stop; the later ones find nothing.
        desktop.onFind = [&](const ElementSnapshot&, std::stop_token) -> std::optional<Rect> {
            if (searches++ > 0) return std::nullopt;
            released.wait();
            return Rect{1, 2, 3, 4};
        };
        m.showTarget(recordedClick());
        ASSERT_TRUE(processUntil([&] { return searches.load() == 1; }));
        if (byRun) {
            m.run(flow);
            ASSERT_TRUE(finishRun());
        } else {
            m.showTarget(activity(step("p", "click", R"("x":5,"y":5)")));
            ASSERT_EQ(desktop.flashes.size(), 1u);
        }
        const std::size_t before = desktop.flashes.size();
        release.set_value();
        // A marker search queued behind the old one shows when the old one's answer has come back.
        m.setNotice(std::nullopt);
        m.showTarget(recordedClick());
        ASSERT_TRUE(processUntil([&] { return m.notice().has_value(); }));
        EXPECT_EQ(desktop.flashes.size(), before) << "the slow search's element was never flashed";
        desktop.onFind = nullptr;
    }
}

TEST_F(AppModelRunTest, PrepareToQuitStopsTheRunAndWaitsForItsRecord) {
    AppModel& m = modelWith(kDelayHour);
    m.run(flow);
    ASSERT_TRUE(ranStep("wait"));
    m.prepareToQuit();
    EXPECT_FALSE(m.isRunning());
    ASSERT_EQ(m.history().records().size(), 1u);
    EXPECT_EQ(m.history().records().front().status, "Stopped");
    // On disk too: a new store reads it.
    EXPECT_EQ(RunHistoryStore(parentPath(m.history().url())).records().size(), 1u);
}

TEST_F(AppModelRunTest, PrepareToQuitGivesUpOnARunThatIgnoresTheStop) {
    desktop.accessibility = true;
    Gate gate;
    desktop.prepareDriver = [&](testsupport::FakeDriver& driver) {
        driver.onCall = [&](std::string_view operation) {
            if (operation == "press") gate.wait();
        };
    };
    AppModel& m = modelWith(step("k", "hotkey", R"("keys":"cmd+s")"));
    m.run(flow);
    ASSERT_TRUE(processUntil([&] { return gate.entered(); }));
    m.prepareToQuit(std::chrono::milliseconds(50));
    EXPECT_TRUE(m.isRunning()) << "quitting goes on without the run's end";
    gate.open();
    ASSERT_TRUE(finishRun());
    EXPECT_EQ(m.history().records().front().status, "Stopped");
}

TEST_F(AppModelRunTest, AModelDestroyedDuringARunStopsItAndDropsItsEvents) {
    std::string steps = kDelayHour;
    for (int i = 0; i < 100; ++i)
        steps += "," + logStep("l" + std::to_string(i), "x");
    modelWith(logStep("first", "x") + "," + steps);
    model->run(flow);
    ASSERT_TRUE(ranStep("wait"));
    const std::string dataFolder = parentPath(model->history().url());
    model.reset();
    // Whatever the worker queued before is dropped with the model.
    QCoreApplication::processEvents();
    EXPECT_TRUE(RunHistoryStore(dataFolder).records().empty());
}

TEST(RunWorkerTest, AStopEndsTheWaitForAFullQueue) {
    // No turn is ever taken: the worker fills the queue and waits, and only the stop ends that wait.
    std::vector<Activity> steps;
    for (std::size_t i = 0; i < RunWorker::kQueueLimit; ++i)
        steps.emplace_back("comment", "", JSONObject{});
    Workflow workflow("Big", std::move(steps));
    RunWorker worker([](const Workflow&) { return RunStart{}; }, standardStepHandlers(), std::move(workflow),
                     {}, [] {});
    worker.proceed(std::make_unique<testsupport::FakeDriver>());
    EXPECT_FALSE(worker.waitForEnd(std::chrono::milliseconds(200)));
    worker.requestStop();
    EXPECT_TRUE(worker.waitForEnd(std::chrono::seconds(30)));
}

} // namespace
} // namespace vantrel
