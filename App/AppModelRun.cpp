// App/AppModelRun.cpp: the run road: the gates, the run on its worker, its events applied in batches,
// its end and history record, repeating a history run, showing a step's target and quitting.
#include "App/AppModel.h"
#include "App/BackgroundCalls.h"
#include "App/GuiLink.h"
#include "App/RunWorker.h"
#include "App/Settings.h"
#include "App/UiServices.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Runner/ActivitySupport.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/UUID.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

constexpr const char* kRunNeedsAccessibility =
    "Running clicks and typing needs Accessibility. Allow Orvo Vantrel in Settings, then try again.";
constexpr const char* kFixStepsFirst = "Fix the steps marked in red before running.";
constexpr const char* kUnreadableCopy = "This run could not be repeated: its saved copy is unreadable.";
constexpr const char* kNoTarget = "This step has no target.";
constexpr std::string_view kStarting = "Starting\u2026";

// About this much work is applied per turn of the event loop, so the window repaints and its timers
// run however fast the run goes.
constexpr std::chrono::milliseconds kTurnBudget{20};

// Walks the lists in place, in pre-order, copying only nested lists: a long flat project is scanned
// without copying its steps.
[[nodiscard]] bool needsAccessibility(const std::vector<Activity>& steps) {
    for (const Activity& step : steps) {
        if (step.enabled() && StepTypes::of(step.type()).needsAccessibility) return true;
        for (std::string_view key : step.presentChildKeys()) {
            if (!isShadowedAlias(step, key) && needsAccessibility(step.children(key))) return true;
        }
    }
    return false;
}

[[nodiscard]] std::string droppedLinesText(std::size_t count) {
    return "\u2026 " + std::to_string(count) + " earlier lines are not shown";
}

} // namespace

double AppModel::stepGapSeconds(std::optional<std::int64_t> storedMs) {
    const std::int64_t ms = std::clamp<std::int64_t>(storedMs.value_or(100), 0, 60000);
    return ms < 1 ? 0.0 : static_cast<double>(ms) / 1000.0;
}

std::vector<RunIssue> AppModel::issues(const std::string& taskId) const {
    const VantrelTask* task = storedTask(taskId);
    return task ? ActivitySupport::issues(task->workflow) : std::vector<RunIssue>{};
}

void AppModel::run(const std::string& taskId) {
    const VantrelTask* task = storedTask(taskId);
    if (!task) return;
    // Relative workflow calls are found beside the project's file.
    startRun(task->workflow, taskId, parentPath(task->url));
}

void AppModel::repeatRun(const RunRecord& record) {
    // Every project lives in the store's folder, so a relative workflow call resolves as it did when
    // the run was first made, whatever folder the application was started from. The copy is read and
    // decoded on the run's worker: a large one takes a while.
    startRun(record.workflow, std::nullopt, m_store->folder());
}

void AppModel::startRun(std::variant<Workflow, WorkflowCopy> source, std::optional<std::string> taskId,
                        std::optional<std::string> workflowFolder) {
    if (m_isRunning || m_isRecording) return;
    refreshPermissions();
    // Decoding a history copy, the permission scan, the validation and the encoding of a large project
    // take a while: they run on the run's worker, which hands its verdict over before any step. Until
    // it has been applied the model is busy and shows the run starting, so nothing else starts
    // meanwhile and Stop already works; a refusal then puts everything back as it was.
    m_isRunning = true;
    m_runningTaskBeforeStart = std::exchange(m_runningTaskID, std::move(taskId));
    m_stepBeforeStart = std::exchange(m_currentStep, std::string(kStarting));
    // A target search still under way belongs to the time before the run: its result is dropped.
    m_runGeneration = ++m_generation;
    m_showTargetStop.request_stop();
    m_desktop.startEscapeWatcher(m_guard.bind([](AppModel& model) { model.stopRun(); }));
    showRunHUD(m_currentStep);

    const RunSettings settings{stepGapSeconds(m_settings.storedMinimumStepGapMs()),
                               std::move(workflowFolder)};
    const std::uint64_t generation = m_runGeneration;
    m_run = std::make_unique<RunWorker>(
        [granted = m_accessibilityGranted](const Workflow& run) {
            RunStart start;
            start.hides = needsAccessibility(run.activities);
            if (start.hides && !granted) {
                start.kind = RunStart::Kind::needsAccessibility;
                return start;
            }
            const std::vector<RunIssue> findings = ActivitySupport::issues(run);
            if (std::any_of(findings.begin(), findings.end(),
                            [](const RunIssue& issue) { return issue.blocking; }))
                start.kind = RunStart::Kind::hasBlockingFindings;
            return start;
        },
        standardStepHandlers(), std::move(source), settings,
        [link = m_link, this, generation] { link->async([this, generation] { runTurn(generation); }); });
    Q_EMIT runStateChanged();
}

