// Platform/InputSource.h: listening to the user's input without taking it (recording, the Esc watch).
#pragma once

#include "Platform/InputSink.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

/// The key code of a key that the document model's key table has no name for (0 is the "a" key).
inline constexpr std::uint16_t kNoKeyCode = 0xFFFF;

/// One input event seen on the desktop: a button or key going down, or a scroll.
struct ObservedInput {
    enum class Kind { mouseDown, keyDown, scrollWheel };
    Kind kind = Kind::mouseDown;
    Point location;                         // the pointer, for every kind
    MouseButton button = MouseButton::left; // mouseDown
    int clickCount = 1;                     // mouseDown
    std::uint16_t keyCode = kNoKeyCode;     // keyDown, the document model's key code
    std::optional<std::string> characters;  // keyDown, the text the key makes
    InputModifiers modifiers;               // keyDown
    std::int32_t lineDeltaX = 0;            // scrollWheel, in lines
    std::int32_t lineDeltaY = 0;
    double pointDeltaX = 0; // scrollWheel, in points
    double pointDeltaY = 0;
    std::int64_t marker = 0; // `vantrelEventMarker` when the program posted it, else 0
    // When it happened, in seconds on a monotonic clock of the source (only differences mean
    // anything); absent when the source cannot tell, and then it is when the handler takes it.
    std::optional<double> time;
    bool operator==(const ObservedInput&) const = default;
};

/// A running listen; listening ends when it is destroyed, which waits for a handler call in progress
/// (the handler is not called after that). Not to be destroyed from within its own handler.
class InputListening {
public:
    InputListening() = default;
    InputListening(const InputListening&) = delete;
    InputListening& operator=(const InputListening&) = delete;
    virtual ~InputListening() = default;
};

/// Keys taken for the program alone (`InputSource::reserveKeys`); they go back to the applications when it
/// is destroyed, also on a thread other than the one that took them.
class KeyReservation {
public:
    KeyReservation() = default;
    KeyReservation(const KeyReservation&) = delete;
    KeyReservation& operator=(const KeyReservation&) = delete;
    virtual ~KeyReservation() = default;
};

/// What a reservation of keys got.
struct ReservedKeys {
    /// Lets the keys go when destroyed; null when nothing was taken.
    std::unique_ptr<KeyReservation> hold;
    /// The keys (document model's codes) that another client of the desktop holds already: they keep
    /// reaching it while still being heard.
    std::vector<std::uint16_t> heldElsewhere;
};

/// The desktop's input, seen without being held up or changed; only keys reserved for the program are
/// kept from the applications. Thread: any; each listen calls its handler on a thread of its own (a
/// backend's listening thread), never while holding a lock of the caller's.
class InputSource {
public:
    InputSource() = default;
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    virtual ~InputSource() = default;

    /// Starts listening to every button press, key press and scroll, the program's own included
    /// (they carry the marker). Returns once the listen is attached. Nothing when the desktop does not
    /// allow listening or the listen could not attach; no thread is left running then.
    [[nodiscard]] virtual std::unique_ptr<InputListening>
    listen(std::function<void(const ObservedInput&)> handler) = 0;

    /// Takes the keys (the document model's codes) from every application until the hold is destroyed:
    /// pressed alone or with Shift, Control or Alt, whatever the Caps Lock and Num Lock state, they reach
    /// no application, while every listen still hears them. A desktop that cannot hold keys takes none
    /// and reports none held elsewhere.
    [[nodiscard]] virtual ReservedKeys reserveKeys(const std::vector<std::uint16_t>& keyCodes);
};

} // namespace vantrel
