// WebDriver/WebDriverSession.h: one WebDriver session with a browser driver launched on this computer: its
// start and close, its HTTP transport and the commands the browser steps are built from.
#pragma once

#include "VantrelCore/DataActivities/HTTPClient.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/Geometry.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class WorkflowRunner;
struct RunScope;
struct StepType;

/// One W3C WebDriver session with a driver program that `start` launches on a free loopback port for the
/// length of one Open Browser scope, which owns the session, closes it on every way out and shares it
/// with the scopes of its child steps. Commands go out one at a time on one HTTP connection kept open
/// between them; every request and the driver's replies pass through `request`, which turns the
/// driver's error replies into step failures. Every waiting operation takes the stop token of the step
/// it serves. Thread: the run worker (one command at a time, so no lock).
class WebDriverSession {
public:
    /// A web element reference of the driver.
    struct Element {
        std::string id;
        bool operator==(const Element&) const = default;
    };

    /// What `start` is asked for: the Open Browser step's options.
    struct Options {
        /// Browser name; lower-cased by `start`. Empty or "default" means Chrome here.
        std::string browser;
        bool incognito = false;
        bool headless = false;
        /// Driver program to launch instead of the one looked up; a leading "~" is expanded.
        std::string driverPath;
        /// The browser program for the driver's "binary" option.
        std::string browserPath;
        /// Download folder; empty means the user's Downloads folder.
        std::string downloadDirectory;
        /// How long the launched driver may take to answer its first /status.
        std::chrono::milliseconds readinessDeadline = kReadinessDeadline;
    };

    /// Receives the notices of `start` (a driver fallback), one line each, on the calling thread.
    using LogCallback = std::function<void(const std::string& line)>;
    /// Key name → WebDriver key character (UTF-8), looked up by exact, lower-case name.
    using KeyMap = std::map<std::string, std::string, std::less<>>;

