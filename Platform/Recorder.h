// Platform/Recorder.h: records the user's clicks, keys and scrolls into workflow steps.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "Platform/EventTap.h"
#include "Platform/PasswordFields.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/RecordingAssembler.h"
#include "VantrelCore/Support/LifetimeGuard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {

class MainQueue;

/// Records a task: listens to mouse presses, key presses and scrolls of other applications, describes
/// the element involved through the inspector, and feeds each input to a `RecordingAssembler`. F5 and
/// F6 are the recording keys (pause and stop); they are never recorded and work while paused. While a
/// recording runs they are held for the program (`InputSource::reserveKeys`), alone or with one of
/// Shift, Control and Alt, so that no application also takes them; with more modifiers they reach the
/// application, and are then recorded as any key is, never also a pause or a stop. When another program
/// holds them already, the recording goes on and says so once on standard error.
///
/// What a key went into is decided by one rule, so that nothing the application or the person does (a
/// key or click that moves the focus, a focus the application moves by itself, a field shown or hidden
/// in place, an application that stalls) can put a password's characters into a step in the clear. A
/// key's text is kept only when it is proven that the field which took that very key was an unprotected
/// field when it took it:
/// - the focus heard of when the key came (its `FocusMark`) names an element, or names none and the one
///   move of the focus announced before the answer below names one: a window made active with no input
///   (a dialog that opens by itself) announces its focused element as its application takes that in,
///   before any key sent there, since the display server tells of the focus before the keys; the
///   element that had the focus when the recording began, which its application may have announced
///   before the desktop could hear it, is read at the start, before any input, and counts as announced
///   (`AccessibilityTree::noteFocus`) unless a change was announced while it was read;
/// - the application's first answer that stands for the key itself (given after it had taken the key
///   in, as the count below tells) shows the same focused element, and no other element's gain of the
///   focus announced between the two (`FocusMark::keptFocus`); a move the application made before it
///   took the key in, by itself or for an input before it, is announced before that answer. The element
///   may have lost the focus for none and regained it meanwhile (a recording key takes the keyboard for
///   a moment): the display server sends a window the keys it had before the loss, and an answer given
///   while the element had no focus stands for none of them; the first after the regain that read the
///   element's protection does;
/// - that answer read the element as an unprotected field, in the answer itself (never a view
///   remembered from earlier), and none from the one heard last when the key came to it read it as a
///   password field;
/// - and that element was never read as a password field during the recording: a field shown in place
///   while its password is typed stays a password field; nor was a password field read shown in its
///   window (a switch that shows one password field may show the window's others, such as a
///   confirmation, before they were ever read);
/// - nor is it a password field of its window as read when the recording met the window (the window had
///   the keyboard, or an answer named it) or after the focus moved in it: a field shown by a switch
///   later is known whichever field is read first. The window's fields are read on a thread of their
///   own, never in the way of the answers; a key waits for that reading to end, and counts as typed
///   into a secure field when it did not end within `kFocusSettleBound`;
/// - nor does it take the place of a password field of its window, as a field that an application
///   made anew when it showed its text does: the same frame, or the same title.
/// - and it is no web page's document, which takes no typing of its own: a browser that runs its pages
///   in processes of their own passes the keys on to the element the page focused (the field clicked
///   just before), and may announce that focus only after it answered for the keys. Such a key is the
///   element's that the application's first answer naming another element names, within
///   `kFocusSettleBound` of the answer that named the document, and kept only as a key that passed the
///   focus on is (below); the step is described by that element itself. None named in time: secure.
/// - and, in a terminal, its program showed the key's text: the terminal's line read after the key
///   was taken in is the line read before the key came (a reading the key found when it came, so made
///   before the application took it in) with the key's text added, alone or after the characters
///   typed on that line since that were shown too, and followed by no more than the text of the typing
///   keys that came after it (the lookups trail the typing; those keys are asked again at each reading
///   of the line). A program that does not echo what is typed (a
///   password prompt) leaves the line as it was; one that redraws the line or writes anything else
///   meanwhile leaves it otherwise. Once a key of a line is not shown, the rest of the line until a
///   Return counts as unshown too. A mask character ("*") a key typed counts as shown only on a line
///   where an earlier key was shown as itself, other than a mask: a program that reads a password may
///   show one for every key, whatever it was.
/// One more key is kept: one after which other elements gained the focus before that answer, as an
/// application passes it on while it opens an editor for the key (a sheet's table to the cell, the cell
/// to its text; `fieldOpenedByKey`). The key went into one of them, so each must be proven: the element
/// the key came to read as an unprotected field by an answer since the one heard last when the key came,
/// the one after the last gain by that answer itself, and each element between by an answer during the
/// recording; none of them ever read as, or listed among, a password field of the window, and no
/// password field read shown in the window; at most `kOpeningMoves` gains, all known to the desktop
/// (`AccessibilityTree::focusMovesSince`). The step is described by the element the editor opened in,
/// as the editor may live only while it is edited.
/// Any other key (no name for the focus, the marks differ, a protection not read, no answer in time,
/// a recording stopped before its answer came) counts as typed into a secure field: no text, a
/// disabled step. One thing the rule takes as given: what an application sends after it took a key in
/// reaches the recorder after the display server told it of the key.
///
/// The application is settled on a thread of its own, never behind the lookups of the inputs, which may
/// be slow, as long as it has not taken in every input seen: it is asked over the accessibility bus, one
/// request after the other, and pinged through the display (it answers once it has read everything sent
/// before) whenever the answers have come as far as its last ping let them. A toolkit takes in one queued
/// display event per turn of its loop at least, and answers one request per turn; so each answer stands for
/// one more of the events read when the answer before it was asked for, and the focus read after it (a
/// `FocusMark`) is the focus once those were taken in. The answers keep coming while the person types, so the
/// keys of a person's pace are decided as they come.
///
/// Stopping waits for the inputs still on their way at most `kStopBound` in all, whatever the
/// application does meanwhile: what is left then is taken without asking the applications, its keys as
/// typed into a secure field, its clicks whose element was not found yet as disabled clicks at their
/// points: by the point alone a replay would act on whatever lies there then.
///
/// The lookups of the inputs run in order on a thread of the recorder's own, as long as the
/// applications take; a key looked up late is still described by the field its rule named, read once
/// under its focus name.
///
/// A click's element is the one under the pointer when the button went down, whatever the window did
/// after the press (closed, moved, repainted): while the recording runs the pointer is read every
/// `kPointerPoll`, and once it rests on a point the element there is looked up at once, on a thread of
/// its own, not behind the lookups of earlier input, and again when the window system puts another
/// process's window there (an application's open menu included). A press on that point with no input
/// at all between the lookup and the press (a turn of the wheel counts: it scrolls what is under the
/// pointer) and nothing drawn there in between, as the window system tells (`RepaintWatch`), takes that
/// element, asking nothing at the press: a window that closes on the press may be gone by then. Any
/// other press has the element under it looked up at once by the same thread, as it is at the press,
/// never behind the lookups of earlier input, which would find what the press did, nor behind a lookup of
/// that thread still under way (of the resting pointer, or of an earlier press, then looked up in its
/// turn), which a slow application can make last past the moment an open menu closes on the release. Even
/// so the lookup comes after the press: it searches the window that lay on top under the press, as the
/// listening thread asked the window system when the press came, whatever has come over the point since
/// (a button that opens a window over itself, a dialog, has it shown by then); an open menu that lay
/// under the press is searched for its item there, and a window gone by the lookup leaves the press
/// without an element. What an
/// application changes by itself under the resting pointer (a list refilled, a popup opened), and what
/// the wheel scrolled under it, is looked up again once its drawing there rests: a person rests before
/// clicking a row the wheel brought there, and a slow application needs that time to describe it. What
/// keys and clicks changed is left to the press, so that those lookups never hold up the lookups of the
/// keys typed meanwhile. Drawing is the sign, not the accessibility tree's events:
/// it costs a report from the window system per rectangle drawn, read every poll, where asking toolkits for
/// their tree's changes has every application send them all, and no toolkit tells of every change.
///
/// Thread: the GUI thread calls every member and sets the callbacks, which run there too, each queued
/// on the main queue (never while a lock is held). The input arrives on the tap's listening thread
/// and is looked up on the lookup thread, the pointer on the pointer thread, the application is
/// settled on the settling thread; `m_mutex` guards the assembler and the pause flag, `m_settleMutex`
/// the answers, `m_queueMutex` the inputs on their way, `m_hoverMutex` the element
/// under the resting pointer.
class Recorder {
public:
    /// An idle recorder over the desktop; its own process is the workspace's, fixed now.
    Recorder(const Desktop& desktop, MainQueue& mainQueue);
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    /// Stops the tap and lets the recording keys go; callbacks still queued then do nothing.
    ~Recorder();

