// Platform/MacDriver.h: the platform's automation driver: input, elements, applications, windows, capture,
// recognition, credentials and dialogs.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/AccessibilityTree.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Dialogs.h"
#include "Platform/InputSink.h"
#include "VantrelCore/Runner/AutomationDriver.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The `AutomationDriver` of the desktop, over the platform facade. Input is posted through the
/// desktop's input sink with the waits that applications need to see separate events; elements are
/// found by the inspector's scored search, polled until a deadline. Every wait goes through the
/// desktop's clock and ends with `Cancelled` when the stop token is stopped.
///
/// An operation never leaves a button or key held: when it ends early (a Stop, a failed post) after
/// something went down, it lets go of everything the input sink holds before the error leaves it.
///
/// Thread: the run worker that calls it, or the application model's task that types recorded text;
/// it keeps nothing between calls but references to the desktop's services, and the operations of one
/// run never overlap.
class MacDriver final : public AutomationDriver {
public:
    /// Time between two searches of a lookup.
    static constexpr std::chrono::milliseconds kPollInterval{250};

    explicit MacDriver(const Desktop& desktop);

    // Synthetic input. Points are checked first: one that is not finite fails with "The target point
    // is off the screen."; a finite one outside every screen moves to the nearest point of the nearest
    // screen (its last pixel row and column included, its far edges not), as the pointer itself would.
    // A post fails the operation with "The display connection was lost." when the input sink is
    // unusable; an event that cannot be made is skipped.

    /// Moves the pointer, then waits 50 ms.
    void move(Point to, std::stop_token stop) override;
    /// Moves there, then presses and releases the button (twice, with click states 1 and 2, for a
    /// double click), 20 ms after each button event and 50 ms after each click of a double click.
    void click(Point at, MouseButton button, bool doubleClick, std::stop_token stop) override;
    /// Types each user-perceived character as itself, line breaks (LF, CR, CR LF) as Enter and tabs
    /// as Tab, waiting the delay (at least 4 ms) after each; then, when the application tells when it
    /// has taken its input, until it has and has let a short reaction timer run out.
    void type(std::string_view text, double perCharacterDelay, std::stop_token stop) override;
    /// Key down and up with the chord's modifiers (command and control as Control, option as Alt,
    /// shift as Shift; function has no counterpart), 15 ms after each and 50 ms after the chord.
    /// Fails with "Unknown key “<key>”." before posting anything when the key has no key code.
    void press(const KeyChord& chord, std::stop_token stop) override;
    /// Moves to the point unless it is exactly (0, 0), then scrolls in steps of at most 20 pixels,
    /// 12 ms apart, and waits 100 ms. At least 1 pixel; a remaining fraction is not scrolled. "up",
    /// "left" and "right" scroll that way; every other word scrolls down. Fails with "Scroll amount
    /// must be a finite number." for an infinite or NaN amount.
    void scroll(Point at, std::string_view direction, double pixels, std::stop_token stop) override;
    /// Left-button drag: move to the start, press, move in steps of about 16 ms (at least 2) over
    /// max(duration, 50 ms) to the end, release, wait 100 ms. A duration outside 0 to 60 s (NaN
    /// included) is brought into that range.
    void drag(Point from, Point to, double duration, std::stop_token stop) override;

    // Element lookup.

    /// Searches until the deadline (now plus the time-out, at least 0), pausing 250 ms after each
    /// failed search; the deadline is tested only after a pause, so a miss always includes one pause.
    /// The target's frame is where the element is now; its functions may be called at any time: focus
    /// tells whether the element took the focus, show is the inspector's `scrollIntoView`, isAt its
    /// `isAt` and reveal `reveal`.
    std::optional<ResolvedTarget> resolve(const ElementSnapshot& element, double timeout,
                                          std::stop_token stop) override;
    /// As `resolve`, but a time-out of 0 or less (or NaN) searches once without pausing.
    [[nodiscard]] std::optional<FoundElement> findElement(const ElementSnapshot& element, double timeout,
                                                          std::stop_token stop);
    /// `findElement`, failing with "Could not find <label>[ in <application>]." when nothing was found
    /// and with "Control is disabled." when its `AXEnabled` is false.
    [[nodiscard]] AXElement requireElement(const ElementSnapshot& element, double timeout,
                                           std::stop_token stop);

    // Element operations; the time-out applies to finding the element only.

