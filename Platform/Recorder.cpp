// Platform/Recorder.cpp: the recording keys, the lookups of each input and the assembler under the lock.
#include "Platform/Recorder.h"

#include "Platform/Clock.h"
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/MainQueue.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint16_t kF5KeyCode = 96;
constexpr std::uint16_t kF6KeyCode = 97;
// A continuous scroll keeps the element found for its first event while events come this close.
constexpr double kScrollElementReuse = 0.9;
// A key's text is taken as at most this many UTF-16 units, as the desktop's key events carry it.
constexpr std::size_t kKeyTextUnits = 8;
// Answers kept for the keys still to be decided, at most; a key whose first answer was dropped is
// decided by a later one, which may only make it secure.
constexpr std::size_t kKeptAnswers = 256;
// The most elements an application may pass the focus through while it takes one key in (a sheet's table,
// the cell, the cell's text) for the key to be kept; within what the desktop remembers of the moves.
constexpr std::uint64_t kOpeningMoves = 3;
// The pause before a request that failed is tried again: a request may fail at once.
constexpr std::chrono::milliseconds kSettleRetry{50};
// How often a press waits in turn for the lookup of the element under the resting pointer to end.
constexpr std::chrono::milliseconds kPressedRetry{10};
// Fields remembered by their focus names, the latest ones.
constexpr std::size_t kKnownFields = 16;

// The recording keys are held for the program alone or with one modifier (as `reserveKeys` takes them):
// with more, the key reaches the application, and is its input, not a pause or a stop.
[[nodiscard]] bool isRecordingKeyPress(const ObservedInput& input) {
    if (input.keyCode != kF5KeyCode && input.keyCode != kF6KeyCode) return false;
    const InputModifiers& held = input.modifiers;
    return int{held.control} + int{held.alt} + int{held.shift} <= 1;
}

[[nodiscard]] KeyModifiers modifiersOf(const InputModifiers& modifiers) {
    std::uint32_t raw = 0;
    if (modifiers.control) raw |= KeyModifiers::controlRaw;
    if (modifiers.alt) raw |= KeyModifiers::optionRaw;
    if (modifiers.shift) raw |= KeyModifiers::shiftRaw;
    return KeyModifiers{raw};
}

// The first UTF-16 units of well-formed UTF-8 text, never ending inside a code point.
[[nodiscard]] std::string firstUnits(std::string_view text, std::size_t limit) {
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit || at + length > text.size()) break;
        units += width;
        at += length;
    }
    return std::string(text.substr(0, at));
}

// The display events that one input may queue in an application, at most: a key's press and release
// and one more (a keyboard mapping change), those of each modifier held, and for a click pointer
// motion, crossings and a change of focus besides. A toolkit that takes in one queued event per turn
// of its loop has taken them all in by as many answers.
[[nodiscard]] std::uint64_t displayEventsOf(const ObservedInput& input) {
    switch (input.kind) {
    case ObservedInput::Kind::keyDown: {
        const InputModifiers& held = input.modifiers;
        return 3 + 2 * (std::uint64_t{held.control} + std::uint64_t{held.alt} + std::uint64_t{held.shift});
    }
    case ObservedInput::Kind::mouseDown:
        return 6;
    case ObservedInput::Kind::scrollWheel:
        return 2;
    }
    return 6;
}

// A key that types text, as a terminal shows it: no Return, shortcut or key without text.
[[nodiscard]] bool isTyping(const ObservedInput& input) {
    if (input.kind != ObservedInput::Kind::keyDown || !input.characters || input.characters->empty())
        return false;
    return std::none_of(input.characters->begin(), input.characters->end(),
                        [](char byte) { return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F; });
}

// Text made only of the characters a program shows in place of each key it reads without echo ("*", "•",
// "●"): shown, it cannot be told from a masked echo.
[[nodiscard]] bool onlyMaskCharacters(std::string_view text) {
    constexpr std::string_view kMasks[] = {"*", "\u2022", "\u25CF"};
    while (!text.empty()) {
        const auto mask = std::find_if(std::begin(kMasks), std::end(kMasks),
                                       [&](std::string_view one) { return text.starts_with(one); });
        if (mask == std::end(kMasks)) return false;
        text.remove_prefix(mask->size());
    }
    return true;
}

// A menu's item, or an item that opens a menu of its own (GTK gives those a menu's role).
[[nodiscard]] bool isMenuItem(const std::optional<ElementSnapshot>& element) {
    return element && (element->role == "AXMenuItem" || element->role == "AXMenu");
}

