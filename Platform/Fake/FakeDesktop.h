// Platform/Fake/FakeDesktop.h: a scripted, deterministic desktop with a virtual clock for the platform tests.
#pragma once

#include "Platform/AccessibilityTree.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/Dialogs.h"
#include "Platform/Fake/FakeElement.h"
#include "Platform/FocusTally.h"
#include "Platform/InputSink.h"
#include "Platform/InputSource.h"
#include "Platform/PermissionChecks.h"
#include "Platform/Screens.h"
#include "Platform/SecretStore.h"
#include "Platform/TextRecognizer.h"
#include "Platform/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

/// One running application of a `FakeDesktop`: its workspace record, its element tree and how it
/// behaves. Made by `FakeDesktop::addApplication`. Thread: the desktop's.
class FakeApplication {
public:
    using Duration = Clock::Duration;

    FakeApplication(FakeDesktop& desktop, RunningApplication info);
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    [[nodiscard]] std::int32_t pid() const { return m_info.pid; }
    /// The application element (role "AXApplication", titled with the name).
    [[nodiscard]] FakeElement& element() { return *m_element; }
    /// A new window (role "AXWindow") with the title and frame, in front of every other window.
    FakeElement& addWindow(std::string_view title, const Rect& frame);
    /// Adds the menu bar (role "AXMenuBar") as its last child.
    FakeElement& addMenuBar();

    /// Answers no accessibility request from the virtual time on (until the other, when given): each
    /// request then costs its whole time-out and fails.
    FakeApplication& hang(Duration from, Duration until = Duration::max());
    /// The element that has the focus within the application.
    FakeApplication& focus(FakeElement& element);
    /// How long after being asked it becomes active; never when absent. At once by default.
    FakeApplication& activationDelay(std::optional<Duration> delay);
    /// Whether it quits when asked to (a forced end always works), and how long it takes.
    FakeApplication& quitsWhenAsked(bool quits, Duration after = Duration::zero());
    FakeApplication& finishLaunchingAt(Duration at);
    FakeApplication& hidden(bool hidden);
    /// Ends it now, as if it had quit by itself.
    void end();

    /// Accessibility requests sent to it so far (reads, writes, queries, actions, hit tests and focus
    /// reads that reached it).
    [[nodiscard]] std::size_t requests() const { return m_requests; }
    /// Its record as the workspace reports it now.
    [[nodiscard]] RunningApplication info() const;
    [[nodiscard]] bool isRunning() const;

private:
    friend class FakeDesktop;
    friend class FakeElement;

    [[nodiscard]] bool isHungNow() const;
    void settle(); // applies activation, quitting and launching that are due

    FakeDesktop& m_desktop;
    RunningApplication m_info;
    std::shared_ptr<FakeElement> m_element;
    std::vector<std::pair<Duration, Duration>> m_hangs;
    FakeElement* m_focused = nullptr;
    std::optional<Duration> m_activationDelay = Duration::zero();
    std::optional<Duration> m_activatesAt;
    bool m_quitsWhenAsked = true;
    Duration m_quitDelay = Duration::zero();
    std::optional<Duration> m_quitsAt;
    std::optional<Duration> m_finishesLaunchingAt;
    std::size_t m_requests = 0;
};

/// One entry of the fake desktop's log, in the order things happened.
struct FakeLogEntry {
    enum class Kind {
        input,   // an event posted through the input sink
        wait,    // a wait on the clock (the requested duration, also when a stop cut it short)
        release, // the input sink let go of what it held
        desktop, // an accessibility write or action, a workspace, clipboard or permission request
    };
    Kind kind = Kind::desktop;
    Clock::Duration at{};       // virtual time since the start
    InputEvent event;           // input
    Clock::Duration duration{}; // wait
    std::string text;           // desktop: what was done
};