    /// Told the number of recorded steps after each change.
    std::function<void(std::size_t)> onChange;
    /// F5 was pressed (also while paused).
    std::function<void()> onPauseKey;
    /// F6 was pressed (also while paused).
    std::function<void()> onStopKey;

    /// While paused, only F5 and F6 are handled.
    void setPaused(bool paused);
    /// Begins a recording with no steps, not paused; false when input cannot be watched (the desktop
    /// refuses, or the listening could not attach), and then nothing runs. A recording under way is
    /// ended first and its steps dropped.
    [[nodiscard]] bool start();
    /// Appends a step made outside the input (entered text, a wait) after every input seen before it
    /// and any pending typing, and reports the new count; while those are still looked up, later.
    void insert(Activity step);
    /// Ends the recording, lets the recording keys go and gives its steps. Waits until every input seen
    /// before the stop has been looked up and taken in, so that all of them are among the steps.
    [[nodiscard]] std::vector<Activity> stop();
    /// Waits until every input seen so far has been looked up and taken in, the application has
    /// answered for all of them or stopped answering, and the password fields of the windows met by
    /// then have been read.
    void awaitInputTaken();

    /// How long `stop` waits in all for the inputs still on their way before it takes them without
    /// asking, whatever the applications do meanwhile (stopped, busy, answering slowly or for other
    /// requests, running again): the GUI thread is held within half a second, the rest of it left to
    /// ending the recording's threads, whose every wait ends at the stop.
    static constexpr std::chrono::milliseconds kStopBound{450};
    /// How long the application may leave the settling thread unanswered while the focus waits to be known
    /// after a key or click: an application stopped for longer leaves the keys typed meanwhile secure.
    static constexpr std::chrono::milliseconds kFocusSettleBound{3000};
    /// How long the start of a recording may wait for the focused element to be read
    /// (`AccessibilityTree::noteFocus`): an application that does not answer holds the start no longer.
    static constexpr std::chrono::milliseconds kNoteFocusBound{1000};
    /// How often the pointer is read; it rests once two reads in a row find it on the same point.
    static constexpr std::chrono::milliseconds kPointerPoll{40};
    /// How long the lookup of the element under the resting pointer may take before it gives up: it
    /// shares the accessibility thread with the lookups of the input, and a slow one (a large window
    /// searched by extents, a busy application) must not hold those past their own bounds. A press
    /// whose element was not found so is looked up in its turn.
    static constexpr std::chrono::milliseconds kHoverBound{1000};
    /// How long a terminal's line is read again, every `kPointerPoll`, for the echo of a key: a key not
    /// shown by then counts as typed into a secure field, and so does the rest of its line.
    static constexpr std::chrono::milliseconds kEchoBound{1000};

private:
    struct ScrollElement {
        std::optional<ElementSnapshot> element;
        double time = 0;
    };
    using ElementLookup = std::shared_future<std::optional<ElementSnapshot>>;
    /// A terminal's line up to its caret (`AccessibilityTree::lineBeforeCaret`), read while the
    /// application had taken in all input.
    struct TerminalReading {
        /// The terminal's focus name.
        std::string identity;
        /// Absent when it could not be read.
        std::optional<std::string> line;
        /// The application's answers heard when it was read.
        std::uint64_t answers = 0;
    };
    /// The element under the resting pointer, looked up (or being looked up) before any press there.
    struct Hover {
        Point at;
        /// The inputs seen (`m_inputs`) when the lookup began: a later one may have changed what is there.
        std::uint64_t inputs = 0;
        /// The keys and clicks among them (`m_sequence`): inputs since that are all turns of the wheel
        /// have what they scrolled there looked up again once it rests.
        std::uint64_t keysAndClicks = 0;
        /// The process whose window was under the pointer then: a window of another may open under
        /// the still pointer.
        std::optional<std::int32_t> process;
        /// The mark of the drawing at the point then (`RepaintWatch`), when it is watched.
        std::optional<std::uint64_t> repainted;
        ElementLookup element;
        /// Gives the lookup up: a press that cannot take it has its own point looked up first.
        std::stop_source dropped;
        /// A press waits for it (it took it, or it is the press's own): no turn of the wheel gives it up.
        bool pressWaits = false;
    };
    /// One input on its way from the listening thread to the lookups, with what was known when it came.
    struct Arrival {
        ObservedInput input;
        /// Presses: the element under the pointer looked up before the press with no input between, else
        /// the one looked up at the press by the pointer thread; none when that thread does not run.
        std::optional<ElementLookup> pressed;
        double time = 0;
        /// Keys and clicks: the keys and clicks seen up to and with this one. Scrolls: 0.
        std::uint64_t sequence = 0;
        /// Keys and clicks: the focus heard of when it came.
        FocusMark focus;
        /// Keys: the serial of the application's answer heard last when it came (0: none yet).
        std::uint64_t lastAnswer = 0;
        /// The display events of the inputs before it and of itself (`m_displayEvents` once it came).
        std::uint64_t eventsThrough = 0;
        /// Keys: the program's own window had the keyboard when it came.
        bool intoOwnWindow = false;
        /// Presses: the process of the open menu (a window the window manager does not manage) under
        /// the press, as the window system told when it came.
        std::optional<std::int32_t> popup;
        /// Presses: the window on top under the press, as the window system told when it came.
        std::optional<WindowAtPoint> window;
        /// Presses: the focus had moved to another element since the press before.
        bool focusMovedSincePress = false;
        /// Keys: the latest reading of the focused terminal's line when it came, made before the key
        /// was taken in.
        std::optional<TerminalReading> lineBefore;
    };
    /// One answer of the application, in the order they came.
    struct Answered {
        std::uint64_t serial = 0;
        /// The display events taken in by then, at least.
        std::uint64_t taken = 0;
        /// The focus after the answer.
        FocusMark mark;
        /// The focused element was a password field, as the answer itself said; absent: it did not say.
        std::optional<bool> secure;
        /// The window that holds the focused element, when the desktop can tell.
        std::optional<std::string> window;
        /// The focused element was a terminal, as the answer itself said.
        bool terminal = false;
        /// The focused element was a web page's document, as the answer itself said.
        bool page = false;
        /// When it came.
        std::chrono::steady_clock::time_point at;
    };
    /// What the rule made of a key's field (see the class comment), and the field's focus name.
    struct KeyField {
        enum class Kind { plain, secure, unknown };
        Kind kind = Kind::unknown;
        std::optional<std::string> identity;
        /// The window that holds it, when the desktop can tell.
        std::optional<std::string> window;
        /// The answer that decided read it as a terminal.
        bool terminal = false;
        /// The focus name of the element in which the key opened the field named by `identity`, which
        /// describes the field in its place: what the key opened may be gone once edited.
        std::optional<std::string> openedIn;
    };
    /// The line typed into a terminal since its last Return, as far as the terminal showed it.
    struct TerminalLine {
        std::string identity;
        std::string shown;
        /// A key of the line was not shown: the rest of it is secret.
        bool hidden = false;
        /// A key that was not told (no answer placed it) may be in the line.
        bool untold = false;
    };
    using Queued = std::variant<Arrival, Activity>;