// The recording goes on with the keys still heard; the person learns why the application in front may
// react to them as well.
void reportKeysHeldElsewhere(const std::vector<std::uint16_t>& keyCodes) {
    std::string names;
    for (std::size_t index = 0; index < keyCodes.size(); ++index) {
        if (index > 0) names += index + 1 == keyCodes.size() ? " and " : ", ";
        names += uppercased(KeyChord::name(keyCodes[index]).value_or("?"));
    }
    const bool one = keyCodes.size() == 1;
    const std::string line =
        "orvo-vantrel: " + names + (one ? " is" : " are") + " held by another program; " +
        (one ? "it still works as a recording key" : "they still work as recording keys") + ", but reach" +
        (one ? "es" : "") + " that program too\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

Recorder::Recorder(const Desktop& desktop, MainQueue& mainQueue)
    : m_desktop(desktop)
    , m_inspector(desktop)
    , m_mainQueue(mainQueue)
    , m_ownPid(desktop.workspace.ownProcessId()) {}

Recorder::~Recorder() {
    m_tap.reset();
    m_recordingKeys.reset();
    endLookups(false);
}

void Recorder::setPaused(bool paused) {
    const std::lock_guard lock(m_mutex);
    m_paused = paused;
}

bool Recorder::start() {
    // The earlier listen ends first, so that nothing of it reaches the new recording.
    m_tap.reset();
    m_recordingKeys.reset();
    endLookups(false);
    {
        const std::lock_guard lock(m_mutex);
        m_assembler = RecordingAssembler();
        m_paused = false;
    }
    m_lastScrollElement.reset();
    // Nothing before the first input: the focus heard of when it comes is the one it meets.
    m_sequence = 0;
    m_displayEvents = 0;
    m_taken = 0;
    {
        const std::lock_guard lock(m_settleMutex);
        m_answers.clear();
        m_answerCount = 0;
        m_lastMark.reset();
        m_doubtThrough = 0;
        m_protected.clear();
        m_showingWindows.clear();
        m_passwordFields.clear();
        m_unreadWindows.clear();
        m_metWindows.clear();
        m_readWindows.clear();
        m_pages.clear();
        m_askAgain = false;
        m_movesSeen = 0;
        m_readingWindow = false;
        m_terminal.reset();
        m_terminalReading.reset();
        // The window in front is met now, before any input: the first click may be on a switch that
        // shows its password fields.
        if (const auto active = m_desktop.accessibility.focusedWindow()) meetWindow(*active);
    }
    // Before any input: the element typed into first may have taken the focus before its application
    // was heard on the accessibility bus, and then no announcement ever names it.
    m_desktop.accessibility.noteFocus(kNoteFocusBound);
    m_hurried = false;
    m_fields.clear();
    m_terminalLine.reset();
    m_settler = std::jthread([this](std::stop_token stop) { settleInput(stop); });
    m_passwordReader = std::jthread([this](std::stop_token stop) { readPasswordFields(stop); });
    m_lookups = std::jthread([this](std::stop_token stop) { lookUp(stop); });
    {
        const std::lock_guard lock(m_hoverMutex);
        m_hover.reset();
        m_pressLookup.reset();
        m_pointerWake = std::stop_source();
    }
    m_inputs = 0;
    // A desktop that cannot tell where the pointer is has every press looked up in its turn.
    if (m_desktop.workspace.pointerLocation())
        m_pointerWatch = std::jthread([this](std::stop_token stop) { watchPointer(stop); });
    auto tap = std::make_unique<EventTap>(
        m_desktop.inputSource,
        std::initializer_list<ObservedInput::Kind>{
            ObservedInput::Kind::mouseDown, ObservedInput::Kind::keyDown, ObservedInput::Kind::scrollWheel},
        [this](const ObservedInput& input) { handle(input); });
    if (!tap->start()) {
        endLookups(false);
        return false;
    }
    m_tap = std::move(tap);
    // Taken once the listen hears them: an F6 taken before would reach nobody.
    ReservedKeys keys = m_desktop.inputSource.reserveKeys({kF5KeyCode, kF6KeyCode});
    m_recordingKeys = std::move(keys.hold);
    if (!keys.heldElsewhere.empty()) reportKeysHeldElsewhere(keys.heldElsewhere);
    return true;
}

void Recorder::insert(Activity step) {
    // After the inputs seen before it, which may still be looked up.
    if (m_lookups.joinable()) {
        push(std::move(step));
        return;
    }
    take(std::move(step));
}

std::vector<Activity> Recorder::stop() {
    // Joins the listening thread, then takes in every input it handed over: as the applications answer
    // until the bound, counted from here, then without asking them, so that no application can hold the
    // window.
    const auto giveUp = std::chrono::steady_clock::now() + kStopBound;
    m_tap.reset();
    m_recordingKeys.reset();
    if (m_lookups.joinable() && !awaitLookups(giveUp)) hurry();
    endLookups(true);
    const std::lock_guard lock(m_mutex);
    return m_assembler.finish();
}

void Recorder::awaitInputTaken() {
    {
        std::unique_lock lock(m_queueMutex);
        m_queueChanged.wait(lock, [&] { return (m_queue.empty() && !m_takingIn) || !m_lookups.joinable(); });
    }
    // And until the application has taken all of it in, or stopped answering, as a person's pace
    // leaves time for.
    const std::uint64_t sequence = m_sequence;
    const std::uint64_t events = m_displayEvents;
    std::unique_lock lock(m_settleMutex);
    m_settleChanged.wait(
        lock, [&] { return m_taken >= events || m_doubtThrough >= sequence || !m_settler.joinable(); });
    // And until a terminal with the focus has had its line read after that.
    m_settleChanged.wait(lock, [&] {
        return !m_terminal || (m_terminalReading && m_terminalReading->answers == m_answerCount) ||
               m_doubtThrough >= sequence || m_hurried || !m_settler.joinable();
    });
    // And until the password fields of the windows met by then have been read.
    m_settleChanged.wait(lock, [&] {
        return (m_unreadWindows.empty() && !m_readingWindow) || m_hurried || !m_passwordReader.joinable();
    });
}

bool Recorder::awaitLookups(std::chrono::steady_clock::time_point giveUp) {
    std::unique_lock lock(m_queueMutex);
    // The thread reads nothing more for itself once draining: it ends when the queue is empty.
    m_draining = true;
    m_queueChanged.notify_all();
    // Whatever the application does meanwhile: an answer now and then (slowly, for other requests than the
    // keys, or again after a stall) is no promise of the answers the keys still need.
    return m_queueChanged.wait_until(lock, giveUp, [&] { return m_queue.empty() && !m_takingIn; });
}

void Recorder::hurry() {
    m_hurried = true;
    // Every request of these threads ends as failed from now on, and every wait of theirs ends.
    m_lookups.request_stop();
    m_settler.request_stop();
    m_passwordReader.request_stop();
    m_pointerWatch.request_stop();
    { const std::lock_guard lock(m_settleMutex); }
    m_settleChanged.notify_all();
}

void Recorder::queue(std::function<void(Recorder&)> call) {
    m_mainQueue.async(m_guard.bind(std::move(call)));
}

void Recorder::push(Queued item) {
    {
        const std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(item));
    }
    m_queueChanged.notify_all();
}

void Recorder::endLookups(bool drain) {
    // Without draining, a lookup of the pointer thread under way ends at its next request; with it,
    // the presses taken in last may still wait for theirs.
    if (!drain && m_pointerWatch.joinable()) m_pointerWatch = std::jthread();
    if (!m_lookups.joinable()) {
        m_pointerWatch = std::jthread();
        m_settler = std::jthread();
        m_passwordReader = std::jthread();
        return;
    }
    {
        const std::lock_guard lock(m_queueMutex);
        m_draining = drain;
        if (!drain) m_queue.clear();
    }
    // Without draining, a lookup under way ends at its next request (the thread binds its stop); with
    // it, the keys taken in last may still wait for the application's answer.
    if (!drain) {
        m_lookups.request_stop();
        m_settler.request_stop();
    }
    m_queueChanged.notify_all();
    m_lookups.join();
    m_pointerWatch = std::jthread();
    m_settler = std::jthread();
    m_passwordReader = std::jthread();
    const std::lock_guard lock(m_queueMutex);
    m_lookups = std::jthread();
    m_queue.clear();
    m_draining = false;
    m_queueChanged.notify_all();
}

