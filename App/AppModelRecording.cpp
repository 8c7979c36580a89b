// App/AppModelRecording.cpp: the recording road: starting and stopping a recording, the recording bar
// and its toasts, pausing, entered texts and variables, waits, and picking a step's target.
#include "App/AppModel.h"
#include "App/BackgroundCalls.h"
#include "App/Settings.h"
#include "App/UiServices.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Recording/RecordingAssembler.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

constexpr const char* kRecordingNeedsPermissions =
    "Recording needs Accessibility and Input Monitoring. Allow Orvo Vantrel in Settings, then try again.";
constexpr const char* kInputNotWatched =
    "The desktop did not allow Orvo Vantrel to watch input. Check Input Monitoring in Settings.";
constexpr const char* kPickingNeedsAccessibility =
    "Picking a target needs Accessibility. Allow Orvo Vantrel in Settings, then try again.";
constexpr const char* kNothingRecorded = "Nothing was recorded.";
constexpr const char* kProjectDeleted =
    "The project was deleted during the recording; the recorded steps were not kept.";

[[nodiscard]] std::int32_t ownProcessId() {
    return static_cast<std::int32_t>(QCoreApplication::applicationPid());
}

} // namespace

void AppModel::recordNewTask() {
    const std::optional<VantrelTask> task = newTask(false);
    if (!task) return;
    setMode(VantrelMode::lite);
    startRecording(task->id, std::nullopt);
}

void AppModel::recordHere(const std::string& taskId, std::optional<std::string> afterStepId) {
    if (busy()) return;
    select(taskId);
    if (m_mode == VantrelMode::home) setMode(VantrelMode::lite);
    startRecording(taskId, std::move(afterStepId));
}

void AppModel::toggleRecording(const std::string& taskId) {
    if (m_isRecording) {
        stopRecording();
    } else {
        startRecording(taskId, std::nullopt);
    }
}

void AppModel::startRecording(const std::string& taskId, std::optional<std::string> afterStepId) {
    // Starting the recorder again would clear the steps recorded so far.
    if (m_isRecording) return;
    refreshPermissions();
    if (!m_accessibilityGranted || !m_inputMonitoringGranted) {
        setNotice(kRecordingNeedsPermissions);
        return;
    }
    m_desktop.setRecorderCallbacks({
        m_guard.bind([](AppModel& model, int count) {
            model.m_recordedCount = count;
            Q_EMIT model.recordingStateChanged();
            model.showRecordingBar();
        }),
        m_guard.bind([](AppModel& model) { model.toggleRecordingPause(); }),
        m_guard.bind([](AppModel& model) { model.stopRecording(); }),
    });
    if (!m_desktop.startRecorder()) {
        setNotice(kInputNotWatched);
        return;
    }
    m_recordingTaskID = taskId;
    m_recordingAfterStepID = std::move(afterStepId);
    m_recordingVariables.clear();
    m_recordingPaused = false;
    m_recordingToast.reset();
    m_recordedCount = 0;
    m_isRecording = true;
    ++m_recordingSession;
    m_pendingEntries = 0;
    m_entryStop = std::stop_source();
    Q_EMIT recordingStateChanged();
    showRecordingBar();
    putMainWindowAway();
}

void AppModel::showRecordingBar() {
    if (!m_isRecording) return;
    // With the toolbar switched off the bar shows only while a toast is up.
    if (!m_settings.showRecordingToolbar() && !m_recordingToast) {
        m_desktop.hideHeadsUp();
        return;
    }
    const auto action = [this](void (AppModel::*operation)()) {
        return m_guard.bind([operation](AppModel& model) { (model.*operation)(); });
    };
    m_desktop.showRecordingBar({m_recordingPaused, m_recordedCount, m_recordingToast},
                               {action(&AppModel::toggleRecordingPause),
                                m_guard.bind([](AppModel& model) { model.enterRecordedText(false); }),
                                m_guard.bind([](AppModel& model) { model.enterRecordedText(true); }),
                                action(&AppModel::addRecordedWait), action(&AppModel::stopRecording)});
}

void AppModel::flashToast(const std::string& text) {
    m_recordingToast = text;
    Q_EMIT recordingStateChanged();
    showRecordingBar();
    // A newer, different toast outlives this one's timer.
    after(kToastTime, [this, text] {
        if (m_recordingToast != text) return;
        m_recordingToast.reset();
        Q_EMIT recordingStateChanged();
        showRecordingBar();
    });
}