    void handle(const ObservedInput& input);
    /// The pointer thread: looks up the element under the pointer whenever it comes to rest.
    void watchPointer(const std::stop_token& stop);
    /// Waits `kPointerPoll`, or less when a press asks for a lookup.
    void pointerPause(const std::stop_token& stop);
    /// Looks up the element under a press that found no lookup of its point made since the input before
    /// it, when one was asked for.
    void lookUpPressed(const std::stop_token& stop);
    /// The element at the point, given up after `kHoverBound`, at the stop or once `dropped`: of a
    /// press, with the window on top under it when it came (`pressedElement`), else whatever is there.
    [[nodiscard]] std::optional<ElementSnapshot>
    hoverElement(Point at, const std::stop_token& stop, const std::stop_token& dropped = {},
                 const std::optional<WindowAtPoint>* pressed = nullptr);
    /// The element under a press now, in the window that lay on top under it when it came, whatever has
    /// come over the point since (a window or a menu the press opened); with no window known, an open
    /// menu there now is looked through.
    [[nodiscard]] std::optional<ElementSnapshot>
    pressedElement(Point at, const std::optional<WindowAtPoint>& window) const;
    /// A press with its element: the one looked up before it, else the one there now; nothing for a
    /// press on the program's own windows.
    [[nodiscard]] std::optional<RawInput> pressInput(const Arrival& arrival, const std::stop_token& stop);
    /// The lookup thread: takes the queued inputs in order until stopped with the queue empty.
    void lookUp(const std::stop_token& stop);
    void take(Arrival arrival, const std::stop_token& stop);
    void take(Activity step);
    /// The field the key went into, by the rule of the class comment.
    [[nodiscard]] KeyField keyField(const Arrival& key, const std::stop_token& stop);
    /// The settling thread: asks the application while it has not taken in every input seen, and again
    /// after a failure until it has not answered for `kFocusSettleBound`.
    void settleInput(const std::stop_token& stop);
    /// The password-field thread: reads the password fields of each window the recording meets.
    void readPasswordFields(const std::stop_token& stop);
    /// Has the window's password fields read (again): the recording met it, or its focus moved.
    void meetWindow(const std::string& window);
    /// The field of a key after which other elements gained the focus before the application answered
    /// for it (`after`), as an application opening an editor for the key passes it on (a sheet's table to
    /// the cell, the cell to its text): by the rule of the class comment. Called with `lock` on
    /// `m_settleMutex` held; lets it go while the desktop is asked for the elements that gained it.
    [[nodiscard]] KeyField fieldOpenedByKey(const Arrival& key, std::deque<Answered>::const_iterator after,
                                            std::unique_lock<std::mutex>& lock, const std::stop_token& stop);
    /// The first answer after the one with the serial that names an element other than the page's
    /// document it named; waits for it as long as `kFocusSettleBound` from that answer, and has the
    /// application asked again once the desktop hears of a move. None when no such answer came in time.
    /// Called with `lock` on `m_settleMutex` held; lets it go while it waits.
    [[nodiscard]] std::optional<std::uint64_t> pageFocusAfter(std::uint64_t serial, const Arrival& key,
                                                              std::unique_lock<std::mutex>& lock,
                                                              const std::stop_token& stop);
    /// Waits until the window's password fields were read once; false when they were not in time.
    [[nodiscard]] bool awaitPasswordFields(std::unique_lock<std::mutex>& lock, const std::string& window,
                                           const std::stop_token& stop);
    /// The field the key came to, as a plain field of its window, when the answer for the key named another
    /// element or none and the key shows in that field's text after the typing before it, which showed
    /// there. Only a field of the echo rule never read as a password field; absent otherwise.
    [[nodiscard]] std::optional<KeyField> fieldShowingKey(const Arrival& key, const std::stop_token& stop);
    /// The element of the focus name as it was last read, else as read now; absent when it cannot be.
    [[nodiscard]] std::optional<ElementSnapshot> describe(const std::string& identity);
    /// The key typed into the field known by the snapshot is secret in its window: the field is, or
    /// stands in for, a password field the window had. Takes `m_settleMutex`.
    [[nodiscard]] bool standsForPasswordField(const KeyField& field,
                                              const std::optional<ElementSnapshot>& focused);
    /// Reads the terminal's line for the keys that come next, once the application has taken in all input.
    void readTerminalLine(const std::string& identity, std::uint64_t answers);
    /// Whether the terminal showed the key's text as typed (see the class comment), or the key is no
    /// typing (a Return, a shortcut), whose text is never recorded; `secret` when the rule already made it
    /// secure, which keeps the rest of the line so, as a key not shown or not told does. Follows the line
    /// typed into the terminal.
    [[nodiscard]] bool shownByTerminal(const Arrival& key, const std::string& identity, bool secret,
                                       const std::stop_token& stop);
    /// The text of the typing keys queued for their lookup, up to the first that is not typing. Takes
    /// `m_queueMutex`.
    [[nodiscard]] std::string typingQueued();
    /// Keeps an answer after which the application had taken in `taken` display events.
    void takeAnswer(std::uint64_t taken, FocusAnswer answer);
    /// Takes in what is left of the recording without asking the applications.
    void hurry();
    /// Reads the field the application last named, unless one is kept for its focus name.
    void rememberSettledField();
    void push(Queued item);
    /// Keeps the field read under the focus name, and gives the one kept for a name.
    void remember(const std::string& identity, const ElementSnapshot& field);
    /// The item of the open menu under a press, as the focus named it when the press came: a menu selects
    /// the item under the pointer and announces it as focused, and may close as the button comes up,
    /// before the lookup of the press could find the item there. Nothing when the press was on no menu,
    /// or the focus named no other item of that menu's process since the press before.
    [[nodiscard]] std::optional<ElementSnapshot> menuItemPressed(const Arrival& press);
    [[nodiscard]] const ElementSnapshot* knownField(const std::string& identity) const;
    /// Ends the lookup thread; with `drain`, after every queued input has been taken in.
    void endLookups(bool drain);
    /// Waits until every queued input has been taken in; false once `giveUp` passed, however the
    /// applications answer meanwhile.
    [[nodiscard]] bool awaitLookups(std::chrono::steady_clock::time_point giveUp);
    /// `focusIdentity` names a key's field; `fieldKnown` false records the key as typed into a field
    /// that cannot be known. A key typed into the program's own window is taken out earlier, in `take`.
    [[nodiscard]] std::optional<RawInput> rawInput(const ObservedInput& input, double time,
                                                   const std::optional<std::string>& focusIdentity,
                                                   bool fieldKnown);
    /// The element was read as a password field: it stays one for the rest of the recording.
    void protect(const std::string& identity);
    [[nodiscard]] bool isProtected(const std::string& identity);
    /// Queues the call on the main queue; it is skipped when the recorder is gone by then.
    void queue(std::function<void(Recorder&)> call);

