// Runner/WorkflowRunner.cpp: the run, the step loop, execution budgets and the display texts of steps.
#include "VantrelCore/Runner/WorkflowRunner.h"

#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/RunClock.h"
#include "VantrelCore/Runner/RunTimer.h"
#include "VantrelCore/Runner/SecureNamesInternal.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Support/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel {

namespace {

constexpr std::int64_t kDefaultBudgetMs = 10000;
constexpr std::int64_t kBudgetMarginMs = 5000;
// The owner keeps the gap within a minute; a gap whose nanoseconds would not fit in 64 unsigned bits
// (about 584 years) saturates there instead of overflowing.
constexpr double kLongestGapMs = 18446744073709.0;

// The truth rule of declared-variable entries; absence is false. Steps' own flags read by the same rule
// through `isTruthy`.
bool isTrue(const JSONValue* value) {
    return value != nullptr && value->boolValue().value_or(false);
}

std::optional<std::int64_t> intValueOf(const JSONValue* value) {
    if (value == nullptr) return std::nullopt;
    return value->intValue();
}

// Property lookup (inside "properties" first, then the top level) with the properties object found
// once, for the several keys the step loop reads of every step. JSON null counts as absent.
class StepProperties {
public:
    explicit StepProperties(const Activity& step)
        : m_top(step.raw()) {
        if (const JSONValue* properties = m_top.find("properties")) m_properties = properties->asObject();
    }
    [[nodiscard]] const JSONValue* find(std::string_view key) const {
        const JSONValue* value = m_properties != nullptr ? m_properties->find(key) : nullptr;
        if (value == nullptr) value = m_top.find(key);
        return value != nullptr && !value->isNull() ? value : nullptr;
    }

private:
    const JSONObject& m_top;
    const JSONObject* m_properties = nullptr;
};

} // namespace

WorkflowRunner::StepRunFailure::StepRunFailure(std::string stepID, std::string name, std::string message,
                                               std::exception_ptr underlying)
    : std::runtime_error(message)
    , stepID(std::move(stepID))
    , name(std::move(name))
    , message(std::move(message))
    , underlying(std::move(underlying)) {}

WorkflowRunner::WorkflowRunner(AutomationDriver& driver, EventCallback onEvent, StepHandlers handlers)
    : m_driver(driver)
    , m_clock(&RunClock::system())
    , m_onEvent(std::move(onEvent))
    , m_handlers(std::move(handlers))
    , m_variables(std::make_shared<RunVariables>()) {}

WorkflowRunner::~WorkflowRunner() = default;

std::shared_ptr<RunVariables> WorkflowRunner::variables() const {
    std::lock_guard lock(m_variablesMutex);
    return m_variables;
}

void WorkflowRunner::requestStop() {
    std::stop_source source;
    {
        std::lock_guard lock(m_stopMutex);
        source = m_runStop;
    }
    source.request_stop();
}

std::map<std::string, std::string> WorkflowRunner::declaredVariables(const Workflow& workflow) {
    std::map<std::string, std::string> declared;
    const JSONValue* entries = workflow.raw.find("variables");
    if (entries == nullptr || !entries->isArray()) return declared;
    for (const JSONValue& entry : *entries->asArray()) {
        if (!entry.isObject()) continue;
        if (isTrue(entry["isDisabled"])) continue;
        const JSONValue* nameValue = entry["name"];
        const auto name = nameValue != nullptr ? nameValue->stringValue() : std::nullopt;
        if (!name || name->empty()) continue;
        std::string value;
        for (const std::string_view key : {"value", "defaultValue", "default"}) {
            if (const JSONValue* given = entry[key]) {
                value = plainText(*given);
                break;
            }
        }
        if (value.empty()) {
            const JSONValue* typeValue = entry["type"];
            const auto type = typeValue != nullptr ? typeValue->stringValue() : std::nullopt;
            if (type == "list") value = "[]";
            if (type == "dictionary") value = "{}";
        }
        declared[*name] = std::move(value);
    }
    return declared;
}

void markSecureNames(const Workflow& workflow, RunVariables& variables) {
    const JSONValue* entries = workflow.raw.find("variables");
    if (entries == nullptr || !entries->isArray()) return;
    for (const JSONValue& entry : *entries->asArray()) {
        if (!entry.isObject() || !isTrue(entry["isSecure"])) continue;
        const JSONValue* nameValue = entry["name"];
        if (nameValue == nullptr) continue;
        if (auto name = nameValue->stringValue()) variables.markSensitive(*name);
    }
}

