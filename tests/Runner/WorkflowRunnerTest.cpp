// tests/Runner/WorkflowRunnerTest.cpp: the step loop: events, outcomes, budgets, breakpoints and stops.
#include "VantrelCore/Runner/WorkflowRunner.h"

#include "TestSupport/RunEventText.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <thread>

namespace vantrel {
namespace {

using testsupport::RunHarness;
using testsupport::stepFromJSON;
using testsupport::workflowFromJSON;
using Lines = std::vector<std::string>;

const std::string kBullets = "\u2022\u2022\u2022\u2022\u2022\u2022";

class WorkflowRunnerTest : public ::testing::Test {
protected:
    // Stops the run from another thread, as the application's Stop button does.
    void stopFromAnotherThread(WorkflowRunner& runner) {
        m_stopper = std::thread([&runner] { runner.requestStop(); });
    }
    void stopFromAnotherThread() { stopFromAnotherThread(harness.runner); }
    void TearDown() override {
        if (m_stopper.joinable()) m_stopper.join();
    }

    RunHarness harness;

private:
    std::thread m_stopper;
};

TEST_F(WorkflowRunnerTest, EmptyWorkflowCompletesWithoutEvents) {
    EXPECT_EQ(harness.runJSON("[]"), "completed");
    EXPECT_TRUE(harness.eventLines().empty());
}

TEST_F(WorkflowRunnerTest, EventsOfNormalAndDisabledSteps) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"c1","type":"comment","name":"Note"},
        {"id":"d1","type":"log","isDisabled":true,"properties":{"breakpoint":true,"message":"never"}},
        {"id":"l1","type":"log","properties":{"message":"hi {{who}}","level":"Warning"}},
        {"id":"k1","type":"click","enabled":false}
    ])",
                                                R"([{"name":"who","value":"Ada"}])");
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started c1 Note", "finished c1 done", "finished d1 skipped", "started l1 log",
                     "log warning: hi Ada", "finished l1 done", "finished k1 skipped"}));
    EXPECT_TRUE(harness.driver.calls().empty());
}

TEST_F(WorkflowRunnerTest, DisplayNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type":"log","name":"Named","properties":{"customName":"Custom"}})", "Named"},
        {R"({"type":"log","name":"","properties":{"customName":""}})", ""},
        {R"({"type":"log","properties":{"customName":"Custom"}})", "Custom"},
        {R"({"type":"log","customName":7})", "7"},
        {R"({"type":"log","name":""})", "log"},
        {R"({})", ""},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(WorkflowRunner::displayName(stepFromJSON(json)), expected);
    }
}

TEST_F(WorkflowRunnerTest, FailureEndsTheRunNamingTheStep) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","name":"Open","properties":{"url":"example.com"}},
        {"id":"c1","type":"comment"}
    ])");
    EXPECT_EQ(outcome, "failed n1 Open: \u201cexample.com\u201d is not a valid web address.");
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started n1 Open",
                     "finished n1 failed: \u201cexample.com\u201d is not a valid web address."}));
}

TEST_F(WorkflowRunnerTest, ContinueOnErrorLogsAWarningAndGoesOn) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"x1","type":"frobnicate","properties":{"continueOnError":"YES"}},
        {"id":"c1","type":"comment"}
    ])");
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(
        harness.eventLines(),
        (Lines{"started x1 frobnicate",
               "finished x1 failed: Activity type 'frobnicate' is not available on Linux.",
               "log warning: frobnicate: Activity type 'frobnicate' is not available on Linux. (continuing)",
               "started c1 comment", "finished c1 done"}));
}

TEST_F(WorkflowRunnerTest, BreakpointPausesBeforeTheStep) {
    const std::string outcome =
        harness.runJSON(R"([
        {"id":"c1","type":"comment","name":"Here","breakpoint":1},
        {"id":"c2","type":"comment","properties":{"breakpoint":"no"}}
    ])",
                        R"([{"name":"pin","value":"1234","isSecure":true},{"name":"a","value":"b"}])");
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(harness.driver.calls(), Lines{"pause(Here, Breakpoint before this step.)"});
    ASSERT_EQ(harness.driver.pausedVariables().size(), 1u);
    EXPECT_EQ(harness.driver.pausedVariables()[0],
              (AutomationDriver::VariableList{{"a", "b"}, {"pin", kBullets}}));
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started c1 Here", "finished c1 done", "started c2 comment", "finished c2 done"}));
}

