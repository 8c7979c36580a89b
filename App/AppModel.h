// App/AppModel.h: the one central model of the application: navigation, selection, editing with undo
// and redo, the visual-group and project commands, and the recording and run roads.
#pragma once

#include "App/DesktopServices.h"
#include "App/RunHistoryStore.h"
#include "App/TaskStore.h"
#include "App/VantrelMode.h"
#include "App/WorkflowSnapshot.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Support/LifetimeGuard.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {

class BackgroundCalls;
class GuiLink;
class RunWorker;
struct RunStart;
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
/// A run goes on a worker thread of its own (`RunWorker`), which also checks whether it may start; its
/// verdict and then its events reach the model in order, in
/// batches of at most about 20 ms of work per turn of the event loop, and the run's end comes after its
/// last event. Element searches and the typing of entered text run on a second worker
/// (`BackgroundCalls`). Every callback from the desktop services and every timer holds the model
/// weakly and does nothing once it is gone.
///
/// Thread: GUI thread. Reaches everything outside Qt Core through `UiServices` and `DesktopServices`.
class AppModel : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using TimePoint = std::chrono::system_clock::time_point;
    using Mutation = std::function<void(Workflow&)>;
    /// Runs `work` once after `delay` on the GUI thread, unless `context` is gone by then.
    using TimerScheduler =
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)>;

    /// Log lines of a run kept at most besides its first line and the line that counts the dropped ones.
    static constexpr std::size_t kLogLimit = 100000;
    /// How long `prepareToQuit` waits for a stopped run to end.
    static constexpr std::chrono::milliseconds kQuitWait{10000};
    /// How long a message stays on the recording bar.
    static constexpr std::chrono::milliseconds kToastTime{2000};
    /// The waits of an entry's completion: before typing (the target application comes to the front)
    /// and after it (before the recorder listens again).
    static constexpr std::chrono::milliseconds kEntryTypingDelay{400};
    static constexpr std::chrono::milliseconds kEntrySettleDelay{150};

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
    /// Stops a run under way and waits for its worker (up to `kQuitWait`; a worker still busy then is
    /// left to the process's exit, cut off from the model), and stops the background calls.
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

    /// A recording is under way (from `startRecording` until `stopRecording`).
    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    /// Steps the recorder holds so far.
    [[nodiscard]] int recordedCount() const { return m_recordedCount; }
    /// A run is under way (from its start until its outcome has been applied).
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    /// A run or a recording is under way.
    [[nodiscard]] bool busy() const { return m_isRunning || m_isRecording; }
    /// The project of the current or last run; none for a repeated history run. Kept after the run,
    /// so the step states stay attached to it.
    [[nodiscard]] const std::optional<std::string>& runningTaskID() const { return m_runningTaskID; }
    /// Step id to its state in the current or last run (running, done, skipped, failed with message).
    [[nodiscard]] const std::map<std::string, StepRunState>& stepStates() const { return m_stepStates; }
    /// The current or last run's log: "Started “name”" first; once more than `kLogLimit` further lines
    /// came, the oldest are dropped and the second line is "… N earlier lines are not shown".
    [[nodiscard]] const std::vector<LogLine>& log() const { return m_log; }
    [[nodiscard]] const std::optional<RunOutcome>& lastOutcome() const { return m_lastOutcome; }
    /// The name of the step being run ("Starting…" at the start; kept after the run).
    [[nodiscard]] const std::string& currentStep() const { return m_currentStep; }
    /// The status footer's line.
    [[nodiscard]] std::string executionStatus() const;

    /// The project being recorded into; none when not recording.
    [[nodiscard]] const std::optional<std::string>& recordingTaskID() const { return m_recordingTaskID; }
    /// The step after which the recorded steps go; none: at the end of the top-level list.
    [[nodiscard]] const std::optional<std::string>& recordingAfterStepID() const {
        return m_recordingAfterStepID;
    }
    /// The variables entered during the recording, in order, each name once.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& recordingVariables() const {
        return m_recordingVariables;
    }
    /// The recording is paused (F5 or the bar's pause button).
    [[nodiscard]] bool recordingPaused() const { return m_recordingPaused; }
    /// The message the recording bar shows for 2 s, if any.
    [[nodiscard]] const std::optional<std::string>& recordingToast() const { return m_recordingToast; }
    /// The user is pointing at a target for a step (`pickTarget`), until the picker completes.
    [[nodiscard]] bool isPickingTarget() const { return m_pickingTarget; }

    /// Sets the recording flag and count as they are shown (for views' tests; the recording road sets
    /// them itself).
    void setRecording(bool recording, int recordedCount);
    /// Sets the run flag, its project, the running step's name and the outcome as they are shown (for
    /// views' tests; the run road sets them itself).
    void setRunState(bool running, std::optional<std::string> runningTaskID, std::string currentStep,
                     std::optional<RunOutcome> lastOutcome);
    /// Sets one step's state (for views' tests).
    void setStepState(const std::string& stepId, StepRunState state);
    /// Appends one log line (for views' tests).
    void appendLog(LogLine line);

    // Recording road.

    /// Creates a new project, shows the Lite editor and records into it.
    void recordNewTask();
    /// Checks Accessibility and Input Monitoring, then starts the recorder and records into the
    /// project, after the step (none: at the end). Refusals go to `notice`; nothing while recording.
    void startRecording(const std::string& taskId, std::optional<std::string> afterStepId);
    /// Selects the project, leaves Home for Lite and records after the step; ignored while busy.
    void recordHere(const std::string& taskId, std::optional<std::string> afterStepId);
    /// Stops the recording under way, else records into the project at the end (also during a run).
    void toggleRecording(const std::string& taskId);
    /// Pauses or resumes the recording (the bar's button, F5); ignored while the entry panel is open.
    void toggleRecordingPause();
    /// Ends the recording, inserts the steps after the chosen step (at its level) and the entered
    /// variables, saves, selects the last recorded step and says how many steps were recorded.
    void stopRecording();
    /// Opens the entry panel for a text (false) or a variable (true); the confirmed entry becomes a
    /// type step of the recording and is typed into the application that was in front.
    void enterRecordedText(bool variable);
    /// Adds a 1 s wait step to the recording; ignored while paused.
    void addRecordedWait();
    /// Lets the user point at an element and writes it as the step's target; ignored while busy.
    void pickTarget(const std::string& taskId, const std::string& stepId);

    // Run road.

    /// The pre-run findings of the project's workflow; none for an unknown project.
    [[nodiscard]] std::vector<RunIssue> issues(const std::string& taskId) const;
    /// Runs the project's workflow: ignored while busy; refused with a notice without Accessibility
    /// when an enabled step whose type needs it (`StepType::needsAccessibility`) is present, or when a
    /// finding blocks (its editor then opens). The model is running (and busy) from this call on; the
    /// checks happen on the run's worker, and a refusal, applied from the event loop, ends the run
    /// again with nothing started.
    void run(const std::string& taskId);
    /// Runs the workflow copy of a history record, with the projects' folder for relative workflow
    /// calls and no project. The copy is decoded on the run's worker while the run shows it starting; a
    /// copy that does not decode ends the run again with a notice and nothing started.
    void repeatRun(const RunRecord& record);
    /// Stops the run under way (again: nothing more); the run ends through its outcome.
    void stopRun();
    /// Flashes the step's target on screen: its recorded element, found off the GUI thread, or its
    /// "x"/"y" point. Failures go to `notice`.
    void showTarget(const Activity& step);
    /// Before the application quits: ends a recording the normal way (steps inserted and saved), or
    /// stops a run and processes events until its end is recorded, at most `limit`.
    void prepareToQuit(std::chrono::milliseconds limit = kQuitWait);
    /// The runner's gap in seconds for a stored "minimumStepGapMs": clamped to 0…60000 ms, below 1 ms
    /// none; 100 ms when nothing usable is stored.
    [[nodiscard]] static double stepGapSeconds(std::optional<std::int64_t> storedMs);
    /// Replaces how the toast and entry waits are timed (a `QTimer` by default); for tests.
    void setTimerScheduler(TimerScheduler scheduler);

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
    /// Removes the focused step of the selected project wherever it stands (at any depth, with its
    /// child lists, as a card's Delete does) and clears the step selection; ignored while busy and
    /// without a selected project or a focused step.
    void deleteFocusedStep();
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
    /// The run flag, its project, the step states, the log, the current step or the outcome changed
    /// (once per batch of run events).
    void runStateChanged();
    /// The recording flag, count, pause, toast or variables, or the target-picking flag changed.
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
    /// `update` that tells how the store's edit ended.
    TaskStore::EditOutcome applyUpdate(const std::string& taskId, const Mutation& mutation);

    // Recording road.
    void showRecordingBar();
    void flashToast(const std::string& text);
    void putMainWindowAway();
    void bringMainWindowBack();
    void applyRecorderPause();
    [[nodiscard]] bool isRecordingSession(std::uint64_t session) const;
    void entryDone(std::optional<DesktopServices::EntryResult> result,
                   std::optional<DesktopServices::Application> target, std::optional<ElementSnapshot> focused,
                   std::uint64_t session);
    void finishEntry(const DesktopServices::EntryResult& result,
                     std::optional<DesktopServices::Application> target,
                     std::optional<ElementSnapshot> focused, std::uint64_t session);
    void typeEntry(std::string text, bool activated, std::uint64_t session);
    void endEntry(std::uint64_t session);
    void targetPicked(const std::string& taskId, const std::string& stepId,
                      std::optional<ElementSnapshot> element);
    void after(std::chrono::milliseconds delay, std::function<void()> work);

    // Run road.
    /// Starts a run of the workflow, or of a history copy the run's worker decodes first.
    void startRun(std::variant<Workflow, WorkflowCopy> source, std::optional<std::string> taskId,
                  std::optional<std::string> workflowFolder);
    void runTurn(std::uint64_t generation);
    /// Applies the worker's verdict on the run's start; false when the run was refused (and is gone).
    bool applyStart(RunStart start);
    void handle(RunEvent&& event, bool& stepStarted);
    void finishRun(const RunOutcome& outcome);
    void showRunHUD(const std::string& step);
    void addLogLine(std::string text, LogLevel level);
    void enforceLogLimit();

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
    /// What `m_runningTaskID` and `m_currentStep` were before the run now starting, put back when the
    /// run is refused.
    std::optional<std::string> m_runningTaskBeforeStart;
    std::string m_stepBeforeStart;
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
    WorkflowCopy m_runSnapshot;

    // Recording road.
    /// Counts recordings, so a late callback of an earlier one is told apart.
    std::uint64_t m_recordingSession = 0;
    /// Entry completions of this recording still typing or waiting; the recorder stays paused meanwhile.
    int m_pendingEntries = 0;
    /// Stopped when the recording stops, so no typing of its entries goes on.
    std::stop_source m_entryStop;
    bool m_pickingTarget = false;

    // Run road.
    /// Counts runs and target searches: the result of an older one is dropped.
    std::uint64_t m_generation = 0;
    std::uint64_t m_runGeneration = 0;
    /// The monotonic start of the run, for its duration (a wall-clock change does not affect it).
    std::chrono::steady_clock::time_point m_runStartedSteady;
    std::size_t m_droppedLogLines = 0;
    /// The entry of the step that started last in the run under way; it stays valid as entries are
    /// added.
    std::pair<const std::string, StepRunState>* m_lastStarted = nullptr;
    std::stop_source m_showTargetStop;

    TimerScheduler m_scheduler;
    std::unique_ptr<TaskStore> m_store;
    std::shared_ptr<GuiLink> m_link; // shared with the workers, which may outlive the model
    std::unique_ptr<BackgroundCalls> m_background;
    std::unique_ptr<RunWorker> m_run;
    /// What the desktop services call back later reaches the model only while it lives.
    LifetimeGuard<AppModel> m_guard{*this};
};

} // namespace vantrel
