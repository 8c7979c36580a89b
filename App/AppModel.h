// App/AppModel.h: the one central model of the application: navigation, selection, editing with undo
// and redo, and the visual-group and project commands.
#pragma once

#include "App/RunHistoryStore.h"
#include "App/TaskStore.h"
#include "App/VantrelMode.h"
#include "App/WorkflowSnapshot.h"
#include "VantrelCore/Runner/RunEvent.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class DesktopServices;
class Settings;
class UiServices;

/// The central model every view reads and calls: which project and steps are selected, which screen
/// and visual group are shown, the run and recording state, and every change to a project's workflow
/// (through `update`, with undo and redo). Projects are named by their task id; commands look the
/// task up in the store at the moment they run, never in a copy the caller kept.
///
/// Views repaint from a few specific signals, each naming what changed. Operations that would clash
/// with a run or a recording return silently while `busy()`. Failures the user must read go to
/// `notice()`; the task store's own failures go to its `lastError`.
///
/// Thread: GUI thread. Reaches everything outside Qt Core through `UiServices` and `DesktopServices`.
class AppModel : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using TimePoint = std::chrono::system_clock::time_point;
    using Mutation = std::function<void(Workflow&)>;

    /// Edits of any project less than this apart (this included) form one undo step.
    static constexpr std::chrono::milliseconds kCoalescingInterval{800};
    /// Snapshots an edit leaves at most on a project's undo stack.
    static constexpr std::size_t kUndoLimit = 100;
    /// Group files larger than this are refused before they are read whole.
    static constexpr std::uint64_t kLargestGroupFile = 5242880;
    /// The name filter of the JSON files the panels offer.
    static constexpr std::string_view kJSONFilter = "JSON files (*.json)";

    /// Creates the run history (in the data folder of `settings`), takes `store` or, when none is
    /// given, opens the task store of the default folder, selects the newest project and reads the two
    /// permission flags (checking, never prompting). `clock` gives the wall-clock time for the undo
    /// coalescing; none means the system clock. The services must outlive the model.
    AppModel(Settings& settings, UiServices& ui, DesktopServices& desktop,
             std::unique_ptr<TaskStore> store = nullptr, Clock clock = {}, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Stores and settings.

    [[nodiscard]] TaskStore& store() { return *m_store; }
    [[nodiscard]] const TaskStore& store() const { return *m_store; }
    [[nodiscard]] RunHistoryStore& history() { return *m_history; }
    /// Setting "maxGroupDepth" (1 to 20, default 3), read at each use.
    [[nodiscard]] int maxGroupDepth() const;
    /// Setting "defaultEditor" ("lite", "pro" or "last"; default "lite").
    [[nodiscard]] std::string defaultEditor() const;
    /// Setting "editorView", the editor last chosen (default "lite").
    [[nodiscard]] std::string lastEditor() const;
    /// Setting "minimumStepGapMs" (default 100).
    [[nodiscard]] std::int64_t minimumStepGapMs() const;
    /// Setting "showRecordingToolbar" (default true).
    [[nodiscard]] bool showRecordingToolbar() const;

    // Navigation and selection.

    /// The selected project's task id.
    [[nodiscard]] const std::optional<std::string>& selection() const { return m_selection; }
    /// The first stored task with the selected id; nothing when none matches.
    [[nodiscard]] const VantrelTask* selectedTask() const;
    [[nodiscard]] VantrelMode mode() const { return m_mode; }
    /// The focused step (the one the inspector shows).
    [[nodiscard]] const std::optional<std::string>& selectedStepID() const { return m_selectedStepID; }
    /// Focuses a step. A step outside the multi-selection becomes the only selected step and the
    /// anchor; none empties the multi-selection (the anchor stays); a selected step changes nothing else.
    void setSelectedStepID(std::optional<std::string> stepId);
    [[nodiscard]] const std::set<std::string>& selectedStepIDs() const { return m_selectedStepIDs; }
    /// The step a Shift-click range starts from.
    [[nodiscard]] const std::optional<std::string>& selectionAnchor() const { return m_selectionAnchor; }
    /// The visual group whose inside the step list shows; none is the top level.
    [[nodiscard]] const std::optional<std::string>& focusedGroupID() const { return m_focusedGroupID; }
    /// The groups focused before, for going back.
    [[nodiscard]] const std::vector<std::optional<std::string>>& groupStack() const { return m_groupStack; }

    /// Shows a screen; ignored while busy. A workspace is also written to the setting "editorView".
    void setMode(VantrelMode mode);
    /// Selects the project and shows the editor of `editingMode()`; ignored while busy.
    void open(const std::string& taskId);
    /// Selects the project. Another project than the selected one clears the step selection and the
    /// group navigation and, unless a run is under way, the last run's log, states and outcome.
    void select(const std::string& taskId);
    /// A click on a step card with the modifier keys held: Shift extends a range from the anchor
    /// among the clicked step's siblings, Control adds or removes the step, neither selects it alone.
    void selectStep(const std::string& stepId, const std::string& taskId, Qt::KeyboardModifiers modifiers);
    /// The editor that opens a project: `pro` for "defaultEditor" "pro", or "last" with "editorView"
    /// "pro"; else `lite`.
    [[nodiscard]] VantrelMode editingMode() const;

    // Permissions.

    [[nodiscard]] bool accessibilityGranted() const { return m_accessibilityGranted; }
    [[nodiscard]] bool inputMonitoringGranted() const { return m_inputMonitoringGranted; }
    [[nodiscard]] bool permissionsReady() const { return m_accessibilityGranted && m_inputMonitoringGranted; }
    /// Reads both permission flags again (also done each time the application becomes active).
    void refreshPermissions();

    [[nodiscard]] bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool shown);

    // Run and recording state (changed by the recording and run roads).

    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] int recordedCount() const { return m_recordedCount; }
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    /// A run or a recording is under way.
    [[nodiscard]] bool busy() const { return m_isRunning || m_isRecording; }
    [[nodiscard]] const std::optional<std::string>& runningTaskID() const { return m_runningTaskID; }
    [[nodiscard]] const std::map<std::string, StepRunState>& stepStates() const { return m_stepStates; }
    [[nodiscard]] const std::vector<LogLine>& log() const { return m_log; }
    [[nodiscard]] const std::optional<RunOutcome>& lastOutcome() const { return m_lastOutcome; }
    [[nodiscard]] const std::string& currentStep() const { return m_currentStep; }
    /// The status footer's line.
    [[nodiscard]] std::string executionStatus() const;

    /// For the recording road: recording state and count.
    void setRecording(bool recording, int recordedCount);
    /// For the run road: the run flag, its project, the running step's name and the outcome.
    void setRunState(bool running, std::optional<std::string> runningTaskID, std::string currentStep,
                     std::optional<RunOutcome> lastOutcome);
    /// For the run road: one step's state.
    void setStepState(const std::string& stepId, StepRunState state);
    /// For the run road: one log line.
    void appendLog(LogLine line);

    // Notices.

    /// The one-line message of the notice bar.
    [[nodiscard]] const std::optional<std::string>& notice() const { return m_notice; }
    void setNotice(std::optional<std::string> text);

    // Editing with undo and redo.

    /// Applies the mutation to the store's current copy of the task and saves it. A change that
    /// leaves the workflow equal does nothing. Otherwise the previous workflow goes onto the undo
    /// stack, unless the last changing edit (of any project) was at most 0.8 s ago and the stack is
    /// not empty, and the redo stack is emptied; the undo bookkeeping changes only once the save has
    /// succeeded (a failed save is reported by the store's `lastError`). Unknown task: nothing.
    void update(const std::string& taskId, const Mutation& mutation);
    [[nodiscard]] bool canUndo(const std::string& taskId) const;
    [[nodiscard]] bool canRedo(const std::string& taskId) const;
    /// Restores the latest undo snapshot and keeps the current workflow for redo; ignored while busy.
    /// A failed save leaves both stacks as they were.
    void undo(const std::string& taskId);
    /// Restores the latest redo snapshot, as `undo` with the stacks swapped.
    void redo(const std::string& taskId);
    /// The number of snapshots on the task's undo or redo stack.
    [[nodiscard]] std::size_t undoDepth(const std::string& taskId) const;
    [[nodiscard]] std::size_t redoDepth(const std::string& taskId) const;
    /// A snapshot of the undo or redo stack, 0 the oldest; the stack must hold it.
    [[nodiscard]] Workflow undoSnapshot(const std::string& taskId, std::size_t index) const;
    [[nodiscard]] Workflow redoSnapshot(const std::string& taskId, std::size_t index) const;
    /// The time of the last changing edit; none after an undo or redo and at start.
    [[nodiscard]] std::optional<TimePoint> lastUndoPush() const { return m_lastUndoPush; }
    /// Removes the selected steps (each with its child lists) and clears the step selection; ignored
    /// while busy.
    void deleteSelection(const std::string& taskId);
    /// Turns the selected steps on or off (also while busy); the selection stays.
    void setSelectionEnabled(const std::string& taskId, bool enabled);

    // Visual groups.

    /// Groups the selected steps into a new group inside the focused one; ignored while busy. A
    /// document rule that refuses goes to `notice`.
    void groupSelection(const std::string& taskId);
    /// Shows the inside of the group, remembering the group shown before.
    void enterGroup(const std::string& groupId);
    /// Shows the group shown before entering the current one.
    void backFromGroup();
    /// Dissolves the group into its parent; the view moves to the parent when it showed the group.
    void ungroup(const std::string& taskId, const std::string& groupId);
    /// Saves the group to a file the user chooses.
    void exportGroup(const std::string& taskId, const std::string& groupId);
    /// Adds the groups and steps of a group file the user chooses; ignored while busy.
    void importGroup(const std::string& taskId);

    // Projects.

    /// Creates "New Workflow n" (n the number of projects plus one), selects it and, when asked,
    /// opens its editor. Nothing while busy or when the file cannot be written.
    std::optional<VantrelTask> newTask(bool openEditor = true);
    /// Copies the project as "<name> copy" with fresh step ids and selects the copy.
    void duplicate(const std::string& taskId);
    /// Imports the workflow files the user chooses; the last one imported is selected.
    void importTasks();
    /// Saves the project's workflow to a file the user chooses.
    void exportTask(const std::string& taskId);
    /// Moves the project to the trash after the user confirms it.
    void deleteTask(const std::string& taskId);

