// Platform/Fake/FakeDesktopAccessibility.cpp: how the fake desktop's applications answer accessibility
// requests.
#include "Platform/Fake/FakeDesktop.h"
#include "VantrelCore/Support/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

namespace {

[[nodiscard]] std::string valueText(const AXAttributeValue& value) {
    struct Visitor {
        std::string operator()(const std::string& text) const { return "\"" + text + "\""; }
        std::string operator()(double number) const { return numberText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(const Point& point) const {
            return numberText(point.x) + "," + numberText(point.y);
        }
        std::string operator()(const Size& size) const {
            return numberText(size.width) + "x" + numberText(size.height);
        }
        std::string operator()(const AXElement& element) const {
            return static_cast<const FakeElement&>(element.data()).logName();
        }
        std::string operator()(const AXElementList& list) const {
            return "[" + std::to_string(list.size()) + " elements]";
        }
    };
    return std::visit(Visitor{}, value);
}

[[nodiscard]] std::optional<Rect> frameNow(const FakeElement& element) {
    const auto position = element.current(kAXPosition);
    const auto size = element.current(kAXSize);
    if (!position || !size) return std::nullopt;
    const auto* origin = std::get_if<Point>(&*position);
    const auto* extent = std::get_if<Size>(&*size);
    if (origin == nullptr || extent == nullptr) return std::nullopt;
    return Rect{origin->x, origin->y, extent->width, extent->height};
}

} // namespace

bool FakeDesktop::answers(const FakeElement* element, FakeApplication* application, Duration timeout) {
    if (application == nullptr) return true;
    ++application->m_requests;
    ++m_requests;
    if (application->pid() == m_ownPid || application->isHungNow() ||
        (element != nullptr && element->isHungNow())) {
        advance(timeout);
        return false;
    }
    return application->isRunning();
}

FakeApplication* FakeDesktop::activeApplication() const {
    if (!m_activePid) return nullptr;
    FakeApplication* application = findApplication(*m_activePid);
    return application != nullptr && application->isRunning() ? application : nullptr;
}

std::optional<std::string> FakeDesktop::focusIdentity() {
    for (auto& application : m_applications)
        application->settle();
    const FakeApplication* active = activeApplication();
    if (active == nullptr || active->m_focused == nullptr || !active->m_focused->isPresent())
        return std::nullopt;
    return focusName(*active->m_focused);
}

std::string FakeDesktop::focusName(const FakeElement& element) {
    // The element's address names it for as long as it lives, as a bus name and path do.
    const FakeApplication* application = element.application();
    return std::to_string(application != nullptr ? application->pid() : 0) + "/" +
           std::to_string(reinterpret_cast<std::uintptr_t>(&element));
}

std::optional<AXElement> FakeDesktop::windowNamed(std::string_view window) const {
    // A window is an element just below its application's element, named as a focused element is.
    for (const auto& application : m_applications) {
        for (const auto& child : application->element().m_children) {
            if (child->isPresent() && focusName(*child) == window) return child->handle();
        }
    }
    return std::nullopt;
}

const FakeElement* FakeDesktop::presentElementNamed(std::string_view identity) const {
    const std::function<const FakeElement*(const FakeElement&)> below =
        [&](const FakeElement& parent) -> const FakeElement* {
        for (const auto& child : parent.children()) {
            if (!child->isPresent()) continue;
            if (focusName(*child) == identity) return child.get();
            if (const FakeElement* found = below(*child)) return found;
        }
        return nullptr;
    };
    for (const auto& application : m_applications) {
        if (const FakeElement* found = below(application->element())) return found;
    }
    return nullptr;
}

std::optional<AXElement> FakeDesktop::elementNamed(std::string_view identity) const {
    const FakeElement* found = presentElementNamed(identity);
    if (found == nullptr) return std::nullopt;
    return found->handle();
}

FocusAnswer FakeDesktop::answeredFocusIdentity() {
    if (!answers(nullptr, activeApplication(), kApplicationRequestTimeout)) return {};
    std::optional<std::string> identity = focusIdentity();
    FocusAnswer answer{true,
                       {m_focusEvents.announcements, m_focusEvents.moves, std::move(identity)},
                       std::nullopt,
                       std::nullopt};
    // The application answers for its focused element as it is at the answer.
    const FakeApplication* active = activeApplication();
    if (active == nullptr || active->m_focused == nullptr || !active->m_focused->isPresent()) return answer;
    const auto subrole = active->m_focused->current(kAXSubrole);
    const auto* text = subrole ? std::get_if<std::string>(&*subrole) : nullptr;
    answer.secure = text != nullptr && *text == kAXSecureTextFieldSubrole;
    answer.terminal = text != nullptr && *text == kAXTerminalSubrole;
    const auto role = active->m_focused->current(kAXRole);
    const auto* roleName = role ? std::get_if<std::string>(&*role) : nullptr;
    answer.page = roleName != nullptr && *roleName == "AXWebArea";
    // An element of a page, as a browser that runs its pages in processes of their own gives it: what is
    // typed there counts only as its text shows it.
    for (const FakeElement* above = active->m_focused->parent(); above != nullptr && !answer.page;
         above = above->parent()) {
        const auto aboveRole = above->current(kAXRole);
        const auto* aboveName = aboveRole ? std::get_if<std::string>(&*aboveRole) : nullptr;
        if (aboveName != nullptr && *aboveName == "AXWebArea") answer.terminal = true;
    }
    // Its window: its ancestor just below the application's element.
    const FakeElement* window = active->m_focused;
    while (window->parent() != nullptr && window->parent()->parent() != nullptr)
        window = window->parent();
    answer.window = focusName(*window);
    return answer;
}

std::optional<std::string> FakeDesktop::lineBeforeCaret(std::string_view identity) {
    const FakeApplication* active = activeApplication();
    const bool focused =
        active != nullptr && active->m_focused != nullptr && focusName(*active->m_focused) == identity;
    // One the focus has left has no caret: all of its text is its line, while that is one line.
    const FakeElement* element = focused ? active->m_focused : presentElementNamed(identity);
    if (element == nullptr) return std::nullopt;
    const AXRead value = read(*element, kAXValue);
    const auto* text = value.value ? std::get_if<std::string>(&*value.value) : nullptr;
    if (text == nullptr || (!focused && text->find('\n') != std::string::npos)) return std::nullopt;
    const std::size_t lineEnd = text->rfind('\n');
    return lineEnd == std::string::npos ? *text : text->substr(lineEnd + 1);
}

AXRead FakeDesktop::read(const FakeElement& element, std::string_view name) {
    constexpr auto unanswered = [] { return AXRead{std::nullopt, true}; };
    if (&element == m_systemWide.get()) {
        // The desktop knows the focused application itself; the focused element it must ask for.
        for (auto& application : m_applications)
            application->settle();
        FakeApplication* active = activeApplication();
        if (name == kAXFocusedApplication) {
            if (active == nullptr) return {};
            return {active->element().handle()};
        }
        if (name == kAXFocusedUIElement) {
            if (active == nullptr) return {};
            if (!answers(nullptr, active, kSystemWideRequestTimeout)) return unanswered();
            const FakeElement* focused = active->m_focused;
            if (focused == nullptr || !focused->isPresent()) return {};
            return {focused->handle()};
        }
        return {element.current(name)};
    }
    if (!answers(&element, element.m_application, kApplicationRequestTimeout)) return unanswered();
    if (!element.isPresent()) return {};
    if (const FakeElement::Attribute* scripted = element.explicitAttribute(name)) ++scripted->reads;
    return {element.current(name)};
}

std::optional<bool> FakeDesktop::isSettable(const FakeElement& element, std::string_view name) {
    if (!answers(&element, element.m_application, kApplicationRequestTimeout) || !element.isPresent())
        return std::nullopt;
    switch (element.writability(name)) {
    case FakeElement::Writability::settable:
    case FakeElement::Writability::refused:
        return true;
    case FakeElement::Writability::notSettable:
        return false;
    case FakeElement::Writability::queryFails:
        break;
    }
    return std::nullopt;
}

bool FakeDesktop::setAttribute(FakeElement& element, std::string_view name, const AXAttributeValue& value) {
    const std::string what =
        "set " + std::string(name) + " of " + element.logName() + " = " + valueText(value);
    if (!answers(&element, element.m_application, kApplicationRequestTimeout)) {
        logDesktop(what + " (no answer)");
        return false;
    }
    if (!element.isPresent()) {
        logDesktop(what + " (gone)");
        return false;
    }
    if (element.writability(name) != FakeElement::Writability::settable) {
        logDesktop(what + " (refused)");
        return false;
    }
    const auto* flag = std::get_if<bool>(&value);
    if (name == kAXFocused && flag != nullptr && element.m_application != nullptr) {
        // Focus is the application's, not the element's own value.
        if (*flag) {
            element.m_application->m_focused = &element;
        } else if (element.m_application->m_focused == &element) {
            element.m_application->m_focused = nullptr;
        }
    } else {
        element.set(name, value);
        if (name == kAXMain && flag != nullptr && *flag && element.isWindow()) bringToFront(element);
    }
    logDesktop(what);
    // A copy: the effects may script this element anew.
    const auto effects = element.m_writeEffects;
    for (const auto& [written, effect] : effects) {
        if (written == name && effect) effect(element);
    }
    return true;
}

bool FakeDesktop::performAction(FakeElement& element, std::string_view action) {
    const std::string what = std::string(action) + " " + element.logName();
    if (!answers(&element, element.m_application, kApplicationRequestTimeout)) {
        logDesktop(what + " (no answer)");
        return false;
    }
    if (!element.isPresent()) {
        logDesktop(what + " (gone)");
        return false;
    }
    FakeElement::Action* scripted = element.action(action);
    if (scripted != nullptr && scripted->refused) {
        logDesktop(what + " (refused)");
        return false;
    }
    logDesktop(what);
    if (action == kAXRaise && element.isWindow()) bringToFront(element);
    if (scripted != nullptr && scripted->effect) {
        // A copy: the effect may script this element's actions anew.
        const FakeElement::Effect effect = scripted->effect;
        effect(element);
    }
    return true;
}

bool FakeDesktop::holds(const FakeElement& window, Point point) const {
    if (!window.isPresent() || window.m_application->m_info.isHidden) return false;
    const auto minimized = window.current(kAXMinimized);
    if (minimized && std::get_if<bool>(&*minimized) != nullptr && std::get<bool>(*minimized)) return false;
    const auto frame = frameNow(window);
    return frame && frame->contains(point);
}

FakeElement* FakeDesktop::windowAt(Point point) const {
    for (FakeElement* window : m_stacking) {
        if (holds(*window, point)) return window;
    }
    return nullptr;
}

std::optional<AXElement> FakeDesktop::elementAt(Point point, const std::optional<std::string>& named) {
    FakeElement* window = nullptr;
    if (named) {
        const auto found = std::find_if(m_stacking.begin(), m_stacking.end(),
                                        [&](const FakeElement* each) { return focusName(*each) == *named; });
        if (found != m_stacking.end() && holds(**found, point)) window = *found;
    } else {
        window = windowAt(point);
    }
    if (window == nullptr || !answers(nullptr, window->m_application, kSystemWideRequestTimeout))
        return std::nullopt;
    return deepestIn(*window, point)->handle();
}

FakeElement* FakeDesktop::deepestIn(FakeElement& window, Point point) {
    FakeElement* deepest = &window;
    // Later children lie in front of earlier ones.
    for (bool descended = true; descended;) {
        descended = false;
        for (auto child = deepest->m_children.rbegin(); child != deepest->m_children.rend(); ++child) {
            if (!(*child)->isPresent()) continue;
            const auto frame = frameNow(**child);
            if (frame && frame->contains(point)) {
                deepest = child->get();
                descended = true;
                break;
            }
        }
    }
    return deepest;
}

void FakeDesktop::bringToFront(FakeElement& window) {
    std::erase(m_stacking, &window);
    m_stacking.insert(m_stacking.begin(), &window);
}

} // namespace vantrel