std::string WorkflowRunner::displayName(const Activity& step) {
    if (const JSONValue* name = step.raw().find("name")) {
        if (auto text = name->stringValue(); text && !text->empty()) return *text;
    }
    if (const JSONValue* customName = step.property("customName")) {
        if (auto text = customName->stringValue()) return *text;
    }
    if (const JSONValue* type = step.raw().find("type")) {
        if (auto text = type->stringValue()) return *text;
    }
    return {};
}

std::string WorkflowRunner::describe(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const StepRunFailure*>(&error)) return failure->message;
    if (const auto* failure = dynamic_cast<const StepFailure*>(&error)) return failure->message();
    return error.what();
}

std::string WorkflowRunner::describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& failure) {
        return describe(failure);
    } catch (const Cancelled&) {
        return "The run was stopped.";
    } catch (const LoopSignal&) {
        return "Break and Continue can only be used inside a loop.";
    } catch (...) {
        return "An unknown error occurred.";
    }
}

RunOutcome WorkflowRunner::run(const Workflow& workflow, const RunSettings& settings) {
    auto store = std::make_shared<RunVariables>(declaredVariables(workflow));
    markSecureNames(workflow, *store);
    {
        std::lock_guard lock(m_variablesMutex);
        m_variables = store;
    }
    const RunScope top{store, 0, {}, nullptr, {}, settings.workflowFolder};
    // A run nested inside a handler has its own gap; the outer run's comes back when it ends.
    const double outerGap = std::exchange(m_minimumStepGap, settings.minimumStepGap);
    ++m_runDepth;
    // Waits below interfaces that take no token (the accessibility services) still end with the run.
    const StopBinding bound(stopToken());

    RunOutcome outcome = RunOutcome::completed();
    try {
        executeList(workflow.activities, top);
    } catch (const Cancelled&) {
        outcome = RunOutcome::stopped();
    } catch (const StepRunFailure& failure) {
        // Masked where the step failed, with the secrets of every list then running in view.
        outcome = RunOutcome::failed(failure.stepID, failure.name, failure.message);
    } catch (const LoopSignal&) {
        outcome = RunOutcome::failed({}, workflow.name(), describe(std::current_exception()));
    } catch (...) { // the run is the worker's entry point: every error becomes an outcome
        outcome = isStopRequested()
                      ? RunOutcome::stopped()
                      : RunOutcome::failed({}, workflow.name(), masked(describe(std::current_exception())));
    }

    // The timer thread lives for one run; a stop requested during this run must not stop the next one.
    // A run nested inside a handler leaves both to the outer run, whose budgets still use them.
    m_minimumStepGap = outerGap;
    if (--m_runDepth == 0) {
        m_timer.reset();
        std::lock_guard lock(m_stopMutex);
        m_runStop = std::stop_source();
    }
    return outcome;
}

void WorkflowRunner::executeList(const std::vector<Activity>& steps, const RunScope& scope) {
    // Remembers the stores of the running lists so that emitted texts can mask their secrets.
    struct ActiveStore {
        WorkflowRunner& runner;
        bool pushed;
        ActiveStore(WorkflowRunner& owner, const RunVariables* store)
            : runner(owner)
            , pushed(store != nullptr && std::find(owner.m_activeStores.begin(), owner.m_activeStores.end(),
                                                   store) == owner.m_activeStores.end()) {
            if (pushed) runner.m_activeStores.push_back(store);
        }
        ~ActiveStore() {
            if (pushed) runner.m_activeStores.pop_back();
        }
        ActiveStore(const ActiveStore&) = delete;
        ActiveStore& operator=(const ActiveStore&) = delete;
    };
    const ActiveStore active(*this, scope.variables.get());

    for (const Activity& step : steps) {
        throwIfStopped(stopToken());
        std::string id = step.id();
        if (!step.enabled()) {
            send(StepFinishedEvent{std::move(id), StepOutcome::skipped()});
            continue;
        }
        const StepType& type = StepTypes::of(step.type());
        std::string name = displayName(step);
        if (isTruthy(step, "breakpoint")) {
            if (!m_driver.pause(name, "Breakpoint before this step.", visibleVariables(scope), stopToken())) {
                requestStop();
                throw Cancelled{};
            }
        }
        send(StepStartedEvent{id, name});
        try {
            executeBudgeted(step, scope, type);
        } catch (const Cancelled&) {
            send(StepFinishedEvent{id, StepOutcome::skipped()});
            throw;
        } catch (const LoopSignal&) {
            send(StepFinishedEvent{id, StepOutcome::done()});
            throw;
        } catch (const std::exception& error) {
            // A stopped request, process or wait often surfaces as a failure; the user asked to stop.
            if (isStopRequested()) {
                send(StepFinishedEvent{id, StepOutcome::skipped()});
                throw Cancelled{};
            }
            // A failure from a nested list was masked where it happened, with that list's secrets in
            // view (a called workflow's store is gone by now); masking it again could only garble it.
            const auto* nested = dynamic_cast<const StepRunFailure*>(&error);
            std::string message = nested != nullptr ? nested->message : masked(describe(error));
            send(StepFinishedEvent{id, StepOutcome::failed(message)});
            if (isTruthy(step, "continueOnError")) {
                send(LogEvent{masked(name) + ": " + message + " (continuing)", LogLevel::warning});
                continue;
            }
            if (nested != nullptr) throw;
            throw StepRunFailure(std::move(id), std::move(name), std::move(message),
                                 std::current_exception());
        }
        // Not above 0 includes NaN: no gap.
        if (!(m_minimumStepGap > 0) || !type.isUserInterface) {
            send(StepFinishedEvent{std::move(id), StepOutcome::done()});
            continue;
        }
        send(StepFinishedEvent{id, StepOutcome::done()});
        try {
            sleepGap();
        } catch (const Cancelled&) {
            send(StepFinishedEvent{id, StepOutcome::skipped()});
            throw;
        }
    }
}