    Desktop m_desktop;
    AXInspector m_inspector;
    MainQueue& m_mainQueue;
    const std::int32_t m_ownPid;
    std::unique_ptr<EventTap> m_tap;
    std::unique_ptr<KeyReservation> m_recordingKeys; // F5 and F6 while the tap runs
    LifetimeGuard<Recorder> m_guard{*this};          // queued callbacks do nothing once the recorder is gone

    std::mutex m_mutex;
    RecordingAssembler m_assembler; // guarded by m_mutex
    bool m_paused = false;          // guarded by m_mutex

    std::mutex m_queueMutex;
    std::condition_variable_any m_queueChanged;
    std::deque<Queued> m_queue; // guarded by m_queueMutex
    bool m_takingIn = false;    // guarded by m_queueMutex: an item is being looked up
    bool m_draining = false;    // guarded by m_queueMutex: the thread ends once the queue is empty
    std::jthread m_lookups;

    /// A press whose element the pointer thread is to look up at once.
    struct PressLookup {
        Point at;
        std::promise<std::optional<ElementSnapshot>> found;
        /// Given up by the next press, which goes first; this one is then looked up in its turn.
        std::stop_token dropped;
        /// The window on top under the press when it came (`Arrival::window`).
        std::optional<WindowAtPoint> window;
    };
    std::mutex m_hoverMutex;
    std::optional<Hover> m_hover;             // guarded by m_hoverMutex
    std::optional<PressLookup> m_pressLookup; // guarded by m_hoverMutex
    std::stop_source m_pointerWake;           // guarded by m_hoverMutex: ends the pointer thread's pause
    RepaintWatch* m_repaints = nullptr;       // guarded by m_hoverMutex: the pointer thread's, while it runs
    std::jthread m_pointerWatch;
    // Every input seen, turns of the wheel too (the listening thread writes it, the pointer thread
    // reads it): any of them may change what is under the pointer.
    std::atomic<std::uint64_t> m_inputs = 0;

