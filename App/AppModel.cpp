// App/AppModel.cpp: the model's creation, settings, navigation, selection and status line.
#include "App/AppModel.h"

#include "App/BackgroundCalls.h"
#include "App/DesktopServices.h"
#include "App/GuiLink.h"
#include "App/RunWorker.h"
#include "App/Settings.h"
#include "App/UiServices.h"
#include "App/VantrelPaths.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

namespace vantrel {

std::string_view modeText(VantrelMode mode) {
    switch (mode) {
    case VantrelMode::home:
        return "home";
    case VantrelMode::lite:
        return "lite";
    case VantrelMode::pro:
        return "pro";
    }
    return "home";
}

namespace {

// The ids of the step list that holds the step, in order; empty when no list does. The top-level list
// is searched first, as `Workflow::siblings` does, and read in place: a click in a long flat project
// must not copy every step or every id. The views point into the workflow or into `owned`.
std::vector<std::string_view> siblingIds(const Workflow& workflow, const std::string& stepId,
                                         std::vector<Activity>& nested, std::deque<std::string>& owned) {
    const auto idOf = [&](const Activity& step) -> std::string_view {
        const JSONValue* id = step.raw().find("id");
        if (const std::string* text = id ? id->asString() : nullptr) return *text;
        return owned.emplace_back(step.id()); // a number as id: its text form
    };
    // One pass over the top-level list both reads its ids and tells whether the step is there.
    std::vector<std::string_view> ids;
    ids.reserve(workflow.activities.size());
    bool found = false;
    for (const Activity& step : workflow.activities) {
        ids.push_back(idOf(step));
        found = found || ids.back() == stepId;
    }
    if (found) return ids;
    ids.clear();
    nested = workflow.siblings(stepId);
    for (const Activity& step : nested)
        ids.push_back(idOf(step));
    return ids;
}

// The first eight bytes of an id as one number that orders as the text does (zero-padded when shorter,
// so equal numbers still need the texts compared).
std::uint64_t idPrefix(std::string_view id) {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, id.data(), std::min<std::size_t>(8, id.size()));
    std::uint64_t prefix = 0;
    for (unsigned char byte : bytes)
        prefix = prefix << 8 | byte;
    return prefix;
}

// A set of the ids, built from sorted input so that each insertion lands at the end. A long range
// holds thousands of ids: they are sorted by a number taken from each once, not by reaching into
// every text at each comparison.
std::set<std::string> idSet(const std::vector<std::string_view>& ids) {
    std::vector<std::pair<std::uint64_t, std::string_view>> keyed;
    keyed.reserve(ids.size());
    for (std::string_view id : ids)
        keyed.emplace_back(idPrefix(id), id);
    std::sort(keyed.begin(), keyed.end());
    std::set<std::string> set;
    for (const auto& [prefix, id] : keyed)
        set.emplace_hint(set.end(), id);
    return set;
}

} // namespace

AppModel::AppModel(Settings& settings, UiServices& ui, DesktopServices& desktop,
                   std::unique_ptr<TaskStore> store, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_ui(ui)
    , m_desktop(desktop)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
    , m_history(std::make_unique<RunHistoryStore>(VantrelPaths::root(settings))) {
    // Checks only: nothing is requested at launch.
    m_accessibilityGranted = m_desktop.accessibilityGranted();
    m_inputMonitoringGranted = m_desktop.inputMonitoringGranted();
    m_runStarted = m_clock();
    m_scheduler = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
        QTimer::singleShot(delay, context, std::move(work));
    };
    m_store = store ? std::move(store) : std::make_unique<TaskStore>(TaskStore::defaultFolder(settings));
    m_link = std::make_shared<GuiLink>();
    m_background = std::make_unique<BackgroundCalls>(m_link);
    if (!m_store->tasks().empty()) m_selection = m_store->tasks().front().id;
    // A project changed by anything but the model's own edits is snapshotted afresh at its next edit.
    connect(m_store.get(), &TaskStore::tasksChanged, this, [this] {
        if (!m_savingEdit) m_current.clear();
    });
    // The model is the context object: once it is gone the connection is, too.
    connect(&m_ui, &UiServices::applicationBecameActive, this, &AppModel::refreshPermissions);
}

AppModel::~AppModel() {
    // From here on no worker reaches the model; what they queued before dies with it.
    m_link->cut();
    if (m_run) {
        m_run->requestStop();
        // A step that ignores the stop keeps its worker busy: it is left to the process's exit with
        // the runner and driver it uses, rather than freed under it or waited for without end.
        if (!m_run->waitForEnd(kQuitWait)) (void)m_run.release();
    }
    m_run.reset();
    m_background.reset();
}

