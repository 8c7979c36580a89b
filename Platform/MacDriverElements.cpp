// Platform/MacDriverElements.cpp: reading an element, setting its value or checked state, selecting an item.
#include "Platform/MacDriver.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

using std::chrono::milliseconds;

constexpr std::string_view kStaticTextRole = "AXStaticText";
// Controls whose items only exist while their menu or list is open.
constexpr std::string_view kOpenedFirstRoles[] = {"AXPopUpButton", "AXComboBox", "AXMenuButton"};
constexpr std::string_view kItemRoles[] = {"AXMenuItem", "AXRow",        "AXCell", "AXRadioButton",
                                           "AXButton",   "AXStaticText", "AXTab"};
constexpr int kItemSearchDepth = 12;
constexpr int kItemSearchLimit = 3000;

template <std::size_t N>
[[nodiscard]] bool isOneOf(std::string_view role, const std::string_view (&roles)[N]) {
    return std::find(std::begin(roles), std::end(roles), role) != std::end(roles);
}

// Whether one of the item's texts, trimmed of spaces and tabs, is the item text; read lazily in order.
[[nodiscard]] bool carriesItemText(const AXInspector& inspector, const AXElement& element,
                                   std::string_view item) {
    if (const auto title = inspector.string(element, kAXTitle); title && trimSpaces(*title) == item)
        return true;
    if (const auto value = inspector.attribute(element, kAXValue)) {
        const auto* text = std::get_if<std::string>(&*value);
        if (text != nullptr && trimSpaces(*text) == item) return true;
    }
    const auto description = inspector.string(element, kAXDescription);
    return description && trimSpaces(*description) == item;
}

} // namespace

std::optional<ElementInfo> MacDriver::elementInfo(const ElementSnapshot& element, double timeout,
                                                  std::stop_token stop) {
    const auto found = findElement(element, timeout, stop);
    if (!found) return std::nullopt;
    const AXElement& live = found->element;
    ElementInfo info;
    info.subrole = m_inspector.string(live, kAXSubrole);
    info.isSecure = info.subrole == kAXSecureTextFieldSubrole;
    if (!info.isSecure) {
        if (const auto value = m_inspector.attribute(live, kAXValue)) {
            if (const auto* text = std::get_if<std::string>(&*value)) {
                info.value = *text;
            } else if (const auto* number = std::get_if<double>(&*value)) {
                info.value = numberToText(*number);
            }
        }
    }
    if (const auto window = m_inspector.window(live))
        info.windowTitle = m_inspector.string(*window, kAXTitle);
    info.title = m_inspector.string(live, kAXTitle);
    info.role = m_inspector.string(live, kAXRole);
    info.identifier = m_inspector.string(live, kAXIdentifier);
    info.descriptionText = m_inspector.string(live, kAXDescription);
    info.processId = m_inspector.pid(live);
    const auto enabled = m_inspector.attribute(live, kAXEnabled);
    const auto* flag = enabled ? std::get_if<bool>(&*enabled) : nullptr;
    info.enabled = flag == nullptr || *flag;
    info.frame = found->frame;
    return info;
}

void MacDriver::setValue(const ElementSnapshot& element, std::string_view value, double timeout,
                         std::stop_token stop) {
    const Clock::TimePoint deadline = deadlineAfter(m_desktop.clock.now(), durationFromSeconds(timeout));
    const AXElement live = requireElement(element, timeout, stop);
    // No answer from a busy application is asked again within the step's time-out: it says nothing of
    // whether the control takes a value.
    std::optional<bool> settable = m_desktop.accessibility.isSettable(live, kAXValue);
    while (!settable && m_desktop.clock.now() < deadline) {
        wait(kPollInterval, stop);
        settable = m_desktop.accessibility.isSettable(live, kAXValue);
    }
    if (settable != true) {
        throw StepFailure("Control does not accept a value. Use Type instead.");
    }
    if (!m_desktop.accessibility.setAttribute(live, kAXValue, std::string(value))) {
        throw StepFailure("The control refused the value.");
    }
}