void Recorder::handle(const ObservedInput& input) {
    // The event's own time: the lookups of earlier events may keep its own waiting, and double clicks
    // and scroll runs are told by the time between the events themselves.
    const double time = input.time
                            ? *input.time
                            : std::chrono::duration<double>(m_desktop.clock.now().time_since_epoch()).count();
    // Any input may change what is under the pointer: a key may open a menu there, a turn of the wheel
    // scrolls a list under it.
    const std::uint64_t inputsBefore = m_inputs++;
    // Asked of the window system at once: the menu may close as the button comes up, and the button may
    // open a window over the point before the press is looked up.
    const std::optional<WindowAtPoint> window = input.kind == ObservedInput::Kind::mouseDown
                                                    ? m_desktop.workspace.windowAt(input.location)
                                                    : std::nullopt;
    const std::optional<std::int32_t> popup = window && window->isPopup ? window->pid : std::nullopt;
    std::optional<ElementLookup> pressed;
    if (input.kind == ObservedInput::Kind::mouseDown) {
        // The element looked up while the pointer rested here, unless an input came since or anything
        // was drawn there before the press.
        const std::lock_guard lock(m_hoverMutex);
        if (m_hover && m_hover->at == input.location && m_hover->inputs == inputsBefore &&
            (m_repaints == nullptr || m_hover->repainted == m_repaints->markAt(input.location, input.time))) {
            pressed = m_hover->element;
            m_hover->pressWaits = true;
        }
    } else if (input.kind == ObservedInput::Kind::scrollWheel) {
        // What a lookup under way would find is scrolled away: it is given up, so that the lookup of what
        // the wheel brings there begins as soon as that rests, not once the stale one ends. Never one a
        // press waits for.
        const std::lock_guard lock(m_hoverMutex);
        if (m_hover && !m_hover->pressWaits) m_hover->dropped.request_stop();
    }
    // Keys and clicks that are not recorded (the recording keys, input while paused) are counted all the
    // same: the application may take them in too, and any of them may move its focus.
    const std::uint64_t sequence = input.kind == ObservedInput::Kind::scrollWheel ? 0 : ++m_sequence;
    const std::uint64_t events = displayEventsOf(input);
    const std::uint64_t eventsBefore = m_displayEvents.fetch_add(events);
    // The answers heard so far are counted before the focus is read: an answer that comes in between is
    // then among those the key is checked against, never one the focus read misses.
    std::uint64_t lastAnswer = 0;
    std::optional<TerminalReading> lineBefore;
    {
        // Under the lock, so that the settling thread cannot miss the input between its check and its wait.
        const std::lock_guard lock(m_settleMutex);
        lastAnswer = m_answerCount;
        // Read before the display server told of the key, so before the application took it in.
        if (input.kind == ObservedInput::Kind::keyDown) lineBefore = m_terminalReading;
    }
    m_settleChanged.notify_all();
    if (input.kind == ObservedInput::Kind::keyDown && isRecordingKeyPress(input)) {
        if (input.keyCode == kF6KeyCode) {
            queue([](Recorder& recorder) {
                if (recorder.onStopKey) recorder.onStopKey();
            });
        } else {
            queue([](Recorder& recorder) {
                if (recorder.onPauseKey) recorder.onPauseKey();
            });
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (m_paused) return;
    }
    if (input.kind == ObservedInput::Kind::mouseDown && !pressed && m_pointerWatch.joinable()) {
        // Looked up at once, as it is at the press: in its turn among the lookups it would be what the
        // press did.
        const std::lock_guard lock(m_hoverMutex);
        if (m_pressLookup) m_pressLookup->found.set_value(std::nullopt);
        // A lookup still under way, of the resting pointer (another point, or what was drawn over since)
        // or of an earlier press, is given up: the pointer thread would look up this press's point only
        // after it, as the press's window (an open menu) closes. An earlier press is looked up in its turn.
        if (m_hover) m_hover->dropped.request_stop();
        std::stop_source dropped;
        PressLookup request{input.location, {}, dropped.get_token(), window};
        ElementLookup lookup = request.found.get_future().share();
        // Counted as made before the press: the press itself may change what is there, and is left to
        // the next press, never looked up again while the pointer rests.
        m_hover =
            Hover{input.location, inputsBefore, sequence - 1, std::nullopt, std::nullopt, lookup, dropped};
        m_hover->pressWaits = true;
        m_pressLookup = std::move(request);
        m_pointerWake.request_stop();
        pressed = std::move(lookup);
    }
    Arrival arrival;
    arrival.input = input;
    arrival.pressed = std::move(pressed);
    arrival.time = time;
    arrival.popup = popup;
    arrival.window = window;
    if (sequence != 0) {
        arrival.sequence = sequence;
        arrival.lastAnswer = lastAnswer;
        arrival.eventsThrough = eventsBefore + events;
        arrival.lineBefore = std::move(lineBefore);
        arrival.focus = m_desktop.accessibility.focusMark();
        if (input.kind == ObservedInput::Kind::mouseDown) {
            arrival.focusMovedSincePress =
                arrival.focus.moves != std::exchange(m_movesAtPress, arrival.focus.moves);
        }
        // Which window took the key is known only now: by the time it is looked up, the person may have
        // gone to the program's own window (to stop the recording) while the application was busy.
        if (input.kind == ObservedInput::Kind::keyDown)
            arrival.intoOwnWindow = m_desktop.workspace.focusedProcess() == m_ownPid;
    }
    push(std::move(arrival));
}

void Recorder::lookUp(const std::stop_token& stop) {
    // Every accessibility request of the lookups ends as failed once the thread is told to stop.
    const StopBinding binding(stop);
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, stop, [&] { return !m_queue.empty() || m_draining; });
        if (m_queue.empty() || (stop.stop_requested() && !m_draining)) return;
        Queued item = std::move(m_queue.front());
        m_queue.pop_front();
        m_takingIn = true;
        lock.unlock();
        bool cancelled = false;
        try {
            if (auto* arrival = std::get_if<Arrival>(&item)) {
                take(std::move(*arrival), stop);
            } else {
                take(std::move(std::get<Activity>(item)));
            }
        } catch (const Cancelled&) {
            // A wait of the lookups saw the stop: the recording is being dropped, unless the stop is
            // taking in what is left without asking (the input in hand is then not described).
            cancelled = !m_hurried;
        }
        lock.lock();
        // With nothing more to take in, the field the application last named is read, for the keys
        // typed into it before their own lookups can tell. A stop does not wait for that.
        if (!cancelled && m_queue.empty() && !m_draining) {
            lock.unlock();
            try {
                rememberSettledField();
            } catch (const Cancelled&) {
                cancelled = true;
            }
            lock.lock();
        }
        m_takingIn = false;
        m_queueChanged.notify_all();
        if (cancelled) return;
    }
}

void Recorder::take(Activity step) {
    std::size_t count = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_assembler.append(std::move(step));
        count = m_assembler.activities().size();
    }
    queue([count](Recorder& recorder) {
        if (recorder.onChange) recorder.onChange(count);
    });
}