TEST_F(WorkflowRunnerTest, BreakpointStopEndsTheRunStopped) {
    harness.driver.pauseAnswers = {false};
    const std::string outcome = harness.runJSON(R"([
        {"id":"c0","type":"comment"},
        {"id":"c1","type":"comment","breakpoint":true},
        {"id":"c2","type":"comment"}
    ])");
    EXPECT_EQ(outcome, "stopped");
    EXPECT_EQ(harness.eventLines(), (Lines{"started c0 comment", "finished c0 done"}));
}

TEST_F(WorkflowRunnerTest, BreakpointStopInsideContainersSkipsThem) {
    struct Case {
        std::string name;
        std::string inner;
        Lines events;
    };
    const std::vector<Case> cases = {
        {"Property",
         R"({"id":"c1","type":"comment","breakpoint":true})",
         {"started l1 loop", "finished l1 skipped", "finished t1 skipped"}},
        {"Step",
         R"({"id":"b1","type":"breakpoint"})",
         {"started l1 loop", "started b1 breakpoint", "finished b1 skipped", "finished l1 skipped",
          "finished t1 skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunHarness fresh;
        fresh.driver.pauseAnswers = {false};
        EXPECT_EQ(fresh.runJSON(R"([{"id":"t1","type":"try_catch","continueOnError":true,"tryBlock":[
            {"id":"l1","type":"loop","continueOnError":true,"properties":{"count":2},"activities":[)" +
                                c.inner + R"(]}]},{"id":"c2","type":"comment"}])"),
                  "stopped");
        Lines expected = {"started t1 try_catch"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(fresh.eventLines(), expected);
    }
}

TEST_F(WorkflowRunnerTest, FailureInsideALoopFailsBothAndNamesTheInnerStep) {
    const std::string message = "Activity type 'frobnicate' is not available on Linux.";
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"l1","type":"loop","name":"Repeat","properties":{"count":3},
         "activities":[{"id":"x1","type":"frobnicate","name":"Inner"}]},
        {"id":"c1","type":"comment"}
    ])"),
              "failed x1 Inner: " + message);
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started l1 Repeat", "started x1 Inner", "finished x1 failed: " + message,
                     "finished l1 failed: " + message}));
}

TEST_F(WorkflowRunnerTest, ContinueOnErrorOnTheLoopWarnsWithTheLoopsName) {
    const std::string message = "Activity type 'frobnicate' is not available on Linux.";
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"l1","type":"loop","name":"Repeat","properties":{"count":3,"continueOnError":true},
         "activities":[{"id":"x1","type":"frobnicate","name":"Inner"}]},
        {"id":"c1","type":"comment"}
    ])"),
              "completed");
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started l1 Repeat", "started x1 Inner", "finished x1 failed: " + message,
                     "finished l1 failed: " + message, "log warning: Repeat: " + message + " (continuing)",
                     "started c1 comment", "finished c1 done"}));
}

TEST_F(WorkflowRunnerTest, LoopSignalOutsideALoopFailsTheRun) {
    EXPECT_EQ(harness.runJSON(R"([{"id":"b1","type":"break"}])"),
              "failed  Flow: Break and Continue can only be used inside a loop.");
    EXPECT_EQ(harness.eventLines(), (Lines{"started b1 break", "finished b1 done"}));
}