    // The keys and clicks seen (the listening thread writes it, the settling, lookup and pointer
    // threads read it).
    std::atomic<std::uint64_t> m_sequence = 0;
    // The display events that the inputs seen may have queued in the application, at most (the
    // listening thread writes it, the settling thread reads it).
    std::atomic<std::uint64_t> m_displayEvents = 0;
    // The display events the application has taken in, as its answers tell (the settling thread writes
    // it under m_settleMutex, the listening thread reads it before the focus).
    std::atomic<std::uint64_t> m_taken = 0;
    // The settling runs on a thread of its own, never behind the lookups, which a busy application
    // (a hit test searched by extents) can make last a second: the keys typed meanwhile would be
    // answered for only after the person's next click, which may have moved the focus.
    std::mutex m_settleMutex;
    std::condition_variable_any m_settleChanged; // an answer came, or an input
    // Guarded by m_settleMutex: the answers that may still decide a key, the earliest first.
    std::deque<Answered> m_answers;
    // Guarded by m_settleMutex: the answers heard since the recording began.
    std::uint64_t m_answerCount = 0;
    // Guarded by m_settleMutex: the focus after the latest answer.
    std::optional<FocusMark> m_lastMark;
    // Guarded by m_settleMutex: the keys and clicks the application stopped answering for, the last
    // one's sequence; their keys are decided by an answer only if one comes after all.
    std::uint64_t m_doubtThrough = 0;
    // Guarded by m_settleMutex: the elements read as password fields during the recording, by their
    // focus names.
    std::set<std::string, std::less<>> m_protected;
    // Guarded by m_settleMutex: the elements an answer read as unprotected fields, by their focus names.
    std::set<std::string, std::less<>> m_readPlain;
    // Guarded by m_settleMutex: the elements an answer read as a web page's document, by their focus names.
    std::set<std::string, std::less<>> m_pages;
    // Guarded by m_settleMutex: a key typed while a page's document had the focus waits for the element
    // the page focused, which the desktop has heard of: the application is to be asked once more.
    bool m_askAgain = false;
    // Guarded by m_settleMutex: the windows in which a password field was read shown: its switch may
    // show the window's other password fields too, before they were ever read hidden.
    std::set<std::string, std::less<>> m_showingWindows;
    // Guarded by m_settleMutex: the password fields known, by window.
    PasswordFields m_passwordFields;
    // Guarded by m_settleMutex: the windows whose password fields are to be read, the earliest first.
    std::deque<std::string> m_unreadWindows;
    // Guarded by m_settleMutex: the windows met, and those whose password fields were read once.
    std::set<std::string, std::less<>> m_metWindows;
    std::set<std::string, std::less<>> m_readWindows;
    bool m_readingWindow = false;
    // Guarded by m_settleMutex: the focus after the latest answer in each window met, by its moves.
    std::uint64_t m_movesSeen = 0;
    // Guarded by m_settleMutex: the focused terminal's name, while the latest answer named one, and its
    // latest reading.
    std::optional<std::string> m_terminal;
    std::optional<TerminalReading> m_terminalReading;
    // Set once `stop` has waited its bound: nothing more is asked of the applications.
    std::atomic<bool> m_hurried = false;
    std::jthread m_settler;
    std::jthread m_passwordReader;
    // The lookup thread's alone: fields read while the focus name was theirs, by name.
    std::vector<std::pair<std::string, ElementSnapshot>> m_fields;
    // The lookup thread's alone: the line being typed into a terminal.
    std::optional<TerminalLine> m_terminalLine;
    // The element found for the latest scroll: the lookup thread's alone.
    std::optional<ScrollElement> m_lastScrollElement;
    // The focus's moves heard when the latest press came: the listening thread's alone.
    std::uint64_t m_movesAtPress = 0;
};

} // namespace vantrel