void Recorder::take(Arrival arrival, const std::stop_token& stop) {
    const bool key = arrival.input.kind == ObservedInput::Kind::keyDown;
    // Typing into the program's own windows (its entry form) is not recorded.
    if (key && arrival.intoOwnWindow) return;
    KeyField field = key ? keyField(arrival, stop)
                         : KeyField{KeyField::Kind::plain, std::nullopt, std::nullopt, false, std::nullopt};
    // A browser may answer for a key only once the person has gone on (to a box, another field), naming
    // where the focus is then, or what it cannot tell of: the field the key came to, where the typing
    // before it showed, may show it. The key is that field's then, and no other element's.
    bool shownThere = false;
    if (key && (field.kind == KeyField::Kind::unknown || field.identity != arrival.focus.identity)) {
        if (auto there = fieldShowingKey(arrival, stop)) {
            field = std::move(*there);
            shownThere = true;
        }
    }
    const bool known = field.kind != KeyField::Kind::unknown;
    // A key not known to have gone anywhere may have gone into the line being followed: what that line
    // shows is no longer the keys told there.
    if (key && !known && isTyping(arrival.input) && m_terminalLine) m_terminalLine->untold = true;
    // The element the step is described by: the one the key opened another in, when it did.
    std::optional<std::string> describedAs = field.openedIn ? field.openedIn : field.identity;
    std::optional<RawInput> raw = arrival.input.kind == ObservedInput::Kind::mouseDown
                                      ? pressInput(arrival, stop)
                                      : rawInput(arrival.input, arrival.time, describedAs, known);
    if (auto* typed = raw ? std::get_if<KeyDownInput>(&*raw) : nullptr;
        typed && field.openedIn && (typed->focusUnknown || !typed->focused)) {
        // The element it opened in is gone already: the opened one describes itself.
        describedAs = field.identity;
        raw = rawInput(arrival.input, arrival.time, describedAs, known);
    }
    if (!raw) return;
    if (auto* typed = std::get_if<KeyDownInput>(&*raw); typed && known) {
        // A known field has a name (the rule asks for one).
        std::string identity = *field.identity;
        // While the application is too busy to describe the field, it is the one last read under the
        // key's focus name, if any; that description never decides whether the text is kept. Kept under
        // the name of the element it describes: another's would stand for the opened one's next time.
        if (typed->focused && !typed->focusUnknown) {
            remember(*describedAs, *typed->focused);
        } else if (const ElementSnapshot* described = knownField(*describedAs)) {
            typed->focused = *described;
            typed->focusUnknown = false;
        }
        if (typed->focused && typed->focused->isSecure) protect(identity);
        bool secret = field.kind == KeyField::Kind::secure || isProtected(identity) ||
                      standsForPasswordField(field, typed->focused);
        // The element opened must not stand for a password field of its window either, by its own place
        // and name (a password field a switch replaced by a text field, clicked while the keys were typed).
        if (!secret && *describedAs != identity) secret = standsForPasswordField(field, describe(identity));
        // The answer or the description may tell of a terminal (or a browser's element): either is enough
        // to want the echo.
        const bool terminalDescribed = typed->focused && typed->focused->subrole == kAXTerminalSubrole;
        if (field.terminal || terminalDescribed) {
            if (!shownThere) {
                secret = !shownByTerminal(arrival, identity, secret, stop);
            } else if (secret && m_terminalLine) {
                m_terminalLine->hidden = true;
            }
        }
        bool named = true;
        if (secret) {
            if (typed->focused) {
                typed->focused->isSecure = true;
            } else {
                // Not named either: a key with no field that is named like the typing under way would
                // join it in the clear.
                typed->focusUnknown = true;
                named = false;
            }
        }
        if (named) typed->focusIdentity = identity;
    }
    std::size_t count = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_assembler.add(*raw);
        count = m_assembler.activities().size();
    }
    queue([count](Recorder& recorder) {
        if (recorder.onChange) recorder.onChange(count);
    });
}

Recorder::KeyField Recorder::keyField(const Arrival& key, const std::stop_token& stop) {
    using Kind = KeyField::Kind;
    // An answer given after the application took the key in tells where the key went, unless the focus
    // had left the key's element for none then, with no other element's gain since: a recording key held
    // by this program takes the keyboard from the application for a moment, and the element announces a
    // loss and a regain, with the application's answers coming between them. The first answer after the
    // regain may have been asked while the element had no focus, and so says nothing of its protection:
    // a later one does.
    const auto tells = [&](const Answered& answer) {
        const bool noOtherElement = key.focus.identity && answer.mark.moves == key.focus.moves;
        const bool leftForNone = noOtherElement && !answer.mark.identity;
        const bool backUnread = noOtherElement && answer.mark.identity == key.focus.identity &&
                                answer.mark.announcements != key.focus.announcements && !answer.secure;
        return answer.taken >= key.eventsThrough && !leftForNone && !backUnread;
    };
    std::unique_lock lock(m_settleMutex);
    // Held until the application has answered for the key itself (or took in all it was sent without
    // telling), gave no answer for the whole bound, or the recording is stopping.
    m_settleChanged.wait(lock, stop, [&] {
        if (m_doubtThrough >= key.sequence || m_hurried) return true;
        if (m_taken < key.eventsThrough) return false;
        return m_taken >= m_displayEvents || std::any_of(m_answers.begin(), m_answers.end(), tells);
    });
    // Answers heard before the last one the key found tell nothing of it, nor of later keys.
    while (!m_answers.empty() && m_answers.front().serial < key.lastAnswer)
        m_answers.pop_front();
    const auto after = std::find_if(m_answers.begin(), m_answers.end(), tells);
    // It did not answer for the key in time.
    if (after == m_answers.end()) return {};
    // The focus must not have gone to another element between the key and that answer, but for the one
    // announcement of a window made active before the key was taken in. It may have left the element for
    // none and come back: a recording key held by this program takes the keyboard from the application
    // that had it, which then announces a loss and a regain, often before it answered for the keys typed
    // just before the stop.
    const bool sameFocus = key.focus.keptFocus(after->mark);
    const bool activated = !key.focus.identity && after->mark.identity &&
                           after->mark.announcements == key.focus.announcements + 1;
    if (!sameFocus && !activated) return fieldOpenedByKey(key, after, lock, stop);
    if (after->page) {
        // A page's document takes no typing: the key went to an element the page focused, which a browser
        // running its pages in processes of their own announces only after it answered for the key (a
        // click into a field and the first keys typed there). That element decides the key, as one the
        // key passed the focus to; when the page names none in time, the key may have gone anywhere.
        const std::optional<std::string> page = after->mark.identity;
        const std::optional<std::string> window = after->window;
        const auto moved = pageFocusAfter(after->serial, key, lock, stop);
        if (!moved) return {Kind::secure, page, window, false, std::nullopt};
        return fieldOpenedByKey(key,
                                std::find_if(m_answers.cbegin(), m_answers.cend(),
                                             [&](const Answered& answer) { return answer.serial == *moved; }),
                                lock, stop);
    }
    const FocusMark& focus = after->mark;
    // That answer must have read the element as an unprotected field, and none since the one heard last
    // when the key came may have read it as a password field (an answer during which another element had
    // the focus says nothing of it).
    const bool readSecure = std::any_of(m_answers.begin(), std::next(after), [&](const Answered& answer) {
        return focus.keptFocus(answer.mark) && answer.secure == true;
    });
    const bool secure = readSecure || after->secure != false || m_protected.contains(*focus.identity) ||
                        (after->window && m_showingWindows.contains(*after->window));
    // Copied: the answers may change while the window's password fields are awaited.
    std::optional<std::string> identity = focus.identity;
    std::optional<std::string> window = after->window;
    const bool terminal = after->terminal;
    if (secure || !window)
        return {secure ? Kind::secure : Kind::plain, std::move(identity), std::move(window), terminal,
                std::nullopt};
    const bool plain =
        awaitPasswordFields(lock, *window, stop) && !m_passwordFields.holds(*window, *identity);
    return {plain ? Kind::plain : Kind::secure, std::move(identity), std::move(window), terminal,
            std::nullopt};
}