TEST_F(WorkflowRunnerTest, ExecutionBudgets) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {R"({"type":"type"})", 0},
        {R"({"type":"click"})", 10000},
        {R"({"type":"click","properties":{"timeoutMs":20000}})", 25000},
        {R"({"type":"click","properties":{"timeout":1000}})", 10000},
        {R"({"type":"click","properties":{"timeoutMs":20000,"executionTimeoutMs":3000}})", 3000},
        {R"({"type":"click","executionTimeoutMs":0})", 0},
        {R"({"type":"click","properties":{"executionTimeoutMs":"abc","timeoutMs":20000}})", 10000},
        {R"({"type":"click","properties":{"timeoutSeconds":30}})", 35000},
        {R"({"type":"click","properties":{"timeoutSeconds":"30","timeout":40000}})", 45000},
        {R"({"type":"loop","executionTimeoutMs":60000})", 60000},
        {R"({"type":"loop","timeoutMs":60000})", 0},
        {R"({"type":"click","properties":{"executionTimeoutMs":null,"timeoutMs":20000}})", 25000},
        {R"({"type":"click","properties":{"timeoutSeconds":9000000000000000000}})", INT64_MAX},
        {R"({"type":"click","properties":{"timeoutMs":9223372036854774784}})", INT64_MAX},
        {R"({"type":"click","properties":{"timeoutMs":9223372036854775807}})", 10000}, // 2^63: no integer
        {R"({"type":"click","properties":{"timeoutSeconds":-9223372036854775807}})", 10000},
        {R"({"type":"comment","executionTimeoutMs":"1e30"})", 10000},
        {R"({"type":"click","executionTimeoutMs":true})", 1},
        {R"({"type":"click","executionTimeoutMs":-5,"timeoutMs":20000})", -5},
        {R"({"type":"type","executionTimeoutMs":"2500.9"})", 2500},
        {R"({"type":"click","properties":{"timeout":"30000"}})", 35000},
        {R"({"type":"click","timeoutMs":20000})", 25000},
        {R"({"type":"click","properties":{"timeoutMs":null},"timeoutMs":20000})", 10000},
        {R"({"type":"click","properties":{"timeoutMs":"abc","timeoutSeconds":6}})", 11000},
        {R"({"type":"click","properties":{"timeoutMs":-20000}})", 10000},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(WorkflowRunner::executionBudget(stepFromJSON(json)), expected);
    }
}

TEST_F(WorkflowRunnerTest, UnbudgetedTypes) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"type", 0},
        {"delay", 0},
        {"breakpoint", 0},
        {"message_box", 0},
        {"input_dialog", 0},
        {"wait_for_input", 0},
        {"app", 0},
        {"app_scope", 0},
        {"invoke_workflow", 0},
        {"open_application", 0},
        {"open_browser", 0},
        {"if", 0},
        {"loop", 0},
        {"for_each_row", 0},
        {"try_catch", 0},
        {"Type", 10000},
        {"comment", 10000},
        {"log", 10000},
        {"hotkey", 10000},
        {"datatable_create", 10000},
        {"", 10000},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(WorkflowRunner::executionBudget(stepFromJSON(R"({"type":")" + type + R"("})")), expected);
        EXPECT_EQ(StepTypes::isUnbudgeted(type), expected == 0);
    }
}

TEST_F(WorkflowRunnerTest, HugeBudgetsNeverOverflow) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"c1","type":"comment","properties":{"timeoutSeconds":9000000000000000000}},
        {"id":"c2","type":"comment","properties":{"executionTimeoutMs":9223372036854774784}},
        {"id":"d1","type":"delay","properties":{"duration":0,"executionTimeoutMs":"9223372036854775807"}}
    ])");
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(harness.eventLines().size(), 6u);
}

TEST_F(WorkflowRunnerTest, StepOutlivingItsBudgetTimesOut) {
    harness.driver.blockUntilStopped = {"openURL"};
    const std::string outcome = harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","name":"Open site","properties":{"url":"https://example.com","executionTimeoutMs":30}},
        {"id":"c1","type":"comment"}
    ])");
    const std::string message = "Activity \u201cOpen site\u201d exceeded its execution timeout of 30 ms.";
    EXPECT_EQ(outcome, "failed n1 Open site: " + message);
    EXPECT_EQ(harness.eventLines(), (Lines{"started n1 Open site", "finished n1 failed: " + message}));
}

TEST_F(WorkflowRunnerTest, TimeoutNamesTheTypeAndContinuesOnError) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"d1","type":"delay","properties":{"duration":600000,"executionTimeoutMs":"20","continueOnError":true}},
        {"id":"c1","type":"comment"}
    ])");
    const std::string message = "Activity \u201cdelay\u201d exceeded its execution timeout of 20 ms.";
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(harness.eventLines(), (Lines{"started d1 delay", "finished d1 failed: " + message,
                                           "log warning: delay: " + message + " (continuing)",
                                           "started c1 comment", "finished c1 done"}));
}

