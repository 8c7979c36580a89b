// Platform/MacDriverInput.cpp: the driver's synthetic mouse and keyboard input and its pacing.
#include "Platform/MacDriver.h"
#include "Platform/Screens.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace vantrel {

namespace {

using std::chrono::milliseconds;

// How long a shortcut or typed text waits at most for the application to have taken it in.
constexpr milliseconds kInputTakenBound{5000};
// Toolkits act on typed text a moment after its last key, on a timer that every key starts again: GTK's
// file chooser takes in the name in its location field 150 ms after the field last changed, and until
// that timer has run, a Return leaves the Save As dialog open with the name in it. The next input
// therefore waits, once the application has taken the keys, until such a timer has run out and the
// application has come round to its events again, so that the timer's work is done before it reads on.
constexpr milliseconds kTypingSettle{200};

// Lets go of everything the sink holds when an operation ends with a button or key still down, however
// it ends: a Stop during a wait, a lost display, or an up event that could not be made.
class HeldInput {
public:
    explicit HeldInput(InputSink& sink)
        : m_sink(sink) {}
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    ~HeldInput() {
        if (m_holding) m_sink.releaseAll();
    }

    void hold() { m_holding = true; }
    void letGo() { m_holding = false; }

private:
    InputSink& m_sink;
    bool m_holding = false;
};

// Command is Control on this desktop, where the application shortcuts that recorded chords mean use it.
[[nodiscard]] InputModifiers inputModifiers(KeyModifiers modifiers) {
    InputModifiers mapped;
    mapped.control =
        modifiers.contains(KeyModifiers::command()) || modifiers.contains(KeyModifiers::control());
    mapped.alt = modifiers.contains(KeyModifiers::option());
    mapped.shift = modifiers.contains(KeyModifiers::shift());
    return mapped;
}

[[nodiscard]] ScrollEvent wheel(std::string_view direction, std::int32_t step) {
    if (direction == "up") return {step, 0};
    if (direction == "left") return {0, step};
    if (direction == "right") return {0, -step};
    return {-step, 0};
}

[[nodiscard]] bool isLineBreak(std::string_view character) {
    return character == "\n" || character == "\r" || character == "\r\n";
}

[[nodiscard]] bool isOn(const Rect& screen, Point point) {
    return screen.x <= point.x && point.x < screen.maxX() && screen.y <= point.y && point.y < screen.maxY();
}

// The nearest point of the screen that the pointer can reach: its last pixel column and row, not its
// far edges.
[[nodiscard]] Point clampedTo(const Rect& screen, Point point) {
    const double lastX = std::max(screen.x, screen.maxX() - 1);
    const double lastY = std::max(screen.y, screen.maxY() - 1);
    return {std::clamp(point.x, screen.x, lastX), std::clamp(point.y, screen.y, lastY)};
}

} // namespace

bool MacDriver::post(const InputEvent& event) {
    switch (m_desktop.input.post(event)) {
    case PostResult::posted:
        return true;
    case PostResult::notMade:
        return false;
    case PostResult::lost:
        break;
    }
    throw StepFailure("The display connection was lost.");
}

Point MacDriver::onScreen(Point point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        throw StepFailure("The target point is off the screen.");
    const std::vector<ScreenInfo> screens = m_desktop.screens.screens();
    if (screens.empty()) return point;
    for (const ScreenInfo& screen : screens) {
        if (isOn(screen.frame, point)) return point;
    }
    std::optional<Point> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const ScreenInfo& screen : screens) {
        const Point clamped = clampedTo(screen.frame, point);
        const double distance = std::hypot(clamped.x - point.x, clamped.y - point.y);
        if (!nearest || distance < nearestDistance) {
            nearest = clamped;
            nearestDistance = distance;
        }
    }
    return *nearest;
}

void MacDriver::move(Point to, std::stop_token stop) {
    throwIfStopped(stop);
    const Point point = onScreen(to);
    post(MouseMoveEvent{point});
    wait(milliseconds(50), stop);
}

void MacDriver::click(Point at, MouseButton button, bool doubleClick, std::stop_token stop) {
    const Point point = onScreen(at);
    move(point, stop);
    HeldInput held(m_desktop.input);
    const int clicks = doubleClick ? 2 : 1;
    for (int clickState = 1; clickState <= clicks; ++clickState) {
        held.hold();
        post(MouseButtonEvent{button, true, point, clickState});
        wait(milliseconds(20), stop);
        if (post(MouseButtonEvent{button, false, point, clickState})) held.letGo();
        wait(milliseconds(20), stop);
        if (doubleClick) wait(milliseconds(50), stop);
    }
}