/// A whole desktop in memory for tests: scripted applications with element trees, windows, focus,
/// clipboard, screens, permissions, secrets, text recognition and capture, and an input sink that
/// keeps what it holds. Deterministic and single-threaded: nothing happens by itself, and virtual
/// time moves only through the clock's waits and through requests to applications or elements that
/// hang (each costs its time-out). Everything posted and every wait goes into one ordered log.
///
/// The program's own process (`setOwnProcessId`) never answers accessibility requests in time, as
/// when they come from the GUI thread that serves them. Thread: one; the test's.
class FakeDesktop {
public:
    using Duration = Clock::Duration;

    /// A desktop at virtual time 0 with one 1920 × 1080 screen (a 32-point panel at its top), every
    /// permission granted, an empty clipboard and no application. The own process is 1.
    FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;
    ~FakeDesktop();

    /// The services to hand to the code under test.
    [[nodiscard]] Desktop desktop();

    // Applications and focus.
    /// Adds a running application (last in workspace order); its pid must be new.
    FakeApplication& addApplication(RunningApplication info);
    [[nodiscard]] FakeApplication& app(std::int32_t pid);
    void setOwnProcessId(std::int32_t pid) { m_ownPid = pid; }
    [[nodiscard]] std::int32_t ownProcessId() const { return m_ownPid; }
    /// Makes the element's application the active one and the element its focused element.
    void focus(FakeElement& element);
    /// The active application's focused element loses the focus, as it does while another program holds
    /// the keyboard (a grab); `focus` on it again is its regain.
    void loseFocus();
    /// Makes the application active (or none).
    void makeActive(std::optional<std::int32_t> pid);
    /// The system-wide element.
    [[nodiscard]] FakeElement& systemWide() { return *m_systemWide; }
    /// All accessibility requests sent to applications so far.
    [[nodiscard]] std::size_t requests() const { return m_requests; }

    // Time.
    [[nodiscard]] Duration elapsed() const { return m_elapsed; }
    /// Requests a stop on the source when virtual time reaches the moment; a wait running then ends
    /// there with `Cancelled`.
    void stopAt(Duration at, std::stop_source source);
    /// Called after each log entry is added; may request a stop, which the next check or wait sees.
    std::function<void(const FakeLogEntry&)> onLog;

    // Input.
    /// Decides what becomes of each post (posted when unset); a `lost` answer makes the sink unusable.
    std::function<PostResult(const InputEvent&)> postResult;
    /// Makes the input sink unusable, as when the display connection is gone.
    void loseDisplay() { m_displayLost = true; }
    /// What the sink holds down now ("left button", "key 36", "text a"), in that order.
    [[nodiscard]] std::vector<std::string> heldInput() const;
    [[nodiscard]] Point pointer() const { return m_pointer; }
    /// Input from the user (no marker) to every listener.
    void userInput(const ObservedInput& input);
    /// Makes the changes (input, focus, values) with no request of the program answered in between, as
    /// an application busy meanwhile answers only for all of them.
    void together(const std::function<void()>& changes);
    /// The keys that the program holds for itself now (`InputSource::reserveKeys`), in the order taken.
    [[nodiscard]] std::vector<std::uint16_t> reservedKeys() const { return m_reservedKeys; }
    /// Keys that another client holds: a reservation of them is refused, and reported.
    void holdKeysElsewhere(std::vector<std::uint16_t> keyCodes) { m_keysHeldElsewhere = std::move(keyCodes); }
    /// Whether the application with the focus tells when it has taken the input posted so far, as one
    /// that answers pings does; each such wait is then logged as "input taken". Unset, there is nothing
    /// to wait for and the sink's wait answers false at once.
    void setTellsInputTaken(bool tells) { m_tellsInputTaken = tells; }