TEST_F(WorkflowRunnerTest, StopBeforeAStep) {
    std::vector<std::string> seen;
    WorkflowRunner stopping(
        harness.driver,
        [&](const RunEvent& event) {
            seen.push_back(testsupport::eventText(event));
            if (seen.back() == "started c1 comment") stopping.requestStop();
        },
        standardStepHandlers());
    const auto outcome = stopping.run(workflowFromJSON(R"([
        {"id":"c1","type":"comment"},
        {"id":"c2","type":"comment"}
    ])"));
    EXPECT_EQ(testsupport::outcomeText(outcome), "stopped");
    EXPECT_EQ(seen, (Lines{"started c1 comment", "finished c1 done"}));
}

TEST_F(WorkflowRunnerTest, StopDuringASleep) {
    std::vector<std::string> seen;
    WorkflowRunner runner(
        harness.driver,
        [&](const RunEvent& event) {
            seen.push_back(testsupport::eventText(event));
            if (seen.back() == "started d1 delay") stopFromAnotherThread(runner);
        },
        standardStepHandlers());
    const auto outcome = runner.run(workflowFromJSON(R"([
        {"id":"d1","type":"delay","properties":{"duration":3600000}},
        {"id":"c2","type":"comment"}
    ])"));
    EXPECT_EQ(testsupport::outcomeText(outcome), "stopped");
    EXPECT_EQ(seen, (Lines{"started d1 delay", "finished d1 skipped"}));
}

TEST_F(WorkflowRunnerTest, StopDuringADriverCall) {
    harness.driver.blockUntilStopped = {"openURL"};
    harness.driver.onCall = [&](std::string_view) { stopFromAnotherThread(); };
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","properties":{"url":"https://example.com"}},
        {"id":"c2","type":"comment"}
    ])"),
              "stopped");
    EXPECT_EQ(harness.eventLines(), (Lines{"started n1 navigate_url", "finished n1 skipped"}));
    EXPECT_EQ(harness.driver.calls(), Lines{"openURL(https://example.com)"});
}

TEST_F(WorkflowRunnerTest, StopDuringABudgetedDriverCallIsNotATimeout) {
    harness.driver.blockUntilStopped = {"openURL"};
    harness.driver.onCall = [&](std::string_view) { stopFromAnotherThread(); };
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","properties":{"url":"https://example.com","executionTimeoutMs":3600000}}
    ])"),
              "stopped");
    EXPECT_EQ(harness.eventLines(), (Lines{"started n1 navigate_url", "finished n1 skipped"}));
}

// Services below interfaces without a token (the accessibility tree) read the step's from the thread.
TEST_F(WorkflowRunnerTest, TheStepsStopIsBoundToTheRunThread) {
    harness.driver.blockUntilStopped = {"openURL"};
    std::stop_token seen;
    harness.driver.onCall = [&](std::string_view) { seen = boundStop(); };
    const std::string outcome = harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","properties":{"url":"https://example.com","executionTimeoutMs":30}}
    ])");
    EXPECT_TRUE(outcome.starts_with("failed n1")) << outcome;
    EXPECT_TRUE(seen.stop_requested()) << "the budget's deadline reached the bound token";

    harness.driver.onCall = [&](std::string_view) {
        seen = boundStop();
        stopFromAnotherThread();
    };
    EXPECT_EQ(
        harness.runJSON(R"([{"id":"n2","type":"navigate_url","properties":{"url":"https://example.com"}}])"),
        "stopped");
    EXPECT_TRUE(seen.stop_requested()) << "the run's stop reached the bound token";
    EXPECT_FALSE(boundStop().stop_possible()) << "nothing stays bound after the run";
}

TEST_F(WorkflowRunnerTest, FailureWhileStoppingReportsSkipped) {
    // A cancelled request or process often ends in an error of its own; the user still asked to stop.
    harness.driver.failures = {{"openURL", "The network connection was lost."}};
    harness.driver.onCall = [&](std::string_view) { harness.runner.requestStop(); };
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","properties":{"url":"https://example.com","continueOnError":true}},
        {"id":"c2","type":"comment"}
    ])"),
              "stopped");
    EXPECT_EQ(harness.eventLines(), (Lines{"started n1 navigate_url", "finished n1 skipped"}));
}

