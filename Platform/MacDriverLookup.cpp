// Platform/MacDriverLookup.cpp: finding a recorded element again, polling until a deadline.
#include "Platform/MacDriver.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <utility>
#include <variant>

namespace vantrel {

std::optional<ResolvedTarget> MacDriver::resolve(const ElementSnapshot& element, double timeout,
                                                 std::stop_token stop) {
    const Clock::TimePoint deadline = deadlineAfter(m_desktop.clock.now(), durationFromSeconds(timeout));
    while (true) {
        throwIfStopped(stop);
        if (auto found = m_inspector.find(element)) {
            // The target's functions may outlive this call: each holds its own copy of the inspector.
            const AXElement target = std::move(found->element);
            return ResolvedTarget{
                found->frame,
                [inspector = m_inspector, target] {
                    // Giving the focus again to what holds it is not harmless everywhere: a GTK entry
                    // then selects its whole text, and the keys that follow replace it.
                    const auto focused = inspector.attribute(target, kAXFocused);
                    const auto* flag = focused ? std::get_if<bool>(&*focused) : nullptr;
                    if (flag != nullptr && *flag) return true;
                    return inspector.focus(target);
                },
                [inspector = m_inspector, target] { return inspector.scrollIntoView(target); },
                [inspector = m_inspector, target](Point point) { return inspector.isAt(target, point); },
                // The driver outlives the steps that resolve through it; the stop is the run's.
                [this, target, stop] { return reveal(target, stop); }};
        }
        throwIfStopped(stop);
        wait(kPollInterval, stop);
        if (!(m_desktop.clock.now() < deadline)) return std::nullopt;
    }
}

std::optional<FoundElement> MacDriver::findElement(const ElementSnapshot& element, double timeout,
                                                   std::stop_token stop) {
    const bool searchOnce = !(timeout > 0);
    const Clock::TimePoint deadline = deadlineAfter(m_desktop.clock.now(), durationFromSeconds(timeout));
    while (true) {
        throwIfStopped(stop);
        if (auto found = m_inspector.find(element)) return found;
        if (searchOnce) return std::nullopt;
        wait(kPollInterval, stop);
        if (!(m_desktop.clock.now() < deadline)) return std::nullopt;
    }
}

AXElement MacDriver::requireElement(const ElementSnapshot& element, double timeout, std::stop_token stop) {
    auto found = findElement(element, timeout, stop);
    if (!found) {
        std::string message = "Could not find " + element.label();
        if (element.appName) message += " in " + *element.appName;
        throw StepFailure(message + ".");
    }
    const auto enabled = m_inspector.attribute(found->element, kAXEnabled);
    if (enabled) {
        const auto* flag = std::get_if<bool>(&*enabled);
        if (flag != nullptr && !*flag) throw StepFailure("Control is disabled.");
    }
    return std::move(found->element);
}

} // namespace vantrel