Recorder::KeyField Recorder::fieldOpenedByKey(const Arrival& key, std::deque<Answered>::const_iterator after,
                                              std::unique_lock<std::mutex>& lock,
                                              const std::stop_token& stop) {
    using Kind = KeyField::Kind;
    // Copied: the answers may change while the lock is let go.
    const FocusMark came = key.focus;
    const FocusMark opened = after->mark;
    const std::optional<std::string> window = after->window;
    const bool echoed = after->terminal;
    if (!came.identity || !opened.identity || !window || after->secure != false ||
        opened.moves <= came.moves || opened.moves - came.moves > kOpeningMoves)
        return {};
    // The element the key came to must have been read as an unprotected field by an answer of its own
    // since the one heard last when the key came (the key went into it or into an element it passed the
    // focus to).
    const bool cameReadPlain = std::any_of(m_answers.cbegin(), after, [&](const Answered& answer) {
        return came.keptFocus(answer.mark) && answer.secure == false;
    });
    if (!cameReadPlain) return {};
    // Asked without the lock: the desktop's answer must not hold up the settling.
    lock.unlock();
    std::optional<std::vector<std::string>> gained =
        m_desktop.accessibility.focusMovesSince(came, opened.moves - came.moves);
    lock.lock();
    if (!gained || gained->empty() || gained->back() != opened.identity) return {};
    std::vector<std::string> chain{*came.identity};
    chain.insert(chain.end(), gained->begin(), gained->end());
    // Any element of the chain may have taken the key: each one must be known unprotected from the
    // application's own answers, and none ever read as, or listed among, its window's password fields.
    const bool doubt = m_showingWindows.contains(*window) ||
                       std::any_of(chain.begin(), chain.end(), [&](const std::string& element) {
                           return m_protected.contains(element) || !m_readPlain.contains(element);
                       });
    if (doubt || !awaitPasswordFields(lock, *window, stop))
        return {Kind::secure, opened.identity, window, false, std::nullopt};
    for (const std::string& element : chain) {
        if (m_passwordFields.holds(*window, element) || m_protected.contains(element))
            return {Kind::secure, opened.identity, window, false, std::nullopt};
    }
    // The element opened may live only while it is edited: the step is described by the one it opened
    // in, which the replay finds again. Not by a page's document, which took the key for none of its own.
    const std::string& openedIn = chain[chain.size() - 2];
    if (m_pages.contains(openedIn)) return {Kind::plain, opened.identity, window, echoed, std::nullopt};
    return {Kind::plain, opened.identity, window, echoed, openedIn};
}

std::optional<std::uint64_t> Recorder::pageFocusAfter(std::uint64_t serial, const Arrival& key,
                                                      std::unique_lock<std::mutex>& lock,
                                                      const std::stop_token& stop) {
    // Found by serial: the answers may change while the lock is let go.
    std::optional<std::chrono::steady_clock::time_point> answered;
    std::uint64_t moves = 0;
    const auto moved = [&]() -> std::optional<std::uint64_t> {
        for (const Answered& answer : m_answers) {
            if (answer.serial == serial) {
                answered = answer.at;
                moves = answer.mark.moves;
            } else if (answer.serial > serial && answered && answer.mark.moves != moves) {
                return answer.serial;
            }
        }
        return std::nullopt;
    };
    std::optional<std::uint64_t> found = moved();
    if (!answered) return std::nullopt;
    const auto giveUp = *answered + kFocusSettleBound;
    while (!found && !m_hurried && m_doubtThrough < key.sequence && !stop.stop_requested() &&
           std::chrono::steady_clock::now() < giveUp) {
        // The focus events are heard without asking the application; what the element it names is, only
        // an answer of the application tells.
        lock.unlock();
        const FocusMark heard = m_desktop.accessibility.focusMark();
        lock.lock();
        if (heard.moves != moves) {
            m_askAgain = true;
            m_settleChanged.notify_all();
        }
        found = moved();
        if (found) break;
        m_settleChanged.wait_for(lock, stop, kPointerPoll, [&] {
            found = moved();
            return found.has_value() || m_hurried;
        });
    }
    return found;
}

bool Recorder::awaitPasswordFields(std::unique_lock<std::mutex>& lock, const std::string& window,
                                   const std::stop_token& stop) {
    m_settleChanged.wait_for(lock, stop, kFocusSettleBound,
                             [&] { return m_readWindows.contains(window) || m_hurried; });
    return m_readWindows.contains(window);
}

bool Recorder::standsForPasswordField(const KeyField& field, const std::optional<ElementSnapshot>& focused) {
    if (!field.window) return false;
    const std::lock_guard lock(m_settleMutex);
    if (focused && focused->isSecure)
        m_passwordFields.add(*field.window, PasswordField{field.identity, focused->frame, focused->title});
    // A field that cannot be described cannot be told from a password field of its window.
    return focused ? m_passwordFields.takesPlace(*field.window, *focused)
                   : m_passwordFields.any(*field.window);
}

void Recorder::meetWindow(const std::string& window) {
    m_metWindows.insert(window);
    if (std::find(m_unreadWindows.begin(), m_unreadWindows.end(), window) == m_unreadWindows.end())
        m_unreadWindows.push_back(window);
}

void Recorder::readPasswordFields(const std::stop_token& stop) {
    // Every accessibility request of the reading ends as failed once the thread is told to stop.
    const StopBinding binding(stop);
    try {
        for (;;) {
            // The window with the keyboard is met as soon as it has it, before any input there: a switch
            // clicked first may show its password fields before any answer names the window.
            if (const auto active = m_desktop.accessibility.focusedWindow()) {
                const std::lock_guard lock(m_settleMutex);
                if (!m_metWindows.contains(*active)) meetWindow(*active);
            }
            std::string window;
            {
                std::unique_lock lock(m_settleMutex);
                if (!m_settleChanged.wait_for(lock, stop, kPointerPoll,
                                              [&] { return !m_unreadWindows.empty(); })) {
                    if (stop.stop_requested()) return;
                    continue;
                }
                // Taken off the queue before it is read: a change met meanwhile has it read again.
                window = std::move(m_unreadWindows.front());
                m_unreadWindows.pop_front();
                m_readingWindow = true;
            }
            std::vector<PasswordField> fields;
            if (const auto element = m_desktop.accessibility.windowNamed(window)) {
                for (const FoundPasswordField& found : m_inspector.passwordFields(*element))
                    fields.push_back(PasswordField{m_desktop.accessibility.focusNameIn(window, found.element),
                                                   found.frame, found.title});
            }
            if (stop.stop_requested()) return;
            {
                const std::lock_guard lock(m_settleMutex);
                for (PasswordField& field : fields)
                    m_passwordFields.add(window, std::move(field));
                m_readWindows.insert(window);
                m_readingWindow = false;
            }
            m_settleChanged.notify_all();
        }
    } catch (const Cancelled&) {
        // The recording ends.
    }
}

