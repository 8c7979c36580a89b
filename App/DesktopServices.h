// App/DesktopServices.h: what the model asks of the desktop platform: permissions, the recorder, the
// Escape watcher, the floating panels, the target picker and highlighter, element look-ups, typing and
// the driver of a run.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {

class AutomationDriver;

/// The desktop platform as the application model sees it. The application's entry supplies the real
/// one; tests supply a fake that records the calls. No check prompts the user; the requests may show
/// the system's own prompt and report nothing, so the caller reads the state again later.
///
/// Thread: GUI thread, except where a member says "any thread". Every callback handed in is called on
/// the GUI thread (the recorder's `onChange` may also come from inside `insertRecordedStep`); the model
/// wraps each one in a guard, so a callback that comes after the model is gone does nothing.
class DesktopServices {
public:
    // Values that cross the interface.

    /// The fixed accent of the surfaces outside the themed window, as 0xRRGGBB.
    static constexpr std::uint32_t kAccent = 0xAD5CD6;
    /// How long `flash` shows its outline unless told otherwise, in seconds.
    static constexpr double kFlashSeconds = 1.6;

    /// What the heads-up panel shows during a run: a dot and a Stop button in `tint`, the title over
    /// a one-line detail.
    struct RunDisplay {
        std::string title;
        std::string detail;
        /// 0xRRGGBB.
        std::uint32_t tint = kAccent;
        std::string stopTitle;
        friend bool operator==(const RunDisplay&, const RunDisplay&) = default;
    };

    /// What the recording bar shows: the pause state, the number of recorded steps and an optional
    /// short message.
    struct RecordingBar {
        bool paused = false;
        int count = 0;
        std::optional<std::string> toast;
        friend bool operator==(const RecordingBar&, const RecordingBar&) = default;
    };

    /// The five buttons of the recording bar.
    struct RecordingBarActions {
        std::function<void()> onPause;
        std::function<void()> onText;
        std::function<void()> onVariable;
        std::function<void()> onWait;
        std::function<void()> onStop;
    };

    /// The entry form: its panel title, text or variable mode, and the variable names to pick from.
    struct EntryRequest {
        std::string title;
        bool variableMode = false;
        std::vector<std::string> knownVariables;
        friend bool operator==(const EntryRequest&, const EntryRequest&) = default;
    };

    /// An entered text.
    struct EnteredText {
        std::string text;
        friend bool operator==(const EnteredText&, const EnteredText&) = default;
    };
    /// An entered variable: its name and value.
    struct EnteredVariable {
        std::string name;
        std::string value;
        friend bool operator==(const EnteredVariable&, const EnteredVariable&) = default;
    };
    /// What the entry form gives when the user confirms it.
    using EntryResult = std::variant<EnteredText, EnteredVariable>;

    /// A running application as the workspace names it.
    struct Application {
        std::optional<std::string> bundleId;
        std::optional<std::string> name;
        std::int32_t pid = 0;
        friend bool operator==(const Application&, const Application&) = default;
    };

    /// What the recorder reports: the number of recorded steps after each change, F5 and F6 (both
    /// keys also while paused).
    struct RecorderCallbacks {
        std::function<void(int count)> onChange;
        std::function<void()> onPauseKey;
        std::function<void()> onStopKey;
    };

    DesktopServices() = default;
    virtual ~DesktopServices() = default;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Permissions.

    /// The process may read and act on other applications' user-interface elements.
    [[nodiscard]] virtual bool accessibilityGranted() = 0;
    /// The process may listen to input events.
    [[nodiscard]] virtual bool inputMonitoringGranted() = 0;
    /// The process may capture the screen.
    [[nodiscard]] virtual bool screenRecordingGranted() = 0;
    virtual void requestAccessibility() = 0;
    virtual void requestInputMonitoring() = 0;
    virtual void requestScreenRecording() = 0;
    /// Opens the system's settings where the permission is granted; nothing when that is impossible.
    virtual void openAccessibilitySettings() = 0;
    virtual void openInputMonitoringSettings() = 0;
    virtual void openScreenRecordingSettings() = 0;

