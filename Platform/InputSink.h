// Platform/InputSink.h: synthetic mouse and keyboard input posted into the desktop's input stream.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <variant>

namespace vantrel {

/// Identifies the program's own input. Every event posted through an `InputSink` reaches the
/// desktop's listeners (`InputSource`) carrying this marker, so that recording and the Esc watch
/// can leave the program's own clicks and keys out. How a backend attaches it is its own matter.
inline constexpr std::int64_t vantrelEventMarker = 0x4F52564F56414E54; // "ORVOVANT"

/// The modifier keys held with a key event, as this desktop has them.
struct InputModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    [[nodiscard]] bool empty() const { return !control && !alt && !shift; }
    bool operator==(const InputModifiers&) const = default;
};

/// The pointer moves to the point, no button held.
struct MouseMoveEvent {
    Point location;
    bool operator==(const MouseMoveEvent&) const = default;
};
/// A button goes down or up at the point; `clickState` counts the clicks of a multiple click (1, 2).
struct MouseButtonEvent {
    MouseButton button = MouseButton::left;
    bool down = true;
    Point location;
    int clickState = 1;
    bool operator==(const MouseButtonEvent&) const = default;
};
/// The pointer moves to the point with the button held.
struct MouseDragEvent {
    MouseButton button = MouseButton::left;
    Point location;
    bool operator==(const MouseDragEvent&) const = default;
};
/// A key goes down or up. The key code is the document model's (`KeyChord::keyCodes`); the backend
/// maps it to its own keys and presses the modifiers for the event's duration.
struct KeyEvent {
    std::uint16_t keyCode = 0;
    bool down = true;
    InputModifiers modifiers;
    bool operator==(const KeyEvent&) const = default;
};
/// One user-perceived character typed as itself, whatever key would make it (UTF-8).
struct TextEvent {
    std::string text;
    bool down = true;
    bool operator==(const TextEvent&) const = default;
};
/// A scroll in pixels: positive `vertical` scrolls up, positive `horizontal` scrolls left.
struct ScrollEvent {
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    bool operator==(const ScrollEvent&) const = default;
};

using InputEvent =
    std::variant<MouseMoveEvent, MouseButtonEvent, MouseDragEvent, KeyEvent, TextEvent, ScrollEvent>;

/// What became of one posted event.
enum class PostResult {
    posted,
    notMade, // this one event could not be made; the sink still works
    lost,    // the sink is unusable (the display connection is gone); every later post fails too
};

/// Posts synthetic input as if it came from the user's devices, every event carrying
/// `vantrelEventMarker`. The sink remembers the buttons and keys (modifiers included) that it holds
/// down, so that they can all be let go. Thread: any; posts are serialised by the backend.
class InputSink {
public:
    InputSink() = default;
    InputSink(const InputSink&) = delete;
    InputSink& operator=(const InputSink&) = delete;
    virtual ~InputSink() = default;

    [[nodiscard]] virtual PostResult post(const InputEvent& event) = 0;
    /// Lets go of every button and key that this sink holds down; does nothing when it holds none or
    /// is unusable.
    virtual void releaseAll() = 0;
    /// Waits until the application with the keyboard focus has taken in everything posted so far, at
    /// most for the bound or until the stop; true when it is known to have. A busy application reads
    /// its input late, and what follows (reading the clipboard after a copy chord) must not come
    /// first. The default knows nothing to wait for.
    virtual bool awaitTaken(std::chrono::milliseconds bound, const std::stop_token& stop) {
        (void)bound;
        (void)stop;
        return true;
    }
};

} // namespace vantrel
