// Platform/Qt/TargetPickerLogic.cpp: the picker's keys, hit-test answers and single completion.
#include "Platform/Qt/TargetPickerLogic.h"

#include <utility>

namespace vantrel {

PickerKeyAction pickerKeyAction(std::uint32_t keysym) {
    switch (keysym) {
    case kKeysymSpace:
    case kKeysymReturn:
    case kKeysymKeypadEnter:
        return PickerKeyAction::confirm;
    case kKeysymEscape:
        return PickerKeyAction::cancel;
    default:
        return PickerKeyAction::ignore;
    }
}

PickerState::PickerState(std::int32_t ownPid)
    : m_ownPid(ownPid) {}

std::uint64_t PickerState::start(Completion completion) {
    m_completion = std::move(completion);
    m_current.reset();
    m_picking = true;
    return ++m_pick;
}

std::optional<OutlineBars> PickerState::takeHit(std::uint64_t pick,
                                                const std::optional<ElementSnapshot>& hit) {
    if (!m_picking || pick != m_pick) return std::nullopt;
    if (!hit || hit->pid == m_ownPid || !hit->frame) return std::nullopt;
    m_current = hit;
    return outlineBars(*hit->frame);
}

std::optional<std::optional<ElementSnapshot>> PickerState::keyResult(PickerKeyAction action) const {
    if (!m_picking) return std::nullopt;
    switch (action) {
    case PickerKeyAction::confirm:
        return m_current;
    case PickerKeyAction::cancel:
        return std::optional<ElementSnapshot>();
    case PickerKeyAction::ignore:
        break;
    }
    return std::nullopt;
}

std::function<void()> PickerState::finish(std::optional<ElementSnapshot> result) {
    if (!m_picking) return {};
    m_picking = false;
    Completion completion = std::exchange(m_completion, nullptr);
    if (!completion) return [] {};
    return [completion = std::move(completion), result = std::move(result)] { completion(result); };
}

} // namespace vantrel