void Recorder::settleInput(const std::stop_token& stop) {
    // Every accessibility request of the settling ends as failed once the thread is told to stop.
    const StopBinding binding(stop);
    // The display events the application had read when the previous answer was asked for: that
    // answer came in a turn of its loop after the one that read them, and this one a turn later still,
    // and each turn takes in one queued event, the earliest.
    std::uint64_t readWhenAsked = 0;
    // The display events the application has read, as far as its latest answered ping tells.
    std::uint64_t read = 0;
    // Since when the application has failed to answer, while it does.
    bool failing = false;
    Clock::TimePoint failingSince{};
    // Answers alone take the count no further than the events read when the last one was asked for;
    // the ping goes out only once they have come that far, so that the answers keep coming while the
    // person types on. A window that cannot be pinged leaves the answers alone to stand for what was
    // sent before them (a toolkit reads all that its display sent whenever it turns its loop); one left
    // unanswered for the whole bound is an application that stopped.
    const auto ask = [&](Clock::TimePoint began) {
        if (const std::uint64_t events = m_displayEvents; read < events && m_taken + 1 >= readWhenAsked) {
            if (!m_desktop.input.awaitTaken(kFocusSettleBound, stop) &&
                m_desktop.clock.now() - began >= kFocusSettleBound)
                return false;
            read = events;
        }
        const std::uint64_t readNow = read;
        FocusAnswer answer = m_desktop.accessibility.answeredFocusIdentity();
        if (!answer.answered || stop.stop_requested()) return false;
        takeAnswer(std::min(readWhenAsked, m_taken + 1), std::move(answer));
        readWhenAsked = readNow;
        return true;
    };
    try {
        for (;;) {
            std::optional<std::string> terminal;
            std::uint64_t answers = 0;
            {
                std::unique_lock lock(m_settleMutex);
                const auto pending = [&] {
                    return (m_sequence > m_doubtThrough && m_taken < m_displayEvents) || m_askAgain;
                };
                // A terminal with the focus has its line read once the application has taken in all
                // input, and again every poll while no input comes: the reading a key finds when it
                // comes is the line before the key, against which the key's echo is told.
                if (!m_terminal) {
                    if (!m_settleChanged.wait(lock, stop, pending)) return;
                } else if (m_terminalReading && m_terminalReading->answers == m_answerCount) {
                    m_settleChanged.wait_for(lock, stop, kPointerPoll, pending);
                    if (stop.stop_requested()) return;
                }
                if (!pending()) {
                    if (!m_terminal) continue;
                    terminal = m_terminal;
                    answers = m_answerCount;
                }
            }
            if (terminal) {
                readTerminalLine(*terminal, answers);
                continue;
            }
            const Clock::TimePoint began = m_desktop.clock.now();
            if (ask(began)) {
                failing = false;
                continue;
            }
            if (stop.stop_requested()) return;
            // An application busy for a moment answers a later request all the same; one that has not
            // answered for the whole bound leaves every input seen by then in doubt, and is asked again
            // only once more input comes.
            if (!failing) {
                failing = true;
                failingSince = began;
            }
            if (m_desktop.clock.now() - failingSince < kFocusSettleBound) {
                m_desktop.clock.sleep(kSettleRetry, stop);
                continue;
            }
            failing = false;
            {
                const std::lock_guard lock(m_settleMutex);
                m_doubtThrough = m_sequence;
            }
            m_settleChanged.notify_all();
        }
    } catch (const Cancelled&) {
        // The recording is being dropped.
    }
}

void Recorder::takeAnswer(std::uint64_t taken, FocusAnswer answer) {
    FocusMark mark = std::move(answer.mark);
    {
        const std::lock_guard lock(m_settleMutex);
        m_taken = std::max<std::uint64_t>(m_taken, taken);
        if (mark.identity && answer.secure == true) m_protected.insert(*mark.identity);
        if (mark.identity && answer.secure == false) m_readPlain.insert(*mark.identity);
        if (mark.identity && answer.page) m_pages.insert(*mark.identity);
        m_askAgain = false;
        if (answer.window) {
            // A window met, or one whose focus moved (a page turned, a form filled in), has its password
            // fields read: those shown later by a switch are known then.
            if (!m_metWindows.contains(*answer.window) || (mark.identity && mark.moves != m_movesSeen))
                meetWindow(*answer.window);
            if (mark.identity && answer.secure == true)
                m_passwordFields.add(*answer.window,
                                     PasswordField{mark.identity, std::nullopt, std::nullopt});
        }
        m_movesSeen = mark.moves;
        if (mark.identity && answer.secure == false && answer.window && m_protected.contains(*mark.identity))
            m_showingWindows.insert(*answer.window);
        m_terminal = answer.terminal ? mark.identity : std::nullopt;
        m_answers.push_back(Answered{++m_answerCount, m_taken, mark, answer.secure, std::move(answer.window),
                                     answer.terminal, answer.page, std::chrono::steady_clock::now()});
        if (m_answers.size() > kKeptAnswers) m_answers.pop_front();
        m_lastMark = std::move(mark);
    }
    m_settleChanged.notify_all();
}

void Recorder::readTerminalLine(const std::string& identity, std::uint64_t answers) {
    std::optional<std::string> line = m_desktop.accessibility.lineBeforeCaret(identity);
    {
        const std::lock_guard lock(m_settleMutex);
        m_terminalReading = TerminalReading{identity, std::move(line), answers};
    }
    m_settleChanged.notify_all();
}

bool Recorder::shownByTerminal(const Arrival& key, const std::string& identity, bool secret,
                               const std::stop_token& stop) {
    if (!m_terminalLine || m_terminalLine->identity != identity)
        m_terminalLine = TerminalLine{identity, {}, false, false};
    TerminalLine& line = *m_terminalLine;
    const std::string characters = key.input.characters.value_or("");
    if (!isTyping(key.input)) {
        // A Return, a shortcut, an arrow: recorded as a press, never as text. What it does to the line is
        // not followed (the echo of the next key is told against the line read before it); a Return
        // begins another line, which the program may show again.
        line.shown.clear();
        if (characters == "\r" || characters == "\n") line.hidden = line.untold = false;
        return !secret;
    }
    // After a key of the line that was not shown, or not told, its echo may still come and would seem to
    // be that of a later key like it, gone elsewhere: nothing more of the line is proven.
    if (secret || line.hidden || line.untold) {
        line.hidden = true;
        return false;
    }
    const std::optional<TerminalReading>& before = key.lineBefore;
    // A program that reads a password shows a mask character for every key, the same whatever the key
    // was: a mask character typed there would seem shown. It is shown only on a line whose program showed
    // an earlier key of it as itself, a character no program masks with.
    const bool maskInDoubt = onlyMaskCharacters(characters) && onlyMaskCharacters(line.shown);
    if (maskInDoubt) {
        line.hidden = true;
        return false;
    }
    // With no reading of the element's line before the key (the element named only after the keys went
    // in, as a browser's page names it), the line must hold the keys typed there and nothing else: an
    // empty field they were typed into, never text that was there before.
    const bool readBefore = before && before->identity == identity && before->line;
    const std::string lineBefore = readBefore ? *before->line : std::string();
    // The reading before may lack the echo of the keys just before this one: a terminal shows what its
    // program writes back a moment later.
    const std::string typed = line.shown + characters;
    const auto shows = [&](const std::string& after, const std::string& typedAfter) {
        if (!after.starts_with(lineBefore)) return false;
        const std::string_view added = std::string_view(after).substr(lineBefore.size());
        if (!readBefore)
            return added.starts_with(typed) && typedAfter.starts_with(added.substr(typed.size()));
        for (std::size_t own = characters.size(); own <= std::min(added.size(), typed.size()); ++own) {
            if (std::string_view(typed).ends_with(added.substr(0, own)) &&
                std::string_view(typedAfter).starts_with(added.substr(own)))
                return true;
        }
        return false;
    };
    const Clock::TimePoint giveUp = m_desktop.clock.now() + kEchoBound;
    while (!m_hurried) {
        const auto after = m_desktop.accessibility.lineBeforeCaret(identity);
        // And the lookups may trail the typing: the line may show the keys that came after this one, which
        // are asked after the line, so that every key it may show is among them.
        const std::string typedAfter = typingQueued();
        if (after && shows(*after, typedAfter)) {
            line.shown = typed;
            return true;
        }
        // With no reading before, a line the keys typed cannot become (text that was there before them)
        // never will: the wait would only hold up the keys after this one. One that shows more keys than
        // have come here yet may still show this one, once they come.
        if (!readBefore && after && !after->starts_with(typed) && !(typed + typedAfter).starts_with(*after))
            break;
        if (m_desktop.clock.now() >= giveUp) break;
        try {
            m_desktop.clock.sleep(kPointerPoll, stop);
        } catch (const Cancelled&) {
            // A stop that takes in what is left without asking leaves the key unshown.
            if (!m_hurried) throw;
        }
    }
    line.hidden = true;
    return false;
}