void AppModel::setTimerScheduler(TimerScheduler scheduler) {
    m_scheduler = std::move(scheduler);
}

void AppModel::after(std::chrono::milliseconds delay, std::function<void()> work) {
    m_scheduler(delay, this, std::move(work));
}

int AppModel::maxGroupDepth() const {
    return static_cast<int>(m_settings.maxGroupDepth());
}

std::string AppModel::defaultEditor() const {
    return m_settings.defaultEditor();
}

std::string AppModel::lastEditor() const {
    return m_settings.editorView();
}

std::int64_t AppModel::minimumStepGapMs() const {
    return m_settings.minimumStepGapMs();
}

bool AppModel::showRecordingToolbar() const {
    return m_settings.showRecordingToolbar();
}

const VantrelTask* AppModel::storedTask(const std::string& taskId) const {
    const auto& tasks = m_store->tasks();
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&](const VantrelTask& t) { return t.id == taskId; });
    return found == tasks.end() ? nullptr : &*found;
}

const VantrelTask* AppModel::selectedTask() const {
    return m_selection ? storedTask(*m_selection) : nullptr;
}

void AppModel::setStepSelection(std::set<std::string> ids, std::optional<std::string> anchor,
                                std::optional<std::string> focused) {
    if (ids == m_selectedStepIDs && anchor == m_selectionAnchor && focused == m_selectedStepID) return;
    m_selectedStepIDs = std::move(ids);
    m_selectionAnchor = std::move(anchor);
    m_selectedStepID = std::move(focused);
    Q_EMIT stepSelectionChanged();
}

void AppModel::setSelectedStepID(std::optional<std::string> stepId) {
    if (!stepId) {
        setStepSelection({}, m_selectionAnchor, std::nullopt);
    } else if (!m_selectedStepIDs.contains(*stepId)) {
        setStepSelection({*stepId}, stepId, stepId);
    } else {
        setStepSelection(m_selectedStepIDs, m_selectionAnchor, std::move(stepId));
    }
}

void AppModel::setFocusedGroup(std::optional<std::string> groupId,
                               std::vector<std::optional<std::string>> stack) {
    if (groupId == m_focusedGroupID && stack == m_groupStack) return;
    m_focusedGroupID = std::move(groupId);
    m_groupStack = std::move(stack);
    Q_EMIT groupFocusChanged();
}

VantrelMode AppModel::editingMode() const {
    const std::string editor = m_settings.defaultEditor();
    if (editor == "pro") return VantrelMode::pro;
    if (editor == "last" && m_settings.editorView() == "pro") return VantrelMode::pro;
    return VantrelMode::lite;
}