TEST_F(WorkflowRunnerTest, AStopDoesNotCarryIntoTheNextRun) {
    harness.driver.pauseAnswers = {false};
    EXPECT_EQ(harness.runJSON(R"([{"id":"c1","type":"comment","breakpoint":true}])"), "stopped");
    harness.clearEvents();
    EXPECT_EQ(harness.runJSON(R"([{"id":"c1","type":"comment"}])"), "completed");
    EXPECT_EQ(harness.eventLines(), (Lines{"started c1 comment", "finished c1 done"}));
}

TEST_F(WorkflowRunnerTest, NoGapAfterAFailedOrDisabledUIStep) {
    // With an hour-long gap, a gap slept here would hold the run for an hour.
    harness.settings.minimumStepGap = 3600;
    EXPECT_EQ(harness.runJSON(R"([
        {"id":"k1","type":"click","continueOnError":true},
        {"id":"k2","type":"click","isDisabled":true},
        {"id":"c1","type":"comment"}
    ])"),
              "completed");
    EXPECT_EQ(harness.eventLines().back(), "finished c1 done");
}

// Handlers whose desktop steps all succeed through the scripted driver: the gap needs a successful
// user-interface step, and the desktop handler of this build knows no step.
StepHandlers scriptedDesktop() {
    StepHandlers handlers = standardStepHandlers();
    handlers.set(StepFamily::desktop, [](WorkflowRunner& runner, const Activity&, const RunScope&) {
        runner.driver().move(Point{1, 1}, runner.stopToken());
    });
    return handlers;
}

RunSettings withGap(double seconds) {
    RunSettings settings;
    settings.minimumStepGap = seconds;
    return settings;
}

struct GapCase {
    std::string name;
    std::string step; // the first step; a stop is requested as soon as it reports done
    double gap;
    bool sleeps;
};

const std::vector<GapCase> kGapCases = {
    {"Click", R"({"id":"k","type":"click"})", 3600, true},
    {"Type", R"({"id":"k","type":"type"})", 3600, true},
    {"Hotkey", R"({"id":"k","type":"hotkey"})", 3600, true},
    {"Scroll", R"({"id":"k","type":"scroll"})", 3600, true},
    {"Hover", R"({"id":"k","type":"hover"})", 3600, true},
    {"DragDrop", R"({"id":"k","type":"drag_drop"})", 3600, true},
    {"SetValue", R"({"id":"k","type":"set_value"})", 3600, true},
    {"SetChecked", R"({"id":"k","type":"set_checked"})", 3600, true},
    {"SelectItem", R"({"id":"k","type":"select_item"})", 3600, true},
    {"OtherDesktopType", R"({"id":"k","type":"double_click"})", 3600, false},
    {"TypeNamesAreExact", R"({"id":"k","type":"Click"})", 3600, false},
    {"NotADesktopStep", R"({"id":"k","type":"comment"})", 3600, false},
    {"ZeroGap", R"({"id":"k","type":"click"})", 0, false},
    {"NegativeGap", R"({"id":"k","type":"click"})", -1, false},
    {"NaNGap", R"({"id":"k","type":"click"})", std::nan(""), false},
    {"BudgetedClick", R"({"id":"k","type":"click","executionTimeoutMs":3600000})", 3600, true},
};

class GapTest : public ::testing::TestWithParam<GapCase> {};