void AppModel::applyRecorderPause() {
    // The recorder also stays paused while the entry panel is open and while an entry is being typed,
    // so the synthetic typing is not recorded a second time.
    m_desktop.setRecorderPaused(m_recordingPaused || m_pendingEntries > 0 || m_desktop.entryPanelOpen());
}

bool AppModel::isRecordingSession(std::uint64_t session) const {
    return m_isRecording && m_recordingSession == session;
}

void AppModel::toggleRecordingPause() {
    if (!m_isRecording || m_desktop.entryPanelOpen()) return;
    m_recordingPaused = !m_recordingPaused;
    applyRecorderPause();
    flashToast(m_recordingPaused ? "Recording paused" : "Recording resumed");
}

void AppModel::addRecordedWait() {
    if (!m_isRecording || m_recordingPaused) return;
    Activity step("delay", "Wait 1 s", JSONObject{});
    step.setProperty("duration", JSONValue(1000));
    step.setProperty("platform", JSONValue("macos"));
    m_desktop.insertRecordedStep(std::move(step));
    flashToast("Added a 1 s wait");
}

void AppModel::enterRecordedText(bool variable) {
    if (!m_isRecording || m_recordingPaused || m_desktop.entryPanelOpen()) return;
    std::optional<DesktopServices::Application> target = m_desktop.frontmostApplication();
    if (target && target->pid == ownProcessId()) target.reset();
    std::optional<ElementSnapshot> focused = m_desktop.focusedElement();
    if (focused && focused->pid == ownProcessId()) focused.reset();
    m_desktop.setRecorderPaused(true);

    std::vector<std::string> names;
    if (m_recordingTaskID) {
        if (const VantrelTask* task = storedTask(*m_recordingTaskID)) names = task->workflow.variableNames();
    }
    for (const auto& [name, value] : m_recordingVariables) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    const std::uint64_t session = m_recordingSession;
    m_desktop.openEntryPanel(
        {variable ? "Variable" : "Enter text", variable, std::move(names)},
        m_guard.bind(
            [target, focused, session](AppModel& model, std::optional<DesktopServices::EntryResult> result) {
                model.entryDone(std::move(result), target, focused, session);
            }));
}

void AppModel::entryDone(std::optional<DesktopServices::EntryResult> result,
                         std::optional<DesktopServices::Application> target,
                         std::optional<ElementSnapshot> focused, std::uint64_t session) {
    // An answer that comes after its recording ended belongs to nothing.
    if (!isRecordingSession(session)) return;
    m_desktop.closeEntryPanel();
    if (!result) {
        if (target) {
            m_background->run(
                [this, target](std::stop_token stop) -> std::function<void()> {
                    (void)m_desktop.activate(target->bundleId, target->name, stop);
                    return {};
                },
                m_entryStop.get_token());
        }
        applyRecorderPause();
        return;
    }
    finishEntry(*result, std::move(target), std::move(focused), session);
}

void AppModel::finishEntry(const DesktopServices::EntryResult& result,
                           std::optional<DesktopServices::Application> target,
                           std::optional<ElementSnapshot> focused, std::uint64_t session) {
    std::string typed;
    std::string toast;
    Activity step;
    if (const auto* text = std::get_if<DesktopServices::EnteredText>(&result)) {
        typed = text->text;
        step = RecordingAssembler::typeStep(text->text, std::nullopt, focused);
        toast = "Recorded the text";
    } else {
        const auto& entered = std::get<DesktopServices::EnteredVariable>(result);
        typed = entered.value;
        const std::string placeholder = "{{" + entered.name + "}}";
        step = RecordingAssembler::typeStep(placeholder, "Type " + placeholder, focused);
        std::erase_if(m_recordingVariables, [&](const auto& pair) { return pair.first == entered.name; });
        m_recordingVariables.emplace_back(entered.name, entered.value);
        toast = "Recorded " + placeholder;
    }
    // The step joins the recording at once, so a Stop during the waits below still keeps it and it
    // can never slip into a later recording.
    ++m_pendingEntries;
    applyRecorderPause();
    m_desktop.insertRecordedStep(std::move(step));
    flashToast(toast);

    if (!target) {
        // Without a known application to type into nothing is typed: the focus after the panel closes is
        // up to the window manager, and blind typing could land in any window.
        typeEntry(std::move(typed), false, session);
        return;
    }
    m_background->run(
        [this, target, typed = std::move(typed),
         session](std::stop_token stop) mutable -> std::function<void()> {
            const bool activated = m_desktop.activate(target->bundleId, target->name, stop);
            return [this, typed = std::move(typed), activated, session]() mutable {
                if (isRecordingSession(session)) typeEntry(std::move(typed), activated, session);
            };
        },
        m_entryStop.get_token());
}