    /// The element's details, the value withheld (and never read) for a secure field; absent when the
    /// element is not found. A disabled element is reported, not refused.
    std::optional<ElementInfo> elementInfo(const ElementSnapshot& element, double timeout,
                                           std::stop_token stop) override;
    /// Writes `AXValue` as text. Fails with "Control does not accept a value. Use Type instead." when
    /// it is not settable and with "The control refused the value." when the write is refused.
    void setValue(const ElementSnapshot& element, std::string_view value, double timeout,
                  std::stop_token stop) override;
    /// Presses the control up to three times, 150 ms apart, until its numeric `AXValue` (1 checked,
    /// any other number unchecked) is the requested state. Fails with "Control is not a checkbox or
    /// switch." when it has no numeric value and with "Control did not reach the requested checked
    /// state." when the state still differs after the third pass.
    void setChecked(const ElementSnapshot& element, bool checked, double timeout,
                    std::stop_token stop) override;
    /// Opens pop-up buttons, combo boxes and menu buttons first (press, 300 ms), then selects the one
    /// item below the control (12 levels, 3000 elements) whose title, text value or description,
    /// trimmed of spaces and tabs, equals the item text exactly. Fails with "Select Item requires
    /// exactly one matching item." or "No item named “<item>” was found.", after pressing Escape when
    /// the control was opened first.
    void selectItem(const ElementSnapshot& element, std::string_view item, double timeout,
                    std::stop_token stop) override;

    // Applications and windows. Only applications other than the program itself are acted on.

    /// Brings the first running application with the bundle id (without one: with exactly that name)
    /// to the front, unhiding it first, and polls its active state every 50 ms, at most 20 times (active
    /// on this desktop: keys go to one of its windows, so a step after it types there). True
    /// at once when it is already active; false when no application matches. A stop does not end the
    /// polls early: they go on without pausing to their answer.
    bool activate(const std::optional<std::string>& bundleId, const std::optional<std::string>& appName,
                  std::stop_token stop) override;
    /// Where the application is installed: an existing absolute path (a leading "~" expanded) as it
    /// is, else the location of the application with that id, else of the application shown under
    /// that name, else the program of that name on the search path; absent when none matches.
    [[nodiscard]] std::optional<std::string> applicationURL(std::string_view application);
    /// Starts the application with the arguments and waits until it has finished launching and shows
    /// a window (checked every 100 ms, at most 100 times; an application that never shows one is no
    /// failure), then activates it. Fails with "Could not find the app “<application>”." when
    /// `applicationURL` finds nothing, and with "The application “<application>” cannot be opened." when
    /// the desktop cannot start it: the application as the user wrote it in both.
    void openApplication(std::string_view application, const std::vector<std::string>& arguments,
                         std::stop_token stop) override;
    /// Asks (or forces) every running application with that name (ignoring case), bundle id (exactly)
    /// or executable name (ignoring case) to quit; without a name, the application of every window
    /// whose title contains the window title. The program itself and processes 1 and below are never
    /// targets. Fails with "No running app matches “<name or title>”." when no target is left; waits
    /// for the targets to end, checked every 100 ms at most 50 times, and ends without failure after.
    void closeApplication(const std::optional<std::string>& processName,
                          const std::optional<std::string>& windowTitle, bool force,
                          std::stop_token stop) override;
    /// Raises the first matching window and activates the application that owns it (by its process:
    /// several processes may share one bundle id, and the first of them need not own the window); true
    /// once that window is also the one keys go to, polled as `activate` polls, false when no window
    /// matches.
    bool activateWindow(std::string_view title, std::string_view match, std::stop_token stop) override;
    bool windowExists(std::string_view title, std::string_view match, std::stop_token stop) override;
    /// Acts on the first window whose title contains the title (whatever the step's match mode).
    /// Fails with "No window matching “<title>”." before the action word is looked at, then with
    /// "Unknown window action." for a word other than "minimize", "restore", "maximize" (to the usable
    /// part of the main screen), "move" (the frame's origin) or "resize" (its size, at least 50 × 50).
    /// A window that refuses is no failure.
    void windowAction(std::string_view title, std::string_view action, const Rect& frame,
                      std::stop_token stop) override;

    // URLs, the clipboard and messages.

    /// Opens the URL with its default application, then waits 500 ms for it to come forward. Fails
    /// with "Could not open <url>." when the desktop refuses it.
    void openURL(std::string_view url, std::stop_token stop) override;
    /// The clipboard's text; "" when it holds none.
    std::string clipboardText() override;
    /// Replaces the clipboard's contents; the empty text leaves an empty text.
    void setClipboardText(std::string_view text) override;
    /// An alert with the title, the message and one "OK" button, the program brought forward first;
    /// returns when it is closed. A stop closes it with `Cancelled`.
    void showMessage(std::string_view title, std::string_view message, std::stop_token stop) override;

    // Screen capture, text recognition and credentials.