    // Recorder.

    /// Replaces the recorder's callbacks (set before `startRecorder`).
    virtual void setRecorderCallbacks(RecorderCallbacks callbacks) = 0;
    /// Clears the recording, unpauses and starts watching mouse, keyboard and scroll input; false
    /// when input cannot be watched (then nothing is watched).
    [[nodiscard]] virtual bool startRecorder() = 0;
    /// Stops watching and gives the recorded steps in order.
    [[nodiscard]] virtual std::vector<Activity> stopRecorder() = 0;
    /// Adds a finished step to the recording (after any pending typing) and reports the new count
    /// through `onChange`.
    virtual void insertRecordedStep(Activity step) = 0;
    /// While paused only F5 and F6 are handled.
    virtual void setRecorderPaused(bool paused) = 0;

    // Escape watcher.

    /// Starts watching for the Esc key; `onEscape` is called each time it is pressed.
    virtual void startEscapeWatcher(std::function<void()> onEscape) = 0;
    virtual void stopEscapeWatcher() = 0;

    // Heads-up panel: one floating, non-activating panel at the top right that shows either the run
    // display or the recording bar, replacing what it showed before.

    /// Shows the run display; `onStop` is its Stop button.
    virtual void showRunDisplay(const RunDisplay& display, std::function<void()> onStop) = 0;
    /// Shows the recording bar with its five actions.
    virtual void showRecordingBar(const RecordingBar& bar, RecordingBarActions actions) = 0;
    /// Removes the panel from the screen.
    virtual void hideHeadsUp() = 0;

    // Entry panel.

    /// Shows the entry form in a titled floating panel that takes the keyboard. `onDone` is called
    /// once with the result, or with nothing when the user cancels (also by closing the panel); it is
    /// not called when the model closes the panel.
    virtual void openEntryPanel(const EntryRequest& request,
                                std::function<void(std::optional<EntryResult>)> onDone) = 0;
    virtual void closeEntryPanel() = 0;
    [[nodiscard]] virtual bool entryPanelOpen() = 0;

    // Target picker and highlighter.

    /// Lets the user point at an element (Space or Return picks, Esc cancels); `completion` is called
    /// once with the picked element or nothing.
    virtual void pickTarget(std::function<void(std::optional<ElementSnapshot>)> completion) = 0;
    /// Draws an outline around the screen rectangle for the given number of seconds.
    virtual void flash(const Rect& rect, double seconds) = 0;

    // Applications, elements, typing.

    /// The application in front; nothing when none is known.
    [[nodiscard]] virtual std::optional<Application> frontmostApplication() = 0;
    /// Any thread. Brings the application with the bundle id (else the first running one with the
    /// name) to the front, waiting a bounded time; true when it became the active one. Returns
    /// promptly with false once `stop` is stopped.
    [[nodiscard]] virtual bool activate(const std::optional<std::string>& bundleId,
                                        const std::optional<std::string>& appName, std::stop_token stop) = 0;
    /// The element with the keyboard focus system-wide; nothing when there is none.
    [[nodiscard]] virtual std::optional<ElementSnapshot> focusedElement() = 0;
    /// Any thread; may take seconds. Searches the screen for the element the snapshot describes and
    /// gives its current frame; nothing when it is not found or `stop` was stopped.
    [[nodiscard]] virtual std::optional<Rect> find(const ElementSnapshot& element, std::stop_token stop) = 0;
    /// Any thread. Types the text into the frontmost application without a pause between characters;
    /// stops between characters once `stop` is stopped. Throws `StepFailure` when it cannot type.
    virtual void typeText(std::string_view text, std::stop_token stop) = 0;

    // Runs.

    /// A new driver for one run; the run's worker thread uses it until the run has ended.
    [[nodiscard]] virtual std::unique_ptr<AutomationDriver> makeRunDriver() = 0;
};

} // namespace vantrel