void AppModel::typeEntry(std::string text, bool activated, std::uint64_t session) {
    after(kEntryTypingDelay, [this, text = std::move(text), activated, session]() mutable {
        if (!isRecordingSession(session)) return; // stopped meanwhile: nothing is typed anywhere
        if (!activated) {
            after(kEntrySettleDelay, [this, session] { endEntry(session); });
            return;
        }
        m_background->run(
            [this, text = std::move(text), session](std::stop_token stop) -> std::function<void()> {
                try {
                    m_desktop.typeText(text, stop);
                } catch (const std::exception&) { // a failure to type is ignored; the step is recorded
                }
                return [this, session] {
                    if (isRecordingSession(session))
                        after(kEntrySettleDelay, [this, session] { endEntry(session); });
                };
            },
            m_entryStop.get_token());
    });
}

void AppModel::endEntry(std::uint64_t session) {
    if (!isRecordingSession(session)) return;
    --m_pendingEntries;
    applyRecorderPause();
}

void AppModel::stopRecording() {
    if (!m_isRecording) return;
    m_desktop.closeEntryPanel();
    std::vector<Activity> steps = m_desktop.stopRecorder();
    m_isRecording = false;
    m_entryStop.request_stop(); // an entry still typing stops between characters
    m_desktop.hideHeadsUp();

    const std::size_t count = steps.size();
    std::optional<std::string> notice;
    if (count == 0) notice = kNothingRecorded;
    const VantrelTask* task = m_recordingTaskID ? storedTask(*m_recordingTaskID) : nullptr;
    if (!task) {
        if (count > 0) notice = kProjectDeleted;
    } else {
        const std::string taskId = task->id;
        const std::optional<std::string> lastId = count > 0 ? std::optional(steps.back().id()) : std::nullopt;
        const TaskStore::EditOutcome outcome = applyUpdate(taskId, [&](Workflow& workflow) {
            std::optional<std::string> anchor = m_recordingAfterStepID;
            for (Activity& step : steps) {
                std::string id = step.id();
                // An anchor deleted during the recording sends the steps to the end of the top level.
                if (!anchor || !insertStepAfter(workflow.activities, step, *anchor))
                    workflow.activities.push_back(std::move(step));
                anchor = std::move(id);
            }
            for (const auto& [name, value] : m_recordingVariables)
                workflow.setVariable(name, value);
        });
        select(taskId);
        // The count is shown only once the steps are on disk; a failed save is shown by the store's
        // own error bar.
        if (outcome == TaskStore::EditOutcome::saved && lastId) {
            setSelectedStepID(lastId);
            notice = "Recorded " + std::to_string(count) + " step" + (count == 1 ? "" : "s") +
                     ". Review them, then Run.";
        }
    }
    m_recordingTaskID.reset();
    m_recordingAfterStepID.reset();
    Q_EMIT recordingStateChanged();
    bringMainWindowBack();
    if (notice) setNotice(std::move(notice));
}

void AppModel::putMainWindowAway() {
    m_ui.hideMainWindow();
}

void AppModel::bringMainWindowBack() {
    m_ui.showMainWindow();
}

void AppModel::pickTarget(const std::string& taskId, const std::string& stepId) {
    if (busy() || m_pickingTarget) return;
    refreshPermissions();
    if (!m_accessibilityGranted) {
        setNotice(kPickingNeedsAccessibility);
        return;
    }
    m_pickingTarget = true;
    Q_EMIT recordingStateChanged();
    putMainWindowAway();
    m_desktop.pickTarget(
        m_guard.bind([taskId, stepId](AppModel& model, std::optional<ElementSnapshot> element) {
            model.targetPicked(taskId, stepId, std::move(element));
        }));
}

void AppModel::targetPicked(const std::string& taskId, const std::string& stepId,
                            std::optional<ElementSnapshot> element) {
    m_pickingTarget = false;
    Q_EMIT recordingStateChanged();
    bringMainWindowBack();
    if (!element) return;
    update(taskId, [&](Workflow& workflow) {
        (void)modifyStep(workflow.activities, stepId,
                         [&](Activity& step) { RecordingAssembler::setTarget(*element, step); });
    });
}

} // namespace vantrel