    /// Writes a PNG image of the region: the given rectangle (standardized, its numbers truncated
    /// toward zero), every screen, or the active window's frame. The image goes to a hidden file
    /// ".orvo-<UUID>.png" in the destination's folder (created when missing), then is renamed onto
    /// the destination; the hidden file never stays behind. Fails with "Screenshots and OCR need an
    /// X11 display." when there is no screen, "Active window bounds are unavailable." and "The screen
    /// could not be captured."; a failed rename passes the file system's error through.
    void screenshot(const ScreenshotRegion& region, const std::string& path, std::stop_token stop) override;
    /// The words of the image, line by line in reading order, with their frames in image pixels and
    /// their line's confidence (0 to 100). A language code of the table (`kRecognitionLanguages`, any
    /// letter case) selects that language and fails with "Text recognition for “<code>” is not
    /// installed." without its data; any other code selects every table language that is installed.
    /// Only table codes ever reach the engine. Fails with "The image could not be read.".
    std::vector<OCRWord> recognizeText(const std::string& imagePath, std::string_view language,
                                       std::stop_token stop) override;
    /// The user and password stored under the name: items whose service, then whose server, then
    /// whose label equals it; an item whose secret is not UTF-8 counts as none. Fails with "Access to
    /// the keyring item was not allowed." as soon as a look-up is refused, and with "Credential
    /// “<name>” was not found in the keyring. …" when none matched. Nothing is ever written.
    Credential credential(std::string_view name, std::stop_token stop) override;

    // Dialogs.

    /// A dialog: for "message" one button per value (titled "OK", "Cancel", "Yes", "No" or the value
    /// with its words capitalised), answering the pressed value (the last one when the alert ended
    /// otherwise; nothing without buttons). Other kinds add a field and "Submit" and "Stop run": the
    /// field's content on Submit, nothing on Stop run; a number that does not read as a finite number
    /// is asked for again with "Enter a number." after the message. A stop closes it with `Cancelled`.
    std::optional<std::string> prompt(const DialogRequest& request, std::stop_token stop) override;
    /// The breakpoint alert "Paused: <step>" with the prompt and up to 20 variables (values cut to 80
    /// characters and "…"); true for Continue, false for Stop run. A stop closes it with `Cancelled`.
    bool pause(std::string_view stepName, std::string_view prompt, const VariableList& variables,
               std::stop_token stop) override;
    /// Runs the alert above every other window with the program brought forward, then hides the
    /// program again when it was hidden before (also when a stop closed the alert).
    AlertAnswer presentModal(Alert alert, std::stop_token stop);

    /// The step language codes that select a recognition language.
    static constexpr std::string_view kRecognitionLanguages[] = {
        "eng", "deu", "fra", "spa", "ita", "por", "rus", "ukr", "chi_sim", "chi_tra", "jpn", "kor"};

private:
    /// Posts one event: true when posted, false when it could not be made; throws when the sink is lost.
    bool post(const InputEvent& event);
    /// Waits after typed text until the application has taken it in and acted on it (`type`).
    void settleAfterTyping(std::stop_token stop);
    /// The point on a screen (see the synthetic input above).
    [[nodiscard]] Point onScreen(Point point);
    void wait(Clock::Duration duration, const std::stop_token& stop);
    /// Brings the application to the front and polls until it is active (and, with a window, until
    /// that window is main), as `activate` says.
    bool activateApplication(const RunningApplication& target, const std::optional<AXElement>& window,
                             std::stop_token stop);
    /// The resolved target's `reveal`: the inspector's `scrollIntoView`; where the element's centre is
    /// still not on it, the focus given to it unless it has it (`movedFrom`), and where that is not
    /// enough either, `wheelIntoView`. Absent when the element has gone.
    [[nodiscard]] std::optional<Rect> reveal(const AXElement& target, std::stop_token stop);
    /// Turns the wheel over the part of the list that shows (the nearest element above that does not
    /// hold the frame vertically, 8 levels at most, below the window), one click at a time towards the
    /// element, until that part holds it, the element stops moving (500 ms after a turn) or has passed
    /// that part's middle, or 100 turns. Gives its frame then; absent when it has gone; no turn when no
    /// such part is found or the element is taller than it.
    [[nodiscard]] std::optional<Rect> wheelIntoView(const AXElement& target, Rect frame,
                                                    std::stop_token stop);
    /// The element's frame once it differs from the frame given, looked at every 50 ms for 500 ms;
    /// the frame then, even unchanged. Absent when the element has gone.
    [[nodiscard]] std::optional<Rect> movedFrom(const AXElement& target, const Rect& frame,
                                                std::stop_token stop);
    /// The running application with the process id now; absent when it is gone.
    [[nodiscard]] std::optional<RunningApplication> runningApplication(std::int32_t pid);

    Desktop m_desktop;
    AXInspector m_inspector;
};

} // namespace vantrel