bool AppModel::applyStart(RunStart start) {
    using Kind = RunStart::Kind;
    if (start.kind != Kind::accepted) {
        // The worker has handed over its last item and only returns now. A refused run leaves the
        // state of the last run as it was.
        m_run.reset();
        m_desktop.stopEscapeWatcher();
        m_desktop.hideHeadsUp();
        m_isRunning = false;
        const std::optional<std::string> refused =
            std::exchange(m_runningTaskID, std::exchange(m_runningTaskBeforeStart, std::nullopt));
        m_currentStep = std::exchange(m_stepBeforeStart, std::string());
        Q_EMIT runStateChanged();
        if (start.kind == Kind::needsAccessibility) {
            setNotice(kRunNeedsAccessibility);
        } else if (start.kind == Kind::unreadableCopy) {
            setNotice(kUnreadableCopy);
        } else {
            setNotice(kFixStepsFirst);
            // The project's editor shows the steps marked in red.
            if (refused && storedTask(*refused)) open(*refused);
        }
        return false;
    }
    m_runningTaskBeforeStart.reset();
    m_stepBeforeStart.clear();
    m_stepStates.clear();
    m_lastStarted = nullptr;
    m_log.clear();
    m_droppedLogLines = 0;
    m_runName = std::move(start.name);
    addLogLine("Started \u201C" + m_runName + "\u201D", LogLevel::info);
    m_lastOutcome.reset();
    m_runStarted = m_clock();
    m_runStartedSteady = std::chrono::steady_clock::now();
    m_runSnapshot = WorkflowCopy(); // encoded by the worker, off the GUI thread, before it runs
    if (start.hides) m_ui.hideMainWindow();
    // Only now, with the application out of the way, may a step act on the screen.
    m_run->proceed(m_desktop.makeRunDriver());
    return true;
}

void AppModel::stopRun() {
    if (m_run) m_run->requestStop();
}

void AppModel::runTurn(std::uint64_t generation) {
    if (!m_run || generation != m_runGeneration) return; // a turn of an earlier run
    RunWorker& worker = *m_run;
    std::deque<RunWorker::Item>& items = worker.beginTurn();

    const auto deadline = std::chrono::steady_clock::now() + kTurnBudget;
    bool stepStarted = false;
    std::optional<RunOutcome> outcome;
    std::size_t applied = 0;
    while (!items.empty()) {
        RunWorker::Item& item = items.front();
        if (RunOutcome* end = std::get_if<RunOutcome>(&item)) {
            outcome = std::move(*end);
            items.pop_front();
            break;
        }
        if (RunStart* start = std::get_if<RunStart>(&item)) {
            RunStart verdict = std::move(*start);
            items.pop_front();
            if (!applyStart(std::move(verdict))) return; // the worker is gone with its queue
            ++applied;
            continue;
        }
        handle(std::get<RunEvent>(std::move(item)), stepStarted);
        items.pop_front();
        ++applied;
        if (applied % 32 == 0 && std::chrono::steady_clock::now() >= deadline) break;
    }
    if (outcome) {
        // The worker has handed over its last item and only returns now; it is joined once the run's
        // end has been applied.
        const std::unique_ptr<RunWorker> ended = std::move(m_run);
        m_runSnapshot = ended->takeSnapshot();
        finishRun(*outcome);
        return;
    }
    if (applied > 0) {
        enforceLogLimit();
        // One panel refresh per batch, with the newest step: a run of many fast steps does not
        // rebuild the panel for each of them.
        if (stepStarted) showRunHUD(m_currentStep);
        Q_EMIT runStateChanged();
    }
    worker.applied(applied);
    if (!items.empty() || worker.hasQueued()) worker.requestTurn();
}

void AppModel::handle(RunEvent&& event, bool& stepStarted) {
    // The event is applied once and then dropped: its texts are moved, not copied.
    if (auto* started = std::get_if<StepStartedEvent>(&event)) {
        m_lastStarted =
            &*m_stepStates.insert_or_assign(std::move(started->id), StepRunState::running()).first;
        m_currentStep = std::move(started->name);
        stepStarted = true;
    } else if (auto* finished = std::get_if<StepFinishedEvent>(&event)) {
        // Most steps end right after they start: their entry is at hand without a search.
        if (!m_lastStarted || m_lastStarted->first != finished->id)
            m_lastStarted = &*m_stepStates.try_emplace(finished->id).first;
        StepRunState& state = m_lastStarted->second;
        switch (finished->outcome.kind) {
        case StepOutcome::Kind::done:
            state = StepRunState::done();
            break;
        case StepOutcome::Kind::skipped:
            state = StepRunState::skipped();
            break;
        case StepOutcome::Kind::failed:
            state = StepRunState::failed(finished->outcome.message);
            addLogLine("Failed: " + finished->outcome.message, LogLevel::error);
            break;
        }
    } else if (auto* log = std::get_if<LogEvent>(&event)) {
        if (log->level != LogLevel::debug) addLogLine(std::move(log->text), log->level);
    }
    // Variable events are not shown.
}