    /// The member that holds an element's id in replies and in bodies that point at an element.
    static constexpr std::string_view kElementKey = "element-6066-11e4-a52e-4f735466cecf";
    static constexpr std::chrono::milliseconds kReadinessDeadline{15'000};
    static constexpr std::chrono::milliseconds kReadinessPause{150};
    /// Idle time-outs of the requests: /status polls, the new session, every command, the close.
    static constexpr std::chrono::milliseconds kStatusTimeout{2'000};
    static constexpr std::chrono::milliseconds kNewSessionTimeout{60'000};
    static constexpr std::chrono::milliseconds kCommandTimeout{60'000};
    static constexpr std::chrono::milliseconds kCloseTimeout{5'000};
    /// Far above any real reply (a page's whole source, a screenshot); a larger one fails rather than
    /// being cut.
    static constexpr std::size_t kReplyLimit = 64 * 1024 * 1024;

    WebDriverSession(const WebDriverSession&) = delete;
    WebDriverSession& operator=(const WebDriverSession&) = delete;
    /// Releases the fields. A driver that still runs (a session that was never closed) is ended with its
    /// whole process group and every other process it started (ProcessTools::Child::stop), without the
    /// DELETE that `close` sends.
    virtual ~WebDriverSession();

    // --- session and transport ---

    /// Chooses the driver for the browser, launches it on a free loopback port, waits until it answers,
    /// opens a session with capabilities built from the options and sets the session's time-outs
    /// (pageLoad 30 s, implicit 0; a failure there is ignored). Throws:
    /// - StepFailure "Unknown browser '<browser as given>'." for a name not in the table, before anything
    ///   else happens;
    /// - StepFailure "Could not start '<path>': <reason>." when the driver cannot be launched;
    /// - StepFailure "<driver program> did not start." when the driver gives no /status reply with a
    ///   "value" before the readiness deadline, or ends, while it waits; a reply that comes once the
    ///   launched driver has ended, or while another program holds the port, does not count;
    /// - the failure of the new-session request, as `request` words it (the driver's first message line);
    /// - StepFailure "The browser did not start a session." for a reply without a session id;
    /// - `Cancelled` on stop.
    /// Every failure and cancellation after the launch ends the driver, its whole process group and every
    /// other process it started before the call returns (and, once a session exists, closes it as `close`
    /// does). A driver that is missing or not executable, and Safari, fall back to Chrome after logging
    /// "<driver program> is not installed; using Chrome instead.".
    [[nodiscard]] static std::unique_ptr<WebDriverSession>
    start(const Options& options, const LogCallback& log, std::stop_token stop);

    /// One exchange with the driver at `base` ("http://127.0.0.1:<port>") on the connection: `method` on
    /// base + `path` (sent exactly as given; variable segments must already be `pathSegment`s). A body
    /// goes out as its compact JSON text with "Content-Type: application/json; charset=utf-8"; a POST
    /// without one sends "{}" with that field; any other method without a body sends neither. No proxy is
    /// ever used. Gives the whole reply parsed as JSON (ill-formed UTF-8 replaced first), JSON null when
    /// it does not parse. Throws StepFailure with the first line of the reply's "value"."message" (or
    /// "WebDriver error <status>" without one, or when that line is blank) for a status of 400 or above;
    /// StepFailure "The browser driver's reply is larger than 64 MiB." past `kReplyLimit`; StepFailure "A
    /// browser driver is reached only on 127.0.0.1." for any other base; the transport's failures
    /// (HTTPClient: refused connection, "HTTP request timed out; no retry was made." after `timeout` without
    /// traffic) and `Cancelled` unchanged.
    [[nodiscard]] static JSONValue request(HTTPClient::Connection& connection, std::string_view base,
                                           std::string_view method, std::string_view path,
                                           const std::optional<JSONValue>& body,
                                           std::chrono::milliseconds timeout, std::stop_token stop);

    /// The driver's reply of the given HTTP status read as `request` reads it: the body parsed as JSON
    /// (ill-formed UTF-8 replaced first), JSON null when it does not parse. Throws StepFailure with the
    /// first line of the reply's "value"."message", its other control characters (NUL too) made spaces
    /// (or "WebDriver error <status>" without one, or when that line is blank) for a status of 400 or
    /// above, and nothing else.
    [[nodiscard]] static JSONValue readReply(int status, std::string_view body);

    /// Ends the session and the driver: DELETE of the session (bounded at 5 s, not stopped by a stopped
    /// run, every error ignored), then the driver's whole process group, and every process the driver
    /// started that left the group (the browser's crash handlers make sessions of their own), get
    /// SIGTERM, SIGKILL after a short grace, and the driver is reaped; whatever the DELETE did, no
    /// process of the session is left. Never fails; a second call does nothing. The session must
    /// not be used afterwards.
    void close();

    /// A TCP port on 127.0.0.1 that was free a moment ago (bound and released); a random port from
    /// 40000 to 60000 when none could be bound.
    [[nodiscard]] static int freePort();

    /// The text percent-encoded as one path segment: every byte but ASCII letters, digits and "-", "_",
    /// "~" is encoded, and so are the dots of a segment made of dots only, so that no id or name can add
    /// a segment, a query or a fragment, or climb up the path.
    [[nodiscard]] static std::string pathSegment(std::string_view text);

    // --- commands ---

    /// `method` on "/session/<id>" + `path` with a 60 s time-out; gives the reply's "value", JSON null
    /// when the reply is not an object or has none. Throws as `request`.
    JSONValue call(std::string_view method, std::string_view path, const std::optional<JSONValue>& body,
                   std::stop_token stop);

    /// Loads the URL and gives the URL the browser then reports (the given text when the reply has none).
    /// Throws StepFailure "Browser navigation requires an HTTP(S) URL without embedded credentials." before
    /// any request for a text that is not a URL, not http or https, or holds a user name or password.
    std::string navigate(std::string_view url, std::stop_token stop);
    /// The elements matching the selector: "xpath=" (exact case) and the rest as XPath, "css=" and the
    /// rest as CSS, anything else whole as CSS. Sent as given, neither trimmed nor checked.
    std::vector<Element> find(std::string_view selector, std::stop_token stop);
    /// The truth of the driver's answer (JSONValue::boolValue), false when it has none.
    bool displayed(const Element& element, std::stop_token stop);
    bool enabled(const Element& element, std::stop_token stop);
    bool selected(const Element& element, std::stop_token stop);
    /// The element's rendered text; empty when the reply has no text form.
    std::string text(const Element& element, std::stop_token stop);
    /// The element's tag name, lower-cased; empty when the reply has no text form.
    std::string tag(const Element& element, std::stop_token stop);
    /// The attribute's text form; nothing for null, an object or an array.
    std::optional<std::string> attribute(const Element& element, std::string_view name, std::stop_token stop);
    /// The property as plain text (whole numbers without a fraction, objects and arrays as JSON); nothing
    /// for null.
    std::optional<std::string> property(const Element& element, std::string_view name, std::stop_token stop);
    /// Types the text into the element.
    void sendKeys(const Element& element, std::string_view text, std::stop_token stop);
    void clickElement(const Element& element, std::stop_token stop);
    /// Presses the text's characters (user-perceived) in order and releases them in reverse order, then
    /// releases everything the session still holds. A failed press is not followed by the release.
    void keyActions(std::string_view text, std::stop_token stop);
    /// Moves the mouse to the offset from the element's centre, then performs the given pointer actions
    /// (pauses, button downs and ups), then releases everything. A failed chain is not released.
    void pointer(const Element& element, Point offset, const std::vector<JSONValue>& actions,
                 std::stop_token stop);

    /// The key characters of the names, joined: a name (lower-cased) from `keyMap`, else its single
    /// character lower-cased. Throws StepFailure "Unsupported browser shortcut key." for anything else.
    [[nodiscard]] static std::string chord(const std::vector<std::string>& names);
    /// The 24 key names and their characters. On Linux "cmd" and "command" give the Control key, as the
    /// desktop's shortcuts do; "meta" stays the Meta key. Built once.
    [[nodiscard]] static const KeyMap& keyMap();
    /// The element references of a JSON array, in order: each object holding `kElementKey` with a text
    /// form; everything else is skipped. Not an array: none.
    [[nodiscard]] static std::vector<Element> elements(const JSONValue& value);

    // --- routing and steps ---

    /// Whether, inside Open Browser, the step goes to the browser rather than to the desktop: always for
    /// navigate_url, browser_action, find_elements, extract_table, upload_file and wait_download; never for
    /// a type outside the element and input steps (click, type, hotkey, read_text, ...). An element or
    /// input step goes to the desktop when its hotkey keys hold a desktop shortcut ("cmd+tab", "alt+tab",
    /// "cmd+space", "win"), when its read_text source is not "element", or, unless its selector engine is
    /// "browser", when the engine is other than "auto" or "selector", it has recorded selector parts, or
    /// its selector starts with "uia:" or "ax:" in any case; otherwise to the browser. Reads the step only
    /// (no variables); never fails.
    [[nodiscard]] static bool isBrowserTarget(const Activity& step);
    /// The same answer for a step whose row the caller holds: the type is not looked up again.
    [[nodiscard]] static bool isBrowserTarget(const Activity& step, const StepType& row);

    /// What one try of an element step reads the step with, and the run's services it uses. Every
    /// reader reads the step's current properties at each call.
    struct StepReaders {
        /// The property as text with the run's variables resolved, else the fallback (resolved too) when
        /// the property is absent or null. Neither trimmed nor case-folded.
        std::function<std::string(std::string_view key, std::string_view fallback)> text;
        /// The property as a whole number, else the fallback when absent or null. Throws StepFailure
        /// "<key> must be an integer.".
        std::function<std::int64_t(std::string_view key, std::int64_t fallback)> number;
        /// Sleeps on the step's stop token (the typing delay); throws `Cancelled` on stop.
        std::function<void(std::chrono::milliseconds delay)> sleep;
        /// Marks the variable that will receive the step's output as sensitive (nothing when the step
        /// saves no output), before the output is stored.
        std::function<void()> maskOutput;
        /// The step's stop token: every request of the try goes out on it.
        std::stop_token stop;
    };

    /// One browser type's work in the session (navigation, browser actions, scrolling, shortcuts, the
    /// download wait, or an element step's tries): gives the step's output text, if any.
    using SessionStep = std::optional<std::string> (*)(WebDriverSession& session, WorkflowRunner& runner,
                                                       const Activity& step, const RunScope& scope);
    /// One element type's part of a try, on the elements its selector matched this time: performs the
    /// whole step, giving "value:" and the output, "done" or "ready", or answers not yet (nothing) before
    /// changing anything on the page.
    using ElementTry = std::optional<std::string> (*)(WebDriverSession& session, const Activity& step,
                                                      const std::vector<Element>& found,
                                                      const StepReaders& readers);

    /// Runs one browser step in the session: navigate_url, browser_action, scroll, hotkey and
    /// wait_download itself, every other type as element tries 100 ms apart until one finishes or the
    /// step's time-out passes. Gives the step's output text, if any. Throws StepFailure with the step's
    /// messages, the commands' and the property readers' failures unchanged, and `Cancelled` on stop.
    /// Adds each download it reports to `knownDownloads`. Looks the step's type up in the session's own
    /// list, for a caller that holds only the step; the dispatcher hands each type's work to `perform`.
    std::optional<std::string> execute(const Activity& step, WorkflowRunner& runner, const RunScope& scope);
    /// Runs one browser step with the work its type was dispatched to; throws as `execute`.
    virtual std::optional<std::string> perform(SessionStep operation, const Activity& step,
                                               WorkflowRunner& runner, const RunScope& scope);
    /// The work of a browser type in the session: an element step's tries for a type the session does
    /// not run itself (a type with no element work fails each try as not connected to the browser).
    [[nodiscard]] static SessionStep sessionStepOf(std::string_view type);

    /// One try of an element step: looks the selector up once and hands the matches to the type's part
    /// of the try. Gives what that gives. Throws StepFailure for a step that can never succeed
    /// (ambiguous selector, wrong element kind, unknown option word, refused table), the commands'
    /// failures unchanged, and `Cancelled` on stop. `selector` is not empty.
    virtual std::optional<std::string> attempt(ElementTry operation, const Activity& step,
                                               std::string_view selector, const StepReaders& readers);

    // --- fields ---

    /// "http://127.0.0.1:" and the driver's port.
    [[nodiscard]] const std::string& base() const { return m_base; }
    /// The session id the driver gave.
    [[nodiscard]] const std::string& id() const { return m_id; }
    /// The download folder handed to the browser.
    [[nodiscard]] const std::string& downloads() const { return m_downloads; }
    /// File names in the download folder: its contents when the session opened, and each download
    /// reported since. Only ever grows.
    [[nodiscard]] std::set<std::string>& knownDownloads() { return m_knownDownloads; }
    /// The driver's process id, which is also its process group id, until `close` has ended it.
    [[nodiscard]] std::optional<pid_t> driverProcess() const;

protected:
    /// A session bound to nothing, for stand-ins of the dispatcher's tests.
    WebDriverSession() = default;
    /// A session with a driver that runs elsewhere (a test's server): `close` sends the DELETE and has no
    /// process to end.
    WebDriverSession(std::string base, std::string id, std::string downloads);

private:
    std::string m_base;
    std::string m_id;
    std::optional<ProcessTools::Child> m_process;
    std::string m_downloads;
    std::set<std::string> m_knownDownloads;
    HTTPClient::Connection m_connection;
    bool m_closed = false;
};

} // namespace vantrel