void MacDriver::press(const KeyChord& chord, std::stop_token stop) {
    throwIfStopped(stop);
    const auto keyCode = chord.keyCode();
    if (!keyCode) throw StepFailure("Unknown key \u201C" + chord.key + "\u201D.");
    const InputModifiers modifiers = inputModifiers(chord.modifiers);
    HeldInput held(m_desktop.input);
    held.hold();
    post(KeyEvent{*keyCode, true, modifiers});
    wait(milliseconds(15), stop);
    if (post(KeyEvent{*keyCode, false, modifiers})) held.letGo();
    wait(milliseconds(15), stop);
    // A shortcut's effect is what the next step looks at (the clipboard after a copy): a busy
    // application is given until the step's time-out, or the bound, to take it in. One that does not
    // answer is no failure; the step goes on as before.
    if (modifiers.control || modifiers.alt) (void)m_desktop.input.awaitTaken(kInputTakenBound, stop);
    wait(milliseconds(50), stop);
}

void MacDriver::type(std::string_view text, double perCharacterDelay, std::stop_token stop) {
    const std::string valid = decodeUTF8Lossy(text);
    const std::vector<std::size_t> boundaries = graphemeBoundaries(valid);
    const Clock::Duration delay =
        std::max<Clock::Duration>(durationFromSeconds(perCharacterDelay), milliseconds(4));
    HeldInput held(m_desktop.input);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        throwIfStopped(stop);
        const std::string_view character =
            std::string_view(valid).substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (isLineBreak(character)) {
            press(KeyChord({}, "enter"), stop);
        } else if (character == "\t") {
            press(KeyChord({}, "tab"), stop);
        } else {
            held.hold();
            post(TextEvent{std::string(character), true});
            if (post(TextEvent{std::string(character), false})) held.letGo();
        }
        wait(delay, stop);
    }
    if (boundaries.size() > 1) settleAfterTyping(stop);
}

void MacDriver::settleAfterTyping(std::stop_token stop) {
    // An application that does not tell when it has taken its input gives nothing to wait for.
    if (!m_desktop.input.awaitTaken(kInputTakenBound, stop)) return;
    wait(kTypingSettle, stop);
    // Answered only after the application's main loop has come round again, which runs a timer that
    // has run out before it reads the next event.
    (void)m_desktop.input.awaitTaken(kInputTakenBound, stop);
}

void MacDriver::scroll(Point at, std::string_view direction, double pixels, std::stop_token stop) {
    // An endless amount would never count down to less than one pixel.
    if (!std::isfinite(pixels)) throw StepFailure("Scroll amount must be a finite number.");
    // (0, 0) scrolls wherever the pointer is.
    const bool atPointer = at.x == 0 && at.y == 0;
    if (!atPointer) move(onScreen(at), stop);
    double remaining = std::max(pixels, 1.0);
    do {
        throwIfStopped(stop);
        const auto step = static_cast<std::int32_t>(std::min(remaining, 20.0));
        post(wheel(direction, step));
        wait(milliseconds(12), stop);
        remaining -= step;
    } while (remaining >= 1);
    wait(milliseconds(100), stop);
}

void MacDriver::drag(Point from, Point to, double duration, std::stop_token stop) {
    const Point start = onScreen(from);
    const Point end = onScreen(to);
    // The desktop steps pass 0 to 60 s; anything else would overflow the step count.
    const double seconds = std::isnan(duration) ? 0 : std::clamp(duration, 0.0, 60.0);
    const int steps = std::max(2, static_cast<int>(seconds / 0.016));
    const Clock::Duration stepWait = durationFromSeconds(std::max(seconds, 0.05) / steps);

    throwIfStopped(stop);
    post(MouseMoveEvent{start});
    wait(milliseconds(50), stop);
    HeldInput held(m_desktop.input);
    held.hold();
    post(MouseButtonEvent{MouseButton::left, true, start, 1});
    for (int i = 1; i <= steps; ++i) {
        throwIfStopped(stop);
        const double fraction = static_cast<double>(i) / steps;
        const Point point = i == steps ? end
                                       : Point{start.x + (end.x - start.x) * fraction,
                                               start.y + (end.y - start.y) * fraction};
        post(MouseDragEvent{MouseButton::left, point});
        wait(stepWait, stop);
    }
    if (post(MouseButtonEvent{MouseButton::left, false, end, 1})) held.letGo();
    wait(milliseconds(100), stop);
}

} // namespace vantrel
