// Platform/Qt/TargetPickerLogic.h: the target picker's state and key handling, apart from its windows.
#pragma once

#include "Platform/Qt/OverlayLogic.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

/// What a key pressed during a pick does. Every key is consumed, these and all others.
enum class PickerKeyAction { confirm, cancel, ignore };

/// X key symbols of the keys that end a pick.
inline constexpr std::uint32_t kKeysymSpace = 0x0020;
inline constexpr std::uint32_t kKeysymReturn = 0xff0d;
inline constexpr std::uint32_t kKeysymKeypadEnter = 0xff8d;
inline constexpr std::uint32_t kKeysymEscape = 0xff1b;

/// Space, Return and the keypad's Enter confirm; Esc cancels; any other key does nothing.
[[nodiscard]] PickerKeyAction pickerKeyAction(std::uint32_t keysym);

/// The state of the picker between its windows: the pick under way, the element last found under the
/// pointer and the caller's completion. A pick reports once: `finish` hands out the completion the
/// first time and nothing after. Hit-test results carry the number of the pick that asked for them,
/// so a late answer of an ended pick is dropped. Thread: GUI thread.
class PickerState {
public:
    using Completion = std::function<void(std::optional<ElementSnapshot>)>;

    explicit PickerState(std::int32_t ownPid);

    /// Starts a pick with the completion; a previous pick's completion is dropped without being
    /// called. The element of an earlier pick is forgotten, so a confirm before the first useful hit
    /// test reports nothing rather than what the previous pick found. Gives the pick's number.
    std::uint64_t start(Completion completion);
    [[nodiscard]] bool isPicking() const { return m_picking; }
    [[nodiscard]] std::uint64_t pickNumber() const { return m_pick; }
    [[nodiscard]] const std::optional<ElementSnapshot>& current() const { return m_current; }

    /// A hit-test answer for pick `pick`. Ignored (nothing returned, `current` kept) when that pick is
    /// not the one under way, when there is no element, when it belongs to the program itself or has
    /// no frame. Otherwise it becomes `current` and the outline's bars around its frame are returned.
    std::optional<OutlineBars> takeHit(std::uint64_t pick, const std::optional<ElementSnapshot>& hit);

    /// What a key pressed during the pick ends it with: the current element for a confirm, nothing for
    /// Esc; no value at all when the pick goes on (another key, or no pick under way).
    [[nodiscard]] std::optional<std::optional<ElementSnapshot>> keyResult(PickerKeyAction action) const;

    /// Ends the pick and gives its completion bound to the result, to be called once everything is put
    /// away; an empty function when no pick is under way (so a second finish reports nothing).
    [[nodiscard]] std::function<void()> finish(std::optional<ElementSnapshot> result);

private:
    std::int32_t m_ownPid;
    bool m_picking = false;
    std::uint64_t m_pick = 0;
    std::optional<ElementSnapshot> m_current;
    Completion m_completion;
};

} // namespace vantrel