    // Screens, clipboard, permissions, secrets, recognition, capture, workspace.
    void setScreens(std::vector<ScreenInfo> screens, std::optional<std::size_t> mainScreen = 0);
    void setClipboard(std::optional<std::string> text) { m_clipboard = std::move(text); }
    [[nodiscard]] const std::optional<std::string>& clipboard() const { return m_clipboard; }
    void setPermission(Permission permission, bool granted);
    void addSecret(SecretLookup lookup, std::string name, SecretResult result);
    void addRecognizedImage(std::string path, std::vector<RecognizedLine> lines);
    /// Whether captures succeed; a successful capture writes these bytes to its file.
    /// A failing capture still leaves these bytes in its file when they are not empty, as a capture
    /// that broke off half-way does.
    void setCaptureResult(bool succeeds, std::string bytes = "PNG");
    /// Recognition data installed for the language code; "eng" is installed from the start.
    void installLanguage(std::string code) { m_languages.push_back(std::move(code)); }
    /// An application that `openApplication` can start from the location (its pid new), or one that the
    /// desktop cannot start.
    void installApplication(std::string location, RunningApplication launched);
    void installFailingApplication(std::string location);
    /// Where the workspace finds the application with the bundle id.
    void setApplicationLocation(std::string bundleId, std::string location);
    /// Where the workspace finds the application shown under the name.
    void setApplicationNamed(std::string name, std::string location);
    /// URLs (by their scheme, "https") that the desktop opens; others are refused.
    void acceptURLScheme(std::string scheme);

    // Dialogs.
    /// Answers each alert when it is shown; unset, the first button is pressed with the field's
    /// initial content. Each alert shown is logged as "alert “title”" and kept.
    std::function<AlertAnswer(const Alert&)> answerAlert;
    [[nodiscard]] const std::vector<Alert>& alerts() const { return m_alerts; }
    void setProgramHidden(bool hidden) { m_programHidden = hidden; }
    [[nodiscard]] bool isProgramHidden() const { return m_programHidden; }

    // The log.
    [[nodiscard]] const std::vector<FakeLogEntry>& log() const { return m_log; }
    /// The log as text, one line per entry: "move 10,20", "left down 10,20 click 1", "key down 6
    /// ctrl+shift", "text down a", "scroll v-20 h0", "left drag 5,5", "wait 20ms", "release all", or
    /// the desktop entry's text.
    [[nodiscard]] std::vector<std::string> logLines() const;
    /// Only the lines of the given kind.
    [[nodiscard]] std::vector<std::string> logLines(FakeLogEntry::Kind kind) const;
    void clearLog() { m_log.clear(); }
    [[nodiscard]] static std::string describe(const InputEvent& event);
    /// One entry as `logLines` writes it.
    [[nodiscard]] static std::string line(const FakeLogEntry& entry);

private:
    friend class FakeApplication;
    friend class FakeElement;
    class Services;
    class Listening;
    class KeyHold;

    // Requests to applications and the system-wide element.
    /// Counts a request to the application (about the element, when known); false when it failed,
    /// after its time-out when it was not answered.
    [[nodiscard]] bool answers(const FakeElement* element, FakeApplication* application, Duration timeout);
    [[nodiscard]] AXRead read(const FakeElement& element, std::string_view name);
    [[nodiscard]] std::optional<bool> isSettable(const FakeElement& element, std::string_view name);
    bool setAttribute(FakeElement& element, std::string_view name, const AXAttributeValue& value);
    bool performAction(FakeElement& element, std::string_view action);
    /// The deepest element at the point of the window on top there, or of the window so named
    /// (`focusName`) while it holds the point, whatever lies over it.
    [[nodiscard]] std::optional<AXElement> elementAt(Point point, const std::optional<std::string>& window);
    /// The active application's focused element, named without asking it (as the focus events that
    /// a real desktop announces), so also while it hangs.
    [[nodiscard]] std::optional<std::string> focusIdentity();
    /// The name the focus events give the element.
    [[nodiscard]] static std::string focusName(const FakeElement& element);
    /// `focusIdentity` once the active application answers a request (costing its time-out while it
    /// hangs).
    [[nodiscard]] FocusAnswer answeredFocusIdentity();
    /// The text of the focused element of the name after its last line break (its caret is at its end),
    /// or all the text of an element of the name that has lost the focus while it is one line, read as
    /// its application answers.
    [[nodiscard]] std::optional<std::string> lineBeforeCaret(std::string_view identity);
    /// The window element that an answer's `FocusAnswer::window` names, while it is there.
    [[nodiscard]] std::optional<AXElement> windowNamed(std::string_view window) const;
    /// The element that the focus events name so, while it is there.
    [[nodiscard]] std::optional<AXElement> elementNamed(std::string_view identity) const;
    /// The same, as the fake element itself; null when none.
    [[nodiscard]] const FakeElement* presentElementNamed(std::string_view identity) const;
    [[nodiscard]] FakeElement* windowAt(Point point) const;
    /// The window is shown (present, not hidden or minimised) and its frame holds the point.
    [[nodiscard]] bool holds(const FakeElement& window, Point point) const;
    /// The deepest present element of the window whose frame holds the point, asking nothing.
    [[nodiscard]] static FakeElement* deepestIn(FakeElement& window, Point point);
    /// Runs the wheel effect of the element under the pointer that is nearest to it, once a click.
    void turnWheel(const ScrollEvent& scroll);
    [[nodiscard]] FakeApplication* findApplication(std::int32_t pid) const;
    [[nodiscard]] FakeApplication* activeApplication() const;
    void bringToFront(FakeElement& window);