void WorkflowRunner::sleepGap() {
    const double milliseconds = std::ceil(std::min(m_minimumStepGap * 1000.0, kLongestGapMs));
    sleep(std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds)));
}

std::int64_t WorkflowRunner::executionBudget(const Activity& step) {
    return executionBudget(step, StepTypes::of(step.type()));
}

std::int64_t WorkflowRunner::executionBudget(const Activity& step, const StepType& type) {
    const StepProperties properties(step);
    const JSONValue* explicitBudget = properties.find("executionTimeoutMs");
    std::int64_t budget = type.isUnbudgeted ? 0 : kDefaultBudgetMs;
    if (explicitBudget != nullptr) {
        // Present with any value: its own time-outs are not looked at.
        return explicitBudget->intValue().value_or(budget);
    }
    if (budget <= 0) return budget;
    std::optional<std::int64_t> largest;
    const auto consider = [&](std::optional<std::int64_t> candidate) {
        if (candidate) largest = std::max(largest.value_or(*candidate), *candidate);
    };
    consider(intValueOf(properties.find("timeout")));
    consider(intValueOf(properties.find("timeoutMs")));
    if (const auto seconds = intValueOf(properties.find("timeoutSeconds"))) {
        consider(saturatingMultiply(*seconds, 1000));
    }
    return std::max(budget, saturatingAdd(largest.value_or(0), kBudgetMarginMs));
}

void WorkflowRunner::executeBudgeted(const Activity& step, const RunScope& scope) {
    executeBudgeted(step, scope, StepTypes::of(step.type()));
}

void WorkflowRunner::executeBudgeted(const Activity& step, const RunScope& scope, const StepType& type) {
    const std::int64_t budget = executionBudget(step, type);
    if (budget <= 0) {
        dispatch(step, scope, type);
        return;
    }

    const std::stop_token parent = stopToken();
    std::stop_source budgetStop;
    // Only forwards the stop; never blocks.
    const std::stop_callback forward(parent, [budgetStop]() mutable { budgetStop.request_stop(); });
    if (!m_timer) m_timer = std::make_unique<RunTimer>();
    struct Registration {
        WorkflowRunner& runner;
        RunTimer::Id id;
        ~Registration() {
            (void)runner.m_timer->remove(id);
            runner.m_stepStops.pop_back();
        }
    };
    const RunTimer::Id id = m_timer->add(RunTimer::deadlineAfter(budget), budgetStop);
    m_stepStops.push_back(budgetStop);
    const Registration registration{*this, id};
    const StopBinding bound(budgetStop.get_token());

    // The deadline won the race when the timer had already taken it by the time the step ended, unless
    // the stop came from the run (or an enclosing budget) instead.
    const auto timedOut = [&] { return !m_timer->remove(id) && !parent.stop_requested(); };
    const auto timeoutFailure = [&] {
        const std::string stepName = step.name();
        return StepFailure("Activity \u201c" + (stepName.empty() ? step.type() : stepName) +
                           "\u201d exceeded its execution timeout of " + std::to_string(budget) + " ms.");
    };
    try {
        dispatch(step, scope, type);
    } catch (const Cancelled&) {
        if (timedOut()) throw timeoutFailure();
        throw;
    } catch (const LoopSignal&) {
        if (timedOut()) throw timeoutFailure();
        throw;
    } catch (const std::exception&) {
        if (timedOut()) throw timeoutFailure();
        throw;
    }
    if (timedOut()) throw timeoutFailure();
}

} // namespace vantrel