Q_SIGNALS:
    /// `selection` changed.
    void selectionChanged();
    /// `selectedStepID`, `selectedStepIDs` or `selectionAnchor` changed.
    void stepSelectionChanged();
    /// `focusedGroupID` or `groupStack` changed.
    void groupFocusChanged();
    void modeChanged();
    void permissionsChanged();
    void showSettingsChanged();
    /// The task's undo or redo stack changed.
    void undoStateChanged(const QString& taskId);
    void noticeChanged();
    /// The run flag, its project, the step states, the log, the current step or the outcome changed.
    void runStateChanged();
    /// The recording flag or count changed.
    void recordingStateChanged();

private:
    struct StackPair {
        std::vector<WorkflowSnapshot> undo;
        std::vector<WorkflowSnapshot> redo;
    };

    [[nodiscard]] const VantrelTask* storedTask(const std::string& taskId) const;
    /// The snapshot of the stored task's workflow, taken afresh when missing or out of date.
    WorkflowSnapshot& currentCopy(const VantrelTask& task);
    void restore(const std::string& taskId, bool fromUndo);
    void setFocusedGroup(std::optional<std::string> groupId, std::vector<std::optional<std::string>> stack);
    void setStepSelection(std::set<std::string> ids, std::optional<std::string> anchor,
                          std::optional<std::string> focused);
    void noteError(const std::exception& error);

    Settings& m_settings;
    UiServices& m_ui;
    DesktopServices& m_desktop;
    Clock m_clock;
    std::unique_ptr<RunHistoryStore> m_history;

    std::optional<std::string> m_selection;
    VantrelMode m_mode = VantrelMode::home;
    std::optional<std::string> m_selectedStepID;
    std::set<std::string> m_selectedStepIDs;
    std::optional<std::string> m_selectionAnchor;
    std::optional<std::string> m_focusedGroupID;
    std::vector<std::optional<std::string>> m_groupStack;
    bool m_accessibilityGranted = false;
    bool m_inputMonitoringGranted = false;
    bool m_showSettings = false;
    bool m_isRecording = false;
    int m_recordedCount = 0;
    bool m_isRunning = false;
    std::optional<std::string> m_runningTaskID;
    std::map<std::string, StepRunState> m_stepStates;
    std::vector<LogLine> m_log;
    std::optional<RunOutcome> m_lastOutcome;
    std::string m_currentStep;
    std::optional<std::string> m_notice;
    std::map<std::string, StackPair> m_stacks;
    /// Edits compare the changed workflow with this, never with a full copy of the project, and the
    /// undo snapshot they push is this, so the steps are shared.
    /// Cleared whenever the store's list changes other than through the model's own saves.
    std::map<std::string, WorkflowSnapshot> m_current;
    bool m_savingEdit = false;
    /// None stands for the distant past: the next changing edit always takes a snapshot.
    std::optional<TimePoint> m_lastUndoPush;

    // Declared here for the recording and run roads.
    std::optional<std::string> m_recordingTaskID;
    std::optional<std::string> m_recordingAfterStepID;
    std::vector<std::pair<std::string, std::string>> m_recordingVariables;
    bool m_recordingPaused = false;
    std::optional<std::string> m_recordingToast;
    TimePoint m_runStarted;
    std::string m_runName;
    std::string m_runSnapshot;

    std::unique_ptr<TaskStore> m_store;
};

} // namespace vantrel