void AppModel::setMode(VantrelMode mode) {
    if (busy()) return;
    if (mode != VantrelMode::home) m_settings.setEditorView(modeText(mode));
    if (m_mode == mode) return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void AppModel::open(const std::string& taskId) {
    if (busy()) return;
    select(taskId);
    const VantrelMode mode = editingMode();
    if (m_mode == mode) return;
    m_mode = mode;
    Q_EMIT modeChanged();
}

void AppModel::select(const std::string& taskId) {
    if (m_selection != taskId) {
        setSelectedStepID(std::nullopt);
        setFocusedGroup(std::nullopt, {});
        // A run keeps its log and states, so the running project's cards go on showing them.
        if (!m_isRunning && (!m_log.empty() || m_lastOutcome || !m_stepStates.empty() || m_runningTaskID)) {
            m_log.clear();
            m_lastOutcome.reset();
            m_stepStates.clear();
            m_lastStarted = nullptr;
            m_runningTaskID.reset();
            Q_EMIT runStateChanged();
        }
        m_selection = taskId;
        Q_EMIT selectionChanged();
    }
}

void AppModel::selectStep(const std::string& stepId, const std::string& taskId,
                          Qt::KeyboardModifiers modifiers) {
    // Control plays the part of the other platform's Command key; other modifiers do not count.
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const VantrelTask* task = storedTask(taskId);
    std::vector<Activity> nested;
    std::deque<std::string> owned;
    const std::vector<std::string_view> siblings =
        task ? siblingIds(task->workflow, stepId, nested, owned) : std::vector<std::string_view>{};
    const auto position = [&](std::string_view id) {
        return std::find(siblings.begin(), siblings.end(), id);
    };
    const auto selectedSiblings = [&] {
        std::vector<std::string_view> kept;
        for (std::string_view id : siblings)
            if (m_selectedStepIDs.contains(std::string(id))) kept.push_back(id);
        return kept;
    };

    if (shift && m_selectionAnchor) {
        const auto anchor = position(*m_selectionAnchor);
        const auto clicked = position(stepId);
        if (anchor != siblings.end() && clicked != siblings.end()) {
            const auto [first, last] = std::minmax(anchor, clicked);
            std::vector<std::string_view> range(first, last + 1);
            if (command) {
                const std::vector<std::string_view> previous = selectedSiblings();
                range.insert(range.end(), previous.begin(), previous.end());
            }
            setStepSelection(idSet(range), m_selectionAnchor, stepId);
            return;
        }
    }
    if (command) {
        std::set<std::string> kept = idSet(selectedSiblings());
        if (!kept.erase(stepId)) kept.insert(stepId);
        std::optional<std::string> focused;
        if (kept.contains(stepId)) {
            focused = stepId;
        } else {
            // The first remaining selected step in sibling order, so the focus is the same every time.
            const auto first = std::find_if(siblings.begin(), siblings.end(), [&](std::string_view id) {
                return kept.contains(std::string(id));
            });
            if (first != siblings.end()) focused = std::string(*first);
        }
        setStepSelection(std::move(kept), stepId, std::move(focused));
        return;
    }
    setStepSelection({stepId}, stepId, stepId);
}

void AppModel::enterGroup(const std::string& groupId) {
    if (m_focusedGroupID == groupId) return;
    std::vector<std::optional<std::string>> stack = m_groupStack;
    stack.push_back(m_focusedGroupID);
    setFocusedGroup(groupId, std::move(stack));
    setSelectedStepID(std::nullopt);
}

void AppModel::backFromGroup() {
    if (!m_focusedGroupID) return;
    std::vector<std::optional<std::string>> stack = m_groupStack;
    std::optional<std::string> previous;
    if (!stack.empty()) {
        previous = std::move(stack.back());
        stack.pop_back();
    }
    setFocusedGroup(std::move(previous), std::move(stack));
    setSelectedStepID(std::nullopt);
}

void AppModel::refreshPermissions() {
    const bool accessibility = m_desktop.accessibilityGranted();
    const bool inputMonitoring = m_desktop.inputMonitoringGranted();
    if (accessibility == m_accessibilityGranted && inputMonitoring == m_inputMonitoringGranted) return;
    m_accessibilityGranted = accessibility;
    m_inputMonitoringGranted = inputMonitoring;
    Q_EMIT permissionsChanged();
}

void AppModel::setShowSettings(bool shown) {
    if (m_showSettings == shown) return;
    m_showSettings = shown;
    Q_EMIT showSettingsChanged();
}

std::string AppModel::executionStatus() const {
    if (m_isRecording) {
        return "Recording \u00B7 " + std::to_string(m_recordedCount) + " step" +
               (m_recordedCount == 1 ? "" : "s") + " \u00B7 Press Stop recording when you are done";
    }
    if (m_isRunning) return "Execution: Running \u00B7 " + m_currentStep;
    if (!m_lastOutcome) return "Execution: Idle";
    switch (m_lastOutcome->kind) {
    case RunOutcome::Kind::completed:
        return "Execution: Completed";
    case RunOutcome::Kind::stopped:
        return "Execution: Stopped";
    case RunOutcome::Kind::failed:
        break;
    }
    return "Execution: Failed at \u201C" + m_lastOutcome->name + "\u201D \u00B7 " + m_lastOutcome->message;
}

void AppModel::setRecording(bool recording, int recordedCount) {
    m_isRecording = recording;
    m_recordedCount = recordedCount;
    Q_EMIT recordingStateChanged();
}

void AppModel::setRunState(bool running, std::optional<std::string> runningTaskID, std::string currentStep,
                           std::optional<RunOutcome> lastOutcome) {
    m_isRunning = running;
    m_runningTaskID = std::move(runningTaskID);
    m_currentStep = std::move(currentStep);
    m_lastOutcome = std::move(lastOutcome);
    Q_EMIT runStateChanged();
}

void AppModel::setStepState(const std::string& stepId, StepRunState state) {
    m_stepStates[stepId] = std::move(state);
    Q_EMIT runStateChanged();
}

void AppModel::appendLog(LogLine line) {
    m_log.push_back(std::move(line));
    Q_EMIT runStateChanged();
}

void AppModel::setNotice(std::optional<std::string> text) {
    if (m_notice == text) return;
    m_notice = std::move(text);
    Q_EMIT noticeChanged();
}

} // namespace vantrel
