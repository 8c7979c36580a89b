// Runner/WorkflowRunner.h: runs one workflow step by step and gives step handlers the run's services.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class AutomationDriver;
class RunClock;
class WebDriverSession;
class RunTimer;

/// The scope of the steps being run. Made by the runner for the top level and by every handler that
/// runs child steps (a copy of the parent with one field changed); never changed after it is made.
struct RunScope {
    std::shared_ptr<RunVariables> variables; // shared: nested scopes of one workflow use one store
    int loopDepth = 0;
    std::string windowTitle;
    std::shared_ptr<WebDriverSession> browser; // shared with the Open Browser step that owns it
    std::vector<std::string> invocationChain;
    /// Folder against which relative workflow paths are found: the run's, or a called workflow's own.
    std::optional<std::string> workflowFolder = std::nullopt;
};

/// What the owner decides about one run. Passed to `run` as a value; no step changes it.
struct RunSettings {
    /// Seconds slept after each successful step of a user-interface type. The owner keeps it within
    /// 0 to 60 s; anything not above 0 (NaN included) means no gap.
    double minimumStepGap = 0.15;
    /// Folder against which relative workflow paths are found.
    std::optional<std::string> workflowFolder;
};

/// Runs one workflow at a time on the calling (worker) thread and reports run events synchronously.
///
/// Threads: `run` and everything a step handler calls run on the worker thread that called `run`;
/// events are delivered on it, never under a lock. `requestStop` may be called from any thread at any
/// time. `variables` may be called from any thread: during a run it gives the store the worker is
/// changing (whose own lock keeps single reads consistent, but the owner should learn values from
/// variable events); after `run` has returned it gives the finished run's store, which nothing changes
/// any more. Nothing else may be called while a run is in progress on another thread.
class WorkflowRunner {
public:
    using EventCallback = std::function<void(const RunEvent&)>;

    /// The failure of a step as it leaves the step loop, naming the innermost failed step.
    struct StepRunFailure : std::runtime_error {
        StepRunFailure(std::string stepID, std::string name, std::string message,
                       std::exception_ptr underlying);
        std::string stepID;
        std::string name;
        std::string message;
        std::exception_ptr underlying;
    };

    /// The step's execution budget in milliseconds (0 or less: none). Saturates instead of overflowing.
    [[nodiscard]] static std::int64_t executionBudget(const Activity& step);
    /// The shown form of a sensitive value: six bullets, whatever the value's length.
    static constexpr std::string_view maskedValue = "\u2022\u2022\u2022\u2022\u2022\u2022";

    /// The driver is observed, not owned: it must outlive the runner. `handlers` run the step
    /// families (Steps/StandardSteps.h gives every family of this system).
    WorkflowRunner(AutomationDriver& driver, EventCallback onEvent, StepHandlers handlers);
    ~WorkflowRunner();
    WorkflowRunner(const WorkflowRunner&) = delete;
    WorkflowRunner& operator=(const WorkflowRunner&) = delete;

    /// Runs the workflow with the settings; never throws: every error becomes an outcome.
    RunOutcome run(const Workflow& workflow, const RunSettings& settings = {});
    /// Stops the current run (any thread). The run ends `stopped`.
    void requestStop();

    /// The store of the current (or last) run. Any thread (see the class comment).
    [[nodiscard]] std::shared_ptr<RunVariables> variables() const;
    [[nodiscard]] AutomationDriver& driver() const { return m_driver; }
    /// Replaces the clock of `sleep` and `now` (`RunClock::system()` until then). The clock is observed,
    /// not owned: it must outlive the runner. Call it on the owner's thread while no run is in progress.
    void setClock(RunClock& clock) { m_clock = &clock; }

    /// Runs the steps in order. Throws only Cancelled, LoopSignal or StepRunFailure.
    void executeList(const std::vector<Activity>& steps, const RunScope& scope);
    /// Runs one step through `execute` under its execution budget.
    void executeBudgeted(const Activity& step, const RunScope& scope);
    /// The dispatcher: hands the step to its family's handler.
    void execute(const Activity& step, const RunScope& scope);

    /// Name → initial value of the declared, enabled variables of the workflow.
    [[nodiscard]] static std::map<std::string, std::string> declaredVariables(const Workflow& workflow);
    /// The display name of a step in events and failures.
    [[nodiscard]] static std::string displayName(const Activity& step);
    /// Any error as user text.
    [[nodiscard]] static std::string describe(const std::exception& error);
    [[nodiscard]] static std::string describe(std::exception_ptr error);