void MacDriver::setChecked(const ElementSnapshot& element, bool checked, double timeout,
                           std::stop_token stop) {
    const Clock::TimePoint deadline = deadlineAfter(m_desktop.clock.now(), durationFromSeconds(timeout));
    const AXElement live = requireElement(element, timeout, stop);
    // A busy application may leave a read unanswered: that says nothing of the control, so it is read
    // again within the step's time-out, and a press is made only on a state that was read.
    const auto readState = [&] {
        AXRead read = m_desktop.accessibility.read(live, kAXValue);
        while (read.failed && m_desktop.clock.now() < deadline) {
            wait(kPollInterval, stop);
            read = m_desktop.accessibility.read(live, kAXValue);
        }
        const auto* number = read.value ? std::get_if<double>(&*read.value) : nullptr;
        // A numeric value of 1 is checked, any other number (2 is mixed) unchecked.
        return number == nullptr ? std::nullopt : std::optional<bool>(*number == 1);
    };
    std::optional<bool> state = readState();
    if (!state) throw StepFailure("Control is not a checkbox or switch.");
    for (int pass = 0; pass < 3 && state != checked; ++pass) {
        throwIfStopped(stop);
        (void)m_desktop.accessibility.performAction(live, kAXPress);
        wait(milliseconds(150), stop);
        state = readState();
    }
    if (state != checked) throw StepFailure("Control did not reach the requested checked state.");
}

void MacDriver::selectItem(const ElementSnapshot& element, std::string_view item, double timeout,
                           std::stop_token stop) {
    const Clock::TimePoint deadline = deadlineAfter(m_desktop.clock.now(), durationFromSeconds(timeout));
    const AXElement control = requireElement(element, timeout, stop);
    const bool openedFirst = isOneOf(m_inspector.string(control, kAXRole).value_or(""), kOpenedFirstRoles);
    if (openedFirst) {
        (void)m_desktop.accessibility.performAction(control, kAXPress);
        wait(milliseconds(300), stop);
    }

    const auto search = [&] {
        struct Match {
            AXElement element;
            bool isStaticText;
        };
        std::vector<Match> matches;
        std::deque<std::pair<AXElement, int>> queue;
        queue.emplace_back(control, 0);
        for (int taken = 0; !queue.empty() && taken < kItemSearchLimit; ++taken) {
            auto [candidate, depth] = std::move(queue.front());
            queue.pop_front();
            const auto role = m_inspector.string(candidate, kAXRole);
            if (role && isOneOf(*role, kItemRoles) && !(candidate == control) &&
                carriesItemText(m_inspector, candidate, item)) {
                matches.push_back({candidate, *role == kStaticTextRole});
            }
            if (depth < kItemSearchDepth) {
                for (AXElement& child : m_inspector.children(candidate))
                    queue.emplace_back(std::move(child), depth + 1);
            }
        }
        // A text inside a cell or row stands for it; the two then count once.
        std::vector<AXElement> distinct;
        for (Match& match : matches) {
            AXElement chosen = std::move(match.element);
            if (match.isStaticText) {
                if (auto parent = m_inspector.element(chosen, kAXParent)) chosen = std::move(*parent);
            }
            if (std::find(distinct.begin(), distinct.end(), chosen) == distinct.end())
                distinct.push_back(std::move(chosen));
        }
        return distinct;
    };
    // A busy application fills an opened list late, and a read it did not answer in time looks like
    // no item at all: the search is made again until the step's time-out.
    std::vector<AXElement> distinct = search();
    while (distinct.empty() && m_desktop.clock.now() < deadline) {
        wait(kPollInterval, stop);
        distinct = search();
    }

    if (distinct.size() == 1) {
        const AXElement& target = distinct.front();
        // A busy application's silence is asked again within the step's time-out, and a selection
        // that did not go through fails the step rather than passing for done.
        std::optional<bool> settable = m_desktop.accessibility.isSettable(target, kAXSelected);
        while (!settable && m_desktop.clock.now() < deadline) {
            wait(kPollInterval, stop);
            settable = m_desktop.accessibility.isSettable(target, kAXSelected);
        }
        if (settable == true) {
            if (m_desktop.accessibility.setAttribute(target, kAXSelected, true)) return;
            // The answer of a busy application may come too late although the selection was made:
            // the item's own state tells, until the step's time-out.
            while (true) {
                const auto state = m_inspector.attribute(target, kAXSelected);
                const auto* flag = state ? std::get_if<bool>(&*state) : nullptr;
                if (flag != nullptr && *flag) return;
                if (!(m_desktop.clock.now() < deadline)) break;
                wait(kPollInterval, stop);
            }
        } else if (m_desktop.accessibility.performAction(target, kAXPress)) {
            return;
        }
    }
    if (openedFirst) {
        // Closing the opened menu is a courtesy: the selection's own failure is what the step reports.
        try {
            press(KeyChord({}, "escape"), stop);
        } catch (const StepFailure&) {
        }
    }
    if (distinct.size() == 1)
        throw StepFailure("The item \u201C" + std::string(item) + "\u201D could not be selected.");
    if (distinct.size() > 1) throw StepFailure("Select Item requires exactly one matching item.");
    throw StepFailure("No item named \u201C" + std::string(item) + "\u201D was found.");
}

} // namespace vantrel