std::optional<Recorder::KeyField> Recorder::fieldShowingKey(const Arrival& key, const std::stop_token& stop) {
    const std::optional<std::string>& came = key.focus.identity;
    if (!came || !isTyping(key.input) || !m_terminalLine || m_terminalLine->identity != *came ||
        m_terminalLine->shown.empty())
        return std::nullopt;
    std::optional<std::string> window;
    {
        const std::lock_guard lock(m_settleMutex);
        const auto read = std::find_if(m_answers.rbegin(), m_answers.rend(),
                                       [&](const Answered& answer) { return answer.mark.identity == came; });
        // Its window is needed to tell it from the window's password fields.
        if (read == m_answers.rend() || !read->window || !read->terminal || m_protected.contains(*came))
            return std::nullopt;
        window = read->window;
    }
    const ElementSnapshot* described = knownField(*came);
    if (described == nullptr || described->isSecure || !shownByTerminal(key, *came, false, stop))
        return std::nullopt;
    return KeyField{KeyField::Kind::plain, came, std::move(window), true, std::nullopt};
}

std::optional<ElementSnapshot> Recorder::describe(const std::string& identity) {
    if (const ElementSnapshot* known = knownField(identity)) return *known;
    std::optional<FocusLookup> named = m_inspector.lookUpElementNamed(identity);
    if (!named || named->failed || !named->element) return std::nullopt;
    remember(identity, *named->element);
    return std::move(named->element);
}

std::string Recorder::typingQueued() {
    std::string typed;
    const std::lock_guard lock(m_queueMutex);
    for (const Queued& queued : m_queue) {
        const auto* later = std::get_if<Arrival>(&queued);
        if (later == nullptr || !isTyping(later->input)) break;
        typed += *later->input.characters;
    }
    return typed;
}

void Recorder::protect(const std::string& identity) {
    const std::lock_guard lock(m_settleMutex);
    m_protected.insert(identity);
}

bool Recorder::isProtected(const std::string& identity) {
    const std::lock_guard lock(m_settleMutex);
    return m_protected.contains(identity);
}

void Recorder::rememberSettledField() {
    std::optional<std::string> identity;
    {
        const std::lock_guard lock(m_settleMutex);
        if (m_lastMark) identity = m_lastMark->identity;
    }
    if (!identity || knownField(*identity) != nullptr) return;
    const FocusLookup focus = m_inspector.lookUpFocusedElement();
    if (!focus.failed && focus.element && m_desktop.accessibility.focusIdentity() == identity) {
        remember(*identity, *focus.element);
        if (focus.element->isSecure) protect(*identity);
    }
}

void Recorder::watchPointer(const std::stop_token& stop) {
    // Every accessibility request of the pointer thread ends as failed once it is told to stop.
    const StopBinding binding(stop);
    const std::unique_ptr<RepaintWatch> repaints = m_desktop.workspace.watchRepaints();
    {
        const std::lock_guard lock(m_hoverMutex);
        m_repaints = repaints.get();
    }
    std::optional<Point> previous;
    std::optional<std::uint64_t> previousDrawing;
    try {
        for (;;) {
            pointerPause(stop);
            lookUpPressed(stop);
            const auto at = m_desktop.workspace.pointerLocation();
            // In this order: a key or click counted among the inputs is counted among the keys and clicks.
            const std::uint64_t keysAndClicks = m_sequence;
            const std::uint64_t inputs = m_inputs;
            const bool rests = at && at == previous;
            previous = at;
            // Read every poll, also while paused, so that the reports do not pile up.
            std::optional<std::uint64_t> drawing;
            if (repaints && at) drawing = repaints->markAt(*at);
            const bool drawingRests = drawing == previousDrawing;
            previousDrawing = drawing;
            {
                const std::lock_guard lock(m_mutex);
                if (m_paused || !rests) continue;
            }
            // Asked of the window system alone, which answers at once.
            const auto process = m_desktop.workspace.processAt(*at);
            std::promise<std::optional<ElementSnapshot>> found;
            std::stop_source dropped;
            {
                // Decided and begun under one hold of the lock: a press that came meanwhile (since this
                // turn looked for one) is looked up first, in the next turn, never behind a lookup of
                // the resting pointer begun after it, which a slow application makes last past the
                // stop of the recording. A press that comes later finds this lookup, to take or give up.
                const std::lock_guard lock(m_hoverMutex);
                if (m_pressLookup) continue;
                // Not again after a key or click under a still pointer: the lookups of that input would
                // wait behind it, and those of keys must not; the press looks up what they changed. Again
                // once what the wheel scrolled there, or the application drew there by itself, has come
                // to rest: the person rests before a click on what the wheel brought under the pointer,
                // and that rest gives a slow application the time to describe it before the press.
                if (m_hover && m_hover->at == *at && m_hover->process == process &&
                    (m_hover->keysAndClicks != keysAndClicks || !drawingRests ||
                     (m_hover->inputs == inputs && m_hover->repainted == drawing)))
                    continue;
                m_hover =
                    Hover{*at, inputs, keysAndClicks, process, drawing, found.get_future().share(), dropped};
            }
            std::optional<ElementSnapshot> element;
            try {
                element = hoverElement(*at, stop, dropped.get_token());
            } catch (...) {
                // The press there is looked up in its turn.
            }
            found.set_value(std::move(element));
        }
    } catch (const Cancelled&) {
        // The recording ends.
    }
    // A press asked for last is looked up in its turn.
    const std::lock_guard lock(m_hoverMutex);
    if (m_pressLookup) m_pressLookup->found.set_value(std::nullopt);
    m_pressLookup.reset();
    m_repaints = nullptr;
}

void Recorder::pointerPause(const std::stop_token& stop) {
    std::stop_source wake;
    {
        const std::lock_guard lock(m_hoverMutex);
        if (m_pressLookup) return;
        m_pointerWake = wake;
    }
    const std::stop_callback forward(stop, [&wake] { wake.request_stop(); });
    try {
        m_desktop.clock.sleep(kPointerPoll, wake.get_token());
    } catch (const Cancelled&) {
        if (stop.stop_requested()) throw;
    }
}