void AppModel::finishRun(const RunOutcome& outcome) {
    m_desktop.stopEscapeWatcher();
    m_desktop.hideHeadsUp();
    m_isRunning = false;
    m_lastOutcome = outcome;
    std::string status;
    switch (outcome.kind) {
    case RunOutcome::Kind::completed:
        addLogLine("Completed", LogLevel::info);
        status = "Completed";
        break;
    case RunOutcome::Kind::stopped:
        addLogLine("Stopped", LogLevel::warning);
        status = "Stopped";
        break;
    case RunOutcome::Kind::failed:
        addLogLine("Stopped at \u201C" + outcome.name + "\u201D", LogLevel::error);
        status = "Failed";
        break;
    }
    enforceLogLimit();

    RunRecord record;
    record.name = m_runName;
    record.startedAt = m_runStarted;
    record.status = std::move(status);
    // Measured on the monotonic clock: a change of the wall clock during the run changes nothing.
    record.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - m_runStartedSteady)
                            .count();
    record.workflow = std::move(m_runSnapshot);
    m_history->add(std::move(record));
    m_ui.showMainWindow();
    Q_EMIT runStateChanged();
}

void AppModel::showRunHUD(const std::string& step) {
    m_desktop.showRunDisplay({"Running", step, DesktopServices::kAccent, "Stop (Esc)"},
                             m_guard.bind([](AppModel& model) { model.stopRun(); }));
}

void AppModel::addLogLine(std::string text, LogLevel level) {
    m_log.push_back({makeUUID(), m_clock(), std::move(text), level});
}

void AppModel::enforceLogLimit() {
    // The first line ("Started …") stays, and once lines were dropped the second counts them.
    const std::size_t head = m_droppedLogLines > 0 ? 2 : 1;
    if (m_log.size() <= head + kLogLimit) return;
    const std::size_t excess = m_log.size() - head - kLogLimit;
    m_log.erase(m_log.begin() + static_cast<std::ptrdiff_t>(head),
                m_log.begin() + static_cast<std::ptrdiff_t>(head + excess));
    m_droppedLogLines += excess;
    if (head == 1) {
        m_log.insert(m_log.begin() + 1,
                     {makeUUID(), m_clock(), droppedLinesText(m_droppedLogLines), LogLevel::info});
    } else {
        m_log[1].text = droppedLinesText(m_droppedLogLines);
    }
}

void AppModel::showTarget(const Activity& step) {
    // Whatever this search finds, an older one's result no longer counts.
    const std::uint64_t generation = ++m_generation;
    m_showTargetStop.request_stop();
    m_showTargetStop = std::stop_source();
    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element) {
        // Finite numbers only, so "inf" or "nan" text never makes a point.
        const std::optional<double> x = plainNumber(step, "x");
        const std::optional<double> y = plainNumber(step, "y");
        if (x && y && (*x != 0 || *y != 0)) {
            m_desktop.flash({*x - 12, *y - 12, 24, 24}, DesktopServices::kFlashSeconds);
        } else {
            setNotice(kNoTarget);
        }
        return;
    }
    // A search over the accessibility tree can take seconds: it runs on the background worker, and its
    // result is applied only when no newer search or run has started meanwhile.
    m_background->run(
        [this, element = *element, generation](std::stop_token stop) -> std::function<void()> {
            const std::optional<Rect> frame = m_desktop.find(element, stop);
            if (frame && !stop.stop_requested())
                (void)m_desktop.activate(element.bundleId, element.appName, stop);
            return [this, element, frame, generation] {
                if (generation != m_generation) return;
                if (frame) {
                    m_desktop.flash(*frame, DesktopServices::kFlashSeconds);
                    return;
                }
                setNotice("Could not find " + element.label() + " right now" +
                          (element.appName ? " in " + *element.appName : std::string()) +
                          ". Open that screen and try again.");
            };
        },
        m_showTargetStop.get_token());
}

void AppModel::prepareToQuit(std::chrono::milliseconds limit) {
    if (m_isRecording) stopRecording();
    if (!m_isRunning) {
        m_history->flush();
        return;
    }
    stopRun();
    // The run's end is applied by the event loop; it writes the history record.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &AppModel::runStateChanged, &loop, [this, &loop] {
        if (!m_isRunning) loop.quit();
    });
    timer.start(limit);
    if (m_isRunning) loop.exec();
    m_history->flush();
}

} // namespace vantrel
