// Recording/RawInput.h: one mouse press, key press or scroll-wheel event as the recorder hands it over.
#pragma once

#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vantrel {

/// A mouse button went down. Times of all raw input are seconds on the system's monotonic clock;
/// only differences between them mean anything.
struct MouseDownInput {
    Point point;
    MouseButton button = MouseButton::left;
    /// The system's click count for this press: 1 for a single press, 2 for the second press of a
    /// double click, and so on.
    int clickCount = 1;
    /// The element under the point, when one could be read.
    std::optional<ElementSnapshot> element;
    double time = 0;
    /// No element, because the recording ended before the point could be looked up (not because none
    /// lies there): the point alone may hold anything when replayed, so the click is kept disabled.
    bool elementUnknown = false;
    bool operator==(const MouseDownInput&) const = default;
};

/// A key went down.
struct KeyDownInput {
    std::uint16_t keyCode = 0;
    /// What the key produced, when anything.
    std::optional<std::string> characters;
    KeyModifiers modifiers;
    /// The focused element, when one could be read.
    std::optional<ElementSnapshot> focused;
    double time = 0;
    /// The focused element, or whether it is a secure field, could not be read because a request
    /// failed or timed out (not because nothing had the focus). Text typed then counts as typed into
    /// a secure field (a password field of a slow application must not be recorded in the clear),
    /// unless the focus is known not to have moved from the field being typed into.
    bool focusUnknown = false;
    /// A name of the focused element that stays the same while the focus stays on it, known without
    /// asking the application; absent when the desktop cannot tell. Keys with the same name as the
    /// typing under way went into the same field, whatever their own lookups answered.
    std::optional<std::string> focusIdentity = std::nullopt;
    bool operator==(const KeyDownInput&) const = default;
};

/// The scroll wheel turned. A positive y scrolls up, a positive x scrolls left.
struct ScrollInput {
    /// The pointer position.
    Point point;
    /// The amounts in lines (x horizontal, y vertical).
    Point lines;
    /// The amounts in points (x horizontal, y vertical).
    Point pixels;
    /// The element under the pointer, when one could be read.
    std::optional<ElementSnapshot> element;
    double time = 0;
    bool operator==(const ScrollInput&) const = default;
};

/// One recorded input, fed to `RecordingAssembler::add`.
using RawInput = std::variant<MouseDownInput, KeyDownInput, ScrollInput>;

} // namespace vantrel
