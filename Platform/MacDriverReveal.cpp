// Platform/MacDriverReveal.cpp: bringing an element about to be clicked into view.
#include "Platform/MacDriver.h"

#include <chrono>
#include <optional>
#include <variant>

namespace vantrel {
namespace {

using std::chrono::milliseconds;

// A list of a few hundred rows, three rows a turn.
constexpr int kMaxWheelTurns = 100;
// How long a list may take to move after the focus or a turn of the wheel before it counts as not
// moving: at its end, or deaf to the wheel.
constexpr auto kMoveCheck = milliseconds(50);
constexpr int kMoveChecks = 10;
// The levels above the element searched for the part of the list that shows.
constexpr int kViewportSearchLimit = 8;

[[nodiscard]] Point centre(const Rect& frame) {
    return Point{frame.midX(), frame.midY()};
}

[[nodiscard]] bool holdsVertically(const Rect& outer, const Rect& inner) {
    return outer.y <= inner.y && inner.maxY() <= outer.maxY();
}

[[nodiscard]] bool overlapsHorizontally(const Rect& one, const Rect& other) {
    return one.x < other.maxX() && other.x < one.maxX();
}

} // namespace

std::optional<Rect> MacDriver::reveal(const AXElement& target, std::stop_token stop) {
    std::optional<Rect> frame = m_inspector.scrollIntoView(target);
    if (!frame || m_inspector.isAt(target, centre(*frame))) return frame;
    // A click gives the element the focus, and a row the selection, anyway. A GTK 3 tree view scrolls
    // to the row that takes it, some time after the answer: the caller looks again.
    const auto focused = m_inspector.attribute(target, kAXFocused);
    const auto* flag = focused ? std::get_if<bool>(&*focused) : nullptr;
    if ((flag == nullptr || !*flag) && m_inspector.focus(target)) {
        frame = movedFrom(target, *frame, stop);
        if (!frame || m_inspector.isAt(target, centre(*frame))) return frame;
    }
    return wheelIntoView(target, *frame, stop);
}

std::optional<Rect> MacDriver::movedFrom(const AXElement& target, const Rect& frame, std::stop_token stop) {
    std::optional<Rect> now;
    for (int check = 0; check < kMoveChecks; ++check) {
        wait(kMoveCheck, stop);
        now = m_inspector.frame(target);
        if (!now || *now != frame) break;
    }
    return now;
}

std::optional<Rect> MacDriver::wheelIntoView(const AXElement& target, Rect frame, std::stop_token stop) {
    // The part of the list that shows is the nearest element above that does not hold the element's
    // frame. A toolkit that gives a row out of view no place (GTK 3 puts it far off the screen) leaves
    // no way to tell, and no wheel is turned.
    std::optional<Rect> viewport;
    std::optional<AXElement> above = m_inspector.element(target, kAXParent);
    for (int level = 0; level < kViewportSearchLimit && above && !viewport; ++level) {
        if (m_inspector.string(*above, kAXRole) == std::optional<std::string>(std::string(kAXWindowRole)))
            break;
        const std::optional<Rect> outer = m_inspector.frame(*above);
        if (outer && outer->width > 0 && outer->height > 0 && overlapsHorizontally(*outer, frame) &&
            !holdsVertically(*outer, frame))
            viewport = outer;
        above = m_inspector.element(*above, kAXParent);
    }
    // An element taller than that part never fits in it: the turns would go back and forth.
    if (!viewport || frame.height > viewport->height) return frame;
    move(centre(*viewport), stop);
    // One click of the wheel: positive scrolls up, towards the first row. The turns all go one way: a
    // turn that carries the element past the part that shows leaves it there.
    const bool down = frame.midY() > viewport->midY();
    for (int turn = 0; turn < kMaxWheelTurns && !holdsVertically(*viewport, frame); ++turn) {
        if ((frame.midY() > viewport->midY()) != down) break;
        post(ScrollEvent{down ? -1 : 1, 0});
        const std::optional<Rect> moved = movedFrom(target, frame, stop);
        if (!moved) return moved;
        if (*moved == frame) break;
        frame = *moved;
    }
    return frame;
}

} // namespace vantrel
