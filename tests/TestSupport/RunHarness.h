// tests/TestSupport/RunHarness.h: one real runner on the scripted driver, for whole workflow runs and for
// single steps, keeping every run event.
#pragma once

#include "TestSupport/FakeDriver.h"
#include "TestSupport/TestClock.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::testsupport {

/// The outcome of a run that failed at the step named `name` with the id `stepID`.
[[nodiscard]] RunOutcome failedAt(std::string stepID, std::string name, std::string message);

/// A runner with every standard step family on a FakeDriver, keeping every run event in order. The
/// driver's pauses answer true and the variables they show are kept, unless a test scripts them.
///
/// Two ways in. `run` and `runJSON` run a whole workflow with `settings` (no gap after user-interface
/// steps unless a test sets one). `execute`, `output` and `failure` hand single steps to the runner's
/// dispatcher in `scope()`, and a test may call a family's handler with `runner` and `scope()` itself.
/// Either way `value` reads the variables: those of the last run, or before any run the store that the
/// single steps share.
///
/// Thread: the test's; the runner may deliver events on another thread, and `m_mutex` guards them.
class RunHarness {
public:
    struct Options {
        /// Where single steps store their output when their properties name no "saveToVariable";
        /// empty leaves such steps without one.
        std::string outputVariable;
        /// Runs on `clock`: waits take no real time and show as "sleep(N)" among the driver's calls.
        bool testClock = false;
    };

    RunHarness();
    explicit RunHarness(Options options);
    RunHarness(const RunHarness&) = delete;
    RunHarness& operator=(const RunHarness&) = delete;

    /// Runs a workflow "Flow" of the step objects with the declared variables (see WorkflowJSON.h).
    RunOutcome run(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables = {});
    /// Runs a workflow given as the JSON array texts of its steps and declared variables; gives
    /// `outcomeText` of the outcome.
    std::string runJSON(std::string_view stepsJSON, std::string_view variablesJSON = "[]");

    /// A top-level scope over the runner's store: the last run's, or before any run the one that
    /// single steps share.
    [[nodiscard]] RunScope scope() const;
    /// Sets a variable in that store, as something outside the step would.
    void set(std::string_view name, std::string value);
    /// A variable of that store; nothing when it is not set.
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const;

    /// Runs one step of the type, named "Step", through the dispatcher in `scope()`. Throws what the
    /// step throws.
    void execute(std::string_view type, JSONObject properties);
    /// Runs the step with `Options::outputVariable` (which must be set) cleared first and gives what the
    /// step stored there, or "<nothing stored>". Throws what the step throws.
    [[nodiscard]] std::string output(std::string_view type, JSONObject properties);
    /// Runs `body` and gives the message of the StepFailure it throws, or `kNoFailure`. A failure must
    /// leave every variable as it was and send no variable event; the test fails otherwise.
    [[nodiscard]] std::string failure(const std::function<void()>& body);
    /// `failure` of `execute` of the step.
    [[nodiscard]] std::string failure(std::string_view type, JSONObject properties);
    /// What `failure` gives for a body that did not fail.
    static constexpr const char* kNoFailure = "<no failure>";

    /// Every event so far, in order.
    [[nodiscard]] std::vector<RunEvent> events() const;
    /// Every event so far as its `eventText` line.
    [[nodiscard]] std::vector<std::string> eventLines() const;
    /// The variable events so far as (name, shown value).
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> variableEvents() const;
    /// The texts of the log events of that level.
    [[nodiscard]] std::vector<std::string> logTexts(LogLevel level) const;
    /// The ids of the steps that started, in order.
    [[nodiscard]] std::vector<std::string> started() const;
    /// Forgets the events so far.
    void clearEvents();

    FakeDriver driver;
    /// The runner's clock when `Options::testClock` is set; logs its waits in `driver`.
    TestClock clock{&driver};
    /// What `run` and `runJSON` pass: no gap; tests set the folder of relative workflow calls.
    RunSettings settings{.minimumStepGap = 0, .workflowFolder = {}};
    WorkflowRunner runner;

private:
    Options m_options;
    mutable std::mutex m_mutex;
    std::vector<RunEvent> m_events; // guarded by m_mutex
};

} // namespace vantrel::testsupport