// The stop is requested on the worker as the step reports done, so a gap, when there is one, is
// entered with the stop already requested: it ends at once and the step is reported a second time.
TEST_P(GapTest, FollowsOnlySuccessfulUserInterfaceSteps) {
    testsupport::FakeDriver driver;
    std::vector<std::string> seen;
    WorkflowRunner runner(
        driver,
        [&](const RunEvent& event) {
            seen.push_back(testsupport::eventText(event));
            if (seen.back() == "finished k done") runner.requestStop();
        },
        scriptedDesktop());
    const auto outcome =
        runner.run(workflowFromJSON("[" + GetParam().step + R"(,{"id":"c","type":"comment"}])"),
                   withGap(GetParam().gap));
    EXPECT_EQ(testsupport::outcomeText(outcome), "stopped");
    Lines expected = {"started k " + WorkflowRunner::displayName(stepFromJSON(GetParam().step)),
                      "finished k done"};
    if (GetParam().sleeps) expected.push_back("finished k skipped");
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GapTest, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(WorkflowRunnerTest, StopDuringTheGapSkipsTheFinishedStep) {
    std::vector<std::string> seen;
    WorkflowRunner runner(
        harness.driver,
        [&](const RunEvent& event) {
            seen.push_back(testsupport::eventText(event));
            if (seen.back() == "finished k1 done") stopFromAnotherThread(runner);
        },
        scriptedDesktop());
    // Only the stop can end this gap.
    const auto outcome = runner.run(workflowFromJSON(R"([
        {"id":"k1","type":"hover","properties":{"x":1,"y":1}},
        {"id":"c2","type":"comment"}
    ])"),
                                    withGap(3600));
    EXPECT_EQ(testsupport::outcomeText(outcome), "stopped");
    EXPECT_EQ(seen, (Lines{"started k1 hover", "finished k1 done", "finished k1 skipped"}));
    EXPECT_EQ(harness.driver.calls(), Lines{"move(1 1)"});
}

TEST_F(WorkflowRunnerTest, NoGapAfterAFailedUIStepThatContinues) {
    harness.driver.failures = {{"move", "The pointer could not be moved."}};
    std::vector<std::string> seen;
    WorkflowRunner runner(
        harness.driver,
        [&](const RunEvent& event) {
            seen.push_back(testsupport::eventText(event));
            if (seen.back().starts_with("log warning")) runner.requestStop();
        },
        scriptedDesktop());
    const auto outcome = runner.run(workflowFromJSON(R"([
        {"id":"k1","type":"click","continueOnError":true},
        {"id":"c2","type":"comment"}
    ])"),
                                    withGap(3600));
    EXPECT_EQ(testsupport::outcomeText(outcome), "stopped");
    EXPECT_EQ(seen, (Lines{"started k1 click", "finished k1 failed: The pointer could not be moved.",
                           "log warning: click: The pointer could not be moved. (continuing)"}));
}

std::size_t threadCount() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(WorkflowRunnerTest, BudgetsShareOneTimerThread) {
    bool counting = false;
    std::size_t most = 0;
    WorkflowRunner runner(
        harness.driver,
        [&](const RunEvent&) {
            if (counting) most = std::max(most, threadCount());
        },
        standardStepHandlers());
    std::string steps = "[";
    for (int i = 0; i < 50; ++i)
        steps += std::string(i ? "," : "") + R"({"type":"comment","timeoutMs":1000})";
    steps += "]";
    const Workflow workflow = workflowFromJSON(steps);
    // A first run lets the libraries (a sanitizer's runtime, say) start whatever threads of their own
    // they start once; the count is taken after it.
    EXPECT_EQ(testsupport::outcomeText(runner.run(workflow)), "completed");
    const std::size_t before = threadCount();
    counting = true;
    EXPECT_EQ(testsupport::outcomeText(runner.run(workflow)), "completed");
    EXPECT_LE(most, before + 1);
    EXPECT_GT(most, 0u);
}

TEST_F(WorkflowRunnerTest, DeclaredVariables) {
    const Workflow workflow = workflowFromJSON("[]", R"([
        {"name":"a","value":"","defaultValue":"x"},
        {"name":"b","defaultValue":"x","default":"y"},
        {"name":"c","default":3},
        {"name":"d","value":null},
        {"name":"l","type":"list"},
        {"name":"L","type":"List"},
        {"name":"m","type":"dictionary","value":""},
        {"name":"o","value":{"k":[1]}},
        {"name":"off","value":"1","isDisabled":"TRUE"},
        {"name":"","value":"1"},
        {"value":"nameless"},
        {"name":{"x":1},"value":"1"},
        "not an object",
        {"name":"dup","value":"1"},
        {"name":"dup","value":"2"},
        {"name":7,"value":"seven"}
    ])");
    EXPECT_EQ(WorkflowRunner::declaredVariables(workflow),
              (std::map<std::string, std::string>{{"a", ""},
                                                  {"b", "x"},
                                                  {"c", "3"},
                                                  {"d", ""},
                                                  {"l", "[]"},
                                                  {"L", ""},
                                                  {"m", "{}"},
                                                  {"o", R"({"k":[1]})"},
                                                  {"dup", "2"},
                                                  {"7", "seven"}}));
}