void Recorder::lookUpPressed(const std::stop_token& stop) {
    std::optional<PressLookup> press;
    {
        const std::lock_guard lock(m_hoverMutex);
        press = std::exchange(m_pressLookup, std::nullopt);
    }
    if (!press) return;
    // The point counts as looked up for the process there, as a resting pointer's does.
    const auto process = m_desktop.workspace.processAt(press->at);
    {
        const std::lock_guard lock(m_hoverMutex);
        if (m_hover && m_hover->at == press->at && !m_hover->process) m_hover->process = process;
    }
    std::optional<ElementSnapshot> element;
    try {
        element = hoverElement(press->at, stop, press->dropped, &press->window);
    } catch (...) {
        // The press is looked up in its turn.
    }
    press->found.set_value(std::move(element));
}

std::optional<ElementSnapshot> Recorder::hoverElement(Point at, const std::stop_token& stop,
                                                      const std::stop_token& dropped,
                                                      const std::optional<WindowAtPoint>* pressed) {
    std::stop_source giveUp;
    const std::stop_callback forward(stop, [&giveUp] { giveUp.request_stop(); });
    const std::stop_callback drop(dropped, [&giveUp] { giveUp.request_stop(); });
    std::jthread timer([this, &giveUp](const std::stop_token& done) {
        try {
            m_desktop.clock.sleep(kHoverBound, done);
            giveUp.request_stop();
        } catch (const Cancelled&) {
            // The lookup ended in time.
        }
    });
    // Every request of the lookup ends as failed once it gives up; the search it runs ends after the
    // request in flight.
    const StopBinding binding(giveUp.get_token());
    std::optional<ElementSnapshot> element =
        pressed != nullptr ? pressedElement(at, *pressed) : m_inspector.snapshot(at);
    // A lookup cut short may describe the element in part: only a whole one is kept.
    if (giveUp.stop_requested()) return std::nullopt;
    return element;
}

std::optional<ElementSnapshot> Recorder::pressedElement(Point at,
                                                        const std::optional<WindowAtPoint>& window) const {
    // An open menu under the press is looked in; one there only by the lookup is what the press opened,
    // and is looked through, as is a window the press opened over the point.
    if (!window) return m_inspector.snapshot(at, false);
    return m_inspector.snapshot(at, *window);
}

std::optional<RawInput> Recorder::pressInput(const Arrival& arrival, const std::stop_token& stop) {
    const ObservedInput& input = arrival.input;
    std::optional<ElementSnapshot> element;
    if (arrival.pressed) {
        // As long as the pointer thread's requests take, each bounded; a recording dropped ends it.
        bool ready = false;
        while (!(ready = arrival.pressed->wait_for(kPressedRetry) == std::future_status::ready) &&
               !stop.stop_requested()) {
        }
        if (ready) element = arrival.pressed->get();
    }
    // Nothing was found before the press (or nothing was looked up): the element there now, in the window
    // that was pressed.
    if (!element) element = pressedElement(input.location, arrival.window);
    if (arrival.popup && !isMenuItem(element)) {
        if (auto item = menuItemPressed(arrival)) element = std::move(item);
    }
    // The program's own windows are not recorded.
    if (element && element->pid == m_ownPid) return std::nullopt;
    MouseDownInput press{input.location, input.button, input.clickCount, std::move(element), arrival.time};
    // The stop took it in without asking: whatever lies at the point, nothing said there is none.
    press.elementUnknown = !press.element && stop.stop_requested() && m_hurried;
    return press;
}

std::optional<ElementSnapshot> Recorder::menuItemPressed(const Arrival& press) {
    // A toolkit that had not yet taken in the pointer's move into the item still names the one pressed
    // before: only a move of the focus since then names this press's item.
    if (!press.popup || !press.focus.identity || !press.focusMovedSincePress) return std::nullopt;
    const std::optional<AXElement> named = m_desktop.accessibility.elementNamed(*press.focus.identity);
    if (!named) return std::nullopt;
    // A menu bar's item (the one that opened the menu) is named while its menu opens: it lies in no menu.
    const std::optional<AXElement> parent = m_inspector.element(*named, kAXParent);
    if (!parent || m_inspector.string(*parent, kAXRole) == std::optional<std::string>("AXMenuBar"))
        return std::nullopt;
    std::optional<ElementSnapshot> item = m_inspector.snapshot(*named);
    if (!isMenuItem(item) || item->pid != *press.popup) return std::nullopt;
    // Where a closed menu's item shows tells the replay nothing.
    item->frame.reset();
    return item;
}

void Recorder::remember(const std::string& identity, const ElementSnapshot& field) {
    std::erase_if(m_fields, [&](const auto& known) { return known.first == identity; });
    if (m_fields.size() >= kKnownFields) m_fields.erase(m_fields.begin());
    m_fields.emplace_back(identity, field);
}

const ElementSnapshot* Recorder::knownField(const std::string& identity) const {
    for (const auto& [name, field] : m_fields) {
        if (name == identity) return &field;
    }
    return nullptr;
}

std::optional<RawInput> Recorder::rawInput(const ObservedInput& input, double time,
                                           const std::optional<std::string>& focusIdentity, bool fieldKnown) {
    switch (input.kind) {
    case ObservedInput::Kind::mouseDown:
        break;
    case ObservedInput::Kind::keyDown: {
        std::optional<std::string> characters;
        if (input.characters && !input.characters->empty())
            characters = firstUnits(*input.characters, kKeyTextUnits);
        if (!fieldKnown) {
            // No element: what has the focus now may be a field the key never went into.
            KeyDownInput key{input.keyCode, std::move(characters), modifiersOf(input.modifiers), std::nullopt,
                             time};
            key.focusUnknown = true;
            return key;
        }
        // A field is read once under its focus name: the keys typed into it after the first need no
        // request, so the lookups keep up with typing.
        if (focusIdentity) {
            if (const ElementSnapshot* field = knownField(*focusIdentity))
                return KeyDownInput{input.keyCode, std::move(characters), modifiersOf(input.modifiers),
                                    *field, time};
        }
        // The element the key went into, by the name it had then: the focus may have moved on since.
        std::optional<FocusLookup> named =
            focusIdentity ? m_inspector.lookUpElementNamed(*focusIdentity) : std::nullopt;
        FocusLookup focus = named ? std::move(*named) : m_inspector.lookUpFocusedElement();
        // A lookup of the focus made after it moved on describes the next control: it tells nothing.
        if (!named && focusIdentity && m_desktop.accessibility.focusIdentity() != focusIdentity)
            focus = FocusLookup{std::nullopt, true};
        KeyDownInput key{input.keyCode, std::move(characters), modifiersOf(input.modifiers),
                         std::move(focus.element), time};
        key.focusUnknown = focus.failed;
        return key;
    }
    case ObservedInput::Kind::scrollWheel: {
        std::optional<ElementSnapshot> element;
        if (m_lastScrollElement && time - m_lastScrollElement->time < kScrollElementReuse) {
            element = m_lastScrollElement->element;
        } else {
            element = m_inspector.snapshot(input.location);
        }
        m_lastScrollElement = ScrollElement{element, time};
        if (element && element->pid == m_ownPid) return std::nullopt;
        return ScrollInput{
            input.location,
            Point{static_cast<double>(input.lineDeltaX), static_cast<double>(input.lineDeltaY)},
            Point{input.pointDeltaX, input.pointDeltaY}, std::move(element), time};
    }
    }
    return std::nullopt;
}

} // namespace vantrel
