// Platform/Recorder.h: records the user's clicks, keys and scrolls into workflow steps.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Desktop.h"
#include "Platform/EventTap.h"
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
/// recording runs they are held for the program (`InputSource::reserveKeys`), so that no application
/// also takes them; when another program holds them already, the recording goes on and says so once on
/// standard error.
///
/// What each key went into is taken when the key arrives, before any lookup: the name of the focused
/// element (`AccessibilityTree::focusIdentity`), known without asking the application. The lookups
/// then run in order on a thread of the recorder's own, as long as the applications take, and a key
/// looked up late still counts for the field it was typed into. A key that moves the focus (Tab,
/// Shift+Tab) and a click leave the focus unknown until the application has taken them in; keys that
/// come before then are held until it has answered, and count as typed into a secure field when it
/// does not answer in time.
///
/// A click's element is the one under the pointer when the button went down, whatever the window did
/// after the press (closed, moved, repainted): while the recording runs the pointer is read every
/// `kPointerPoll`, and once it rests on a point the element there is looked up at once, on a thread of
/// its own, not behind the lookups of earlier input, and again when the window system puts another
/// process's window there. A press on that point with no input between the lookup and the press takes
/// that element (asking nothing at the press: a window that closes on the press may be gone by then);
/// any other press is looked up in its turn.
///
/// Thread: the GUI thread calls every member and sets the callbacks, which run there too, each queued
/// on the main queue (never while a lock is held). The input arrives on the tap's listening thread
/// and is looked up on the lookup thread, the pointer on the pointer thread; `m_mutex` guards the
/// assembler and the pause flag, `m_queueMutex` the inputs on their way, `m_hoverMutex` the element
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
    /// Waits until every input seen so far has been looked up and taken in.
    void awaitInputTaken();

    /// How long the focus waits to be known after a key or click that moves it: an application
    /// stopped for longer leaves the keys typed meanwhile secure.
    static constexpr std::chrono::milliseconds kFocusSettleBound{3000};
    /// How often the pointer is read; it rests once two reads in a row find it on the same point.
    static constexpr std::chrono::milliseconds kPointerPoll{40};
    /// How long the lookup of the element under the resting pointer may take before it gives up: it
    /// shares the accessibility thread with the lookups of the input, and a slow one (a large window
    /// searched by extents, a busy application) must not hold those past their own bounds. A press
    /// whose element was not found so is looked up in its turn.
    static constexpr std::chrono::milliseconds kHoverBound{1000};

private:
    struct ScrollElement {
        std::optional<ElementSnapshot> element;
        double time = 0;
    };
    using ElementLookup = std::shared_future<std::optional<ElementSnapshot>>;
    /// The element under the resting pointer, looked up (or being looked up) before any press there.
    struct Hover {
        Point at;
        /// The inputs seen when the lookup began: a later input may have changed what is there.
        std::uint64_t sequence = 0;
        /// The process whose window was under the pointer then: a window of another may open under
        /// the still pointer.
        std::optional<std::int32_t> process;
        ElementLookup element;
    };
    /// One input on its way from the listening thread to the lookups, with what was known when it came.
    struct Arrival {
        ObservedInput input;
        /// Presses: the element under the pointer looked up before the press, when it is on that point.
        std::optional<ElementLookup> pressed;
        double time = 0;
        /// Keys: the focused element's name when the key came.
        std::optional<std::string> focusIdentity;
        /// The focus-moving inputs seen up to and with this one.
        std::uint64_t move = 0;
        bool movesFocus = false;
        /// A key that came before the focus after the latest move was known.
        bool held = false;
        /// The inputs seen up to and with this one.
        std::uint64_t sequence = 0;
    };
    /// Where the focus went after one move, once the application had answered.
    struct SettledFocus {
        std::uint64_t move = 0;
        bool known = false;
        std::optional<std::string> identity;
    };
    using Queued = std::variant<Arrival, Activity>;

    void handle(const ObservedInput& input);
    /// The pointer thread: looks up the element under the pointer whenever it comes to rest.
    void watchPointer(const std::stop_token& stop);
    /// The element at the point, given up after `kHoverBound` or at the stop.
    [[nodiscard]] std::optional<ElementSnapshot> hoverElement(Point at, const std::stop_token& stop);
    /// A press with its element: the one looked up before it, else the one there now; nothing for a
    /// press on the program's own windows.
    [[nodiscard]] std::optional<RawInput> pressInput(const Arrival& arrival, const std::stop_token& stop);
    /// The lookup thread: takes the queued inputs in order until stopped with the queue empty.
    void lookUp(const std::stop_token& stop);
    void take(Arrival arrival, const std::stop_token& stop);
    void take(Activity step);
    /// Waits for the application to take in the move, then reads where the focus went.
    void settle(const Arrival& move, const std::stop_token& stop);
    void push(Queued item);
    /// Keeps the field read under the focus name, and gives the one kept for a name.
    void remember(const std::string& identity, const ElementSnapshot& field);
    [[nodiscard]] const ElementSnapshot* knownField(const std::string& identity) const;
    /// Ends the lookup thread; with `drain`, after every queued input has been taken in.
    void endLookups(bool drain);
    [[nodiscard]] std::optional<RawInput> rawInput(const ObservedInput& input, double time,
                                                   const std::optional<std::string>& focusIdentity);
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

    std::mutex m_hoverMutex;
    std::optional<Hover> m_hover; // guarded by m_hoverMutex
    std::jthread m_pointerWatch;

    // The listening thread's (the lookup thread reads them): the focus-moving inputs and all inputs seen.
    std::atomic<std::uint64_t> m_moves = 0;
    std::atomic<std::uint64_t> m_sequence = 0;
    // The listening thread's alone: the latest move, the focus name it came with, and whether the
    // focus was known then.
    std::optional<std::string> m_moveIdentity;
    bool m_moveCameSettled = true;
    // The latest move whose focus is settled (the lookup thread writes it).
    std::atomic<std::uint64_t> m_settledMove = 0;
    // The lookup thread's alone: the latest settled move, and the inputs seen when it was settled.
    SettledFocus m_settled;
    std::uint64_t m_settledSequence = 0;
    // The lookup thread's alone: fields read while the focus name was theirs, by name.
    std::vector<std::pair<std::string, ElementSnapshot>> m_fields;
    // The element found for the latest scroll: the lookup thread's alone.
    std::optional<ScrollElement> m_lastScrollElement;
};

} // namespace vantrel