TEST_F(WorkflowRunnerTest, SecureNamesAreMarkedEvenWhenDisabled) {
    EXPECT_EQ(harness.runJSON("[]", R"([
        {"name":"pin","value":"1","isSecure":"yes","isDisabled":true},
        {"name":"key","value":"k","isSecure":1},
        {"name":"open","value":"o","isSecure":"no"}
    ])"),
              "completed");
    const auto variables = harness.runner.variables();
    EXPECT_TRUE(variables->isSensitive("PIN"));
    EXPECT_FALSE(variables->contains("pin"));
    EXPECT_TRUE(variables->isSensitive("key"));
    EXPECT_FALSE(variables->isSensitive("open"));
}

TEST_F(WorkflowRunnerTest, SecretsNeverReachTheLogInTheClear) {
    harness.driver.failures = {{"openURL", "Could not open https://example.com/?k=s3cret."}};
    const std::string outcome = harness.runJSON(R"([
        {"id":"l1","type":"log","properties":{"message":"key={{key}}"}},
        {"id":"n1","type":"navigate_url","name":"Open","properties":{"url":"{{key}}","continueOnError":true}},
        {"id":"n2","type":"navigate_url","name":"Go","properties":{"url":"https://example.com/?k={{key}}"}}
    ])",
                                                R"([{"name":"key","value":"s3cret","isSecure":true}])");
    const std::string masked = "\u201c" + kBullets + "\u201d is not a valid web address.";
    EXPECT_EQ(outcome, "failed n2 Go: Could not open https://example.com/?k=" + kBullets + ".");
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started l1 log", "log info: key=" + kBullets, "finished l1 done", "started n1 Open",
                     "finished n1 failed: " + masked, "log warning: Open: " + masked + " (continuing)",
                     "started n2 Go",
                     "finished n2 failed: Could not open https://example.com/?k=" + kBullets + "."}));
    // The step itself still received the clear value.
    EXPECT_EQ(harness.driver.calls(), Lines{"openURL(https://example.com/?k=s3cret)"});
}

TEST_F(WorkflowRunnerTest, EachTextIsMaskedExactlyOnce) {
    // A secret that the mask itself contains shows whether a text was masked twice.
    const std::string outcome = harness.runJSON(R"([
        {"id":"n1","type":"navigate_url","name":"Open","properties":{"url":"{{key}}","continueOnError":true}},
        {"id":"l1","type":"log","properties":{"message":"{{key}}"}},
        {"id":"n2","type":"navigate_url","name":"Go","properties":{"url":"{{key}}"}}
    ])",
                                                R"([{"name":"key","value":"•","isSecure":true}])");
    const std::string masked = "“" + kBullets + "” is not a valid web address.";
    EXPECT_EQ(outcome, "failed n2 Go: " + masked);
    EXPECT_EQ(harness.eventLines(), (Lines{"started n1 Open", "finished n1 failed: " + masked,
                                           "log warning: Open: " + masked + " (continuing)", "started l1 log",
                                           "log info: " + kBullets, "finished l1 done", "started n2 Go",
                                           "finished n2 failed: " + masked}));
}

TEST_F(WorkflowRunnerTest, ANestedFailureKeepsItsMessageUpTheLists) {
    const std::string outcome = harness.runJSON(R"([
        {"id":"t1","type":"try_catch","name":"Guard","continueOnError":true,
         "tryBlock":[{"id":"n1","type":"navigate_url","name":"Open","properties":{"url":"x {{key}}"}}],
         "catchBlock":[{"id":"n2","type":"navigate_url","name":"Again","properties":{"url":"y {{key}}"}}]}
    ])",
                                                R"([{"name":"key","value":"s3cret","isSecure":true}])");
    const std::string inner = "“x " + kBullets + "” is not a valid web address.";
    const std::string again = "“y " + kBullets + "” is not a valid web address.";
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(harness.eventLines(),
              (Lines{"started t1 Guard", "started n1 Open", "finished n1 failed: " + inner,
                     "started n2 Again", "finished n2 failed: " + again, "finished t1 failed: " + again,
                     "log warning: Guard: " + again + " (continuing)"}));
}

} // namespace
} // namespace vantrel