    // Time and the log.
    void advance(Duration duration); // a request's cost: never cut short
    void sleep(Duration duration, const std::stop_token& stop);
    void addLog(FakeLogEntry entry);
    void logDesktop(std::string text);

    // Input.
    PostResult post(const InputEvent& event);
    void releaseAll();
    bool awaitTaken();
    void deliver(const ObservedInput& input);

    std::unique_ptr<Services> m_services;
    Duration m_elapsed{};
    // The services are called from the threads of the code under test (a recorder looks up input on
    // one thread and asks the application on another) one call at a time; the test changes the desktop
    // only once they are idle.
    std::recursive_mutex m_serviceMutex;
    std::optional<std::pair<Duration, std::stop_source>> m_stop;
    std::vector<FakeLogEntry> m_log;

    std::int32_t m_ownPid = 1;
    std::vector<std::unique_ptr<FakeApplication>> m_applications; // workspace order
    std::shared_ptr<FakeElement> m_systemWide;
    std::shared_ptr<FakeElement> m_nowhere; // what an unknown process's application element refers to
    std::vector<FakeElement*> m_stacking;   // windows, front first
    std::optional<std::int32_t> m_activePid;
    FocusTally m_focusEvents; // every focus an application was given or lost, as focus events count
    std::size_t m_requests = 0;

    bool m_displayLost = false;
    bool m_tellsInputTaken = false;
    Point m_pointer;
    std::vector<MouseButton> m_heldButtons;
    std::vector<std::uint16_t> m_heldKeys;
    std::vector<std::string> m_heldTexts;
    std::vector<std::pair<int, std::function<void(const ObservedInput&)>>> m_listeners;
    int m_nextListener = 0;
    std::vector<std::uint16_t> m_reservedKeys;
    std::vector<std::uint16_t> m_keysHeldElsewhere;

    std::vector<ScreenInfo> m_screens;
    std::optional<std::size_t> m_mainScreen;
    std::optional<std::string> m_clipboard;
    std::map<Permission, bool> m_permissions;
    std::map<std::pair<SecretLookup, std::string>, SecretResult> m_secrets;
    std::map<std::string, std::vector<RecognizedLine>> m_recognized;
    bool m_captureSucceeds = true;
    std::string m_captureBytes = "PNG";
    std::map<std::string, RunningApplication> m_installed;
    std::set<std::string> m_failingInstalls;
    std::map<std::string, std::string> m_locations;
    std::map<std::string, std::string> m_namedLocations;
    std::vector<std::string> m_languages{"eng"};
    std::vector<Alert> m_alerts;
    bool m_programHidden = false;
    std::vector<std::string> m_urlSchemes;
};

} // namespace vantrel