    /// The stop token of the innermost running step (its budget's scope, else the run's). Every wait
    /// in a step handler takes it.
    [[nodiscard]] std::stop_token stopToken() const;
    /// Sleeps on the current stop token through the runner's clock; throws Cancelled when stopped.
    void sleep(std::chrono::milliseconds delay) const;
    /// The current time of the runner's clock, for the waits and polls of step handlers. Budgets are
    /// not measured with it.
    [[nodiscard]] std::chrono::steady_clock::time_point now() const;

    /// Sends an event to the owner. Log texts and failure messages have every non-empty sensitive value
    /// masked; variable events are masked by name when they are made (`store`).
    void emit(const RunEvent& event);
    void log(std::string_view text, LogLevel level);
    /// The text with every non-empty value of a sensitive variable replaced by "••••••".
    [[nodiscard]] std::string masked(std::string_view text) const;

    /// Resolves placeholders against the runner's own store.
    [[nodiscard]] std::string substitute(std::string_view text) const;

    // Step property readers: how every handler reads its properties and stores results. These resolve
    // placeholders; the plain readers, which never do, are in Runner/StepReaders.h (each property
    // names its rule).
    /// The property as text (objects and arrays as compact JSON); absent for missing or null. Unresolved.
    [[nodiscard]] static std::optional<std::string> raw(const Activity& step, std::string_view key);
    /// Resolved, non-blank text, else StepFailure "<type>: <key> is required.".
    [[nodiscard]] std::string required(const Activity& step, std::string_view key,
                                       const RunScope& scope) const;
    /// Resolved integer, else StepFailure "<key> must be an integer.".
    [[nodiscard]] std::int64_t integer(const Activity& step, std::string_view key, std::int64_t defaultValue,
                                       const RunScope& scope) const;
    /// Resolved text of the property (the default's digits when absent or null; an empty text stays
    /// empty), spaces and tabs trimmed, as an integer of at least 0: an optional sign and ASCII digits
    /// within the 64-bit range ("-0" is 0). Else StepFailure "<key> must be a non-negative integer.".
    [[nodiscard]] std::int64_t nonNegative(const Activity& step, std::string_view key,
                                           std::int64_t defaultValue, const RunScope& scope) const;
    /// Unresolved option: true, a non-zero number or the text "true" in any case (not the plain truth
    /// of `isTruthy`, which also takes "1" and "yes").
    [[nodiscard]] static bool flag(const Activity& step, std::string_view key);
    /// Resolved `raw`, or the fallback when absent.
    [[nodiscard]] std::string text(const Activity& step, std::string_view key, const RunScope& scope,
                                   std::string_view fallback = "") const;
    [[nodiscard]] static std::string plainText(const JSONValue& value);
    /// Integer digits for whole numbers below 1e15 in magnitude, else the shortest round-trip text.
    [[nodiscard]] static std::string numberText(double value);
    /// Stores the value under the step's `saveToVariable` (when set) and returns it. The value is shared
    /// with the store and the variable event, not copied, so a kept form costs the same as a short text.
    VariableValue output(const Activity& step, VariableValue value, const RunScope& scope);
    /// Sets the variable and sends its variable event (masked when sensitive). The store and the event
    /// share the one value; its text is written only when someone reads it.
    void store(std::string_view name, VariableValue value, const RunScope& scope);
    /// The scope's variables, sorted, sensitive values masked.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>>
    visibleVariables(const RunScope& scope) const;

private:
    void sleepGap();
    // The step loop knows the step's type already; these spare looking it up again for every step.
    [[nodiscard]] static std::int64_t executionBudget(const Activity& step, const StepType& type);
    void executeBudgeted(const Activity& step, const RunScope& scope, const StepType& type);
    void dispatch(const Activity& step, const RunScope& scope, const StepType& type);
    [[nodiscard]] bool isStopRequested() const { return stopToken().stop_requested(); }
    // Sends the event as it is; for texts already masked.
    void send(const RunEvent& event);

    AutomationDriver& m_driver;
    RunClock* m_clock; // never null; replaced only between runs
    EventCallback m_onEvent;
    StepHandlers m_handlers;
    double m_minimumStepGap = 0;         // of the run in progress; run worker only
    mutable std::mutex m_variablesMutex; // guards replacing m_variables; the worker alone replaces it
    std::shared_ptr<RunVariables> m_variables;
    mutable std::mutex m_stopMutex; // guards replacing m_runStop; the worker alone replaces it
    std::stop_source m_runStop;
    std::vector<const RunVariables*> m_activeStores; // stores of the lists running now; run worker only
    int m_runDepth = 0;                        // runs in progress on the worker (a handler may nest one)
    std::vector<std::stop_source> m_stepStops; // innermost budget last; run worker only
    std::unique_ptr<RunTimer> m_timer;         // one timer thread per run serves every deadline
};

} // namespace vantrel
