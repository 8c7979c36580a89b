// Platform/Fake/FakeElement.cpp: the scripted attributes, children and timing of one fake element.
#include "Platform/Fake/FakeElement.h"

#include "Platform/Fake/FakeDesktop.h"

#include <algorithm>
#include <cassert>

namespace vantrel {

namespace {

constexpr std::string_view kMenuBarRole = "AXMenuBar";

} // namespace

FakeElement::FakeElement(FakeDesktop& desktop, FakeApplication* application, FakeElement* parent,
                         std::string_view role)
    : m_desktop(desktop)
    , m_application(application)
    , m_parent(parent) {
    if (parent != nullptr) {
        m_belowTimed = parent->m_belowTimed || parent->m_appearsAt != Duration::zero() ||
                       parent->m_disappearsAt != Duration::max();
    }
    if (!role.empty())
        m_attributes.push_back({std::string(kAXRole), {{Duration::zero(), std::string(role)}}});
}

FakeElement& FakeElement::addChild(std::string_view role) {
    auto child = std::make_shared<FakeElement>(m_desktop, m_application, this, role);
    m_children.push_back(child);
    if (m_parent == nullptr && m_application != nullptr && role == kAXWindowRole)
        m_desktop.bringToFront(*child);
    return *child;
}

FakeElement& FakeElement::addDescendants(std::string_view role, int levels) {
    FakeElement* current = this;
    for (int level = 0; level < levels; ++level)
        current = &current->addChild(role);
    return *current;
}

AXElement FakeElement::handle() const {
    return AXElement(shared_from_this());
}

FakeElement& FakeElement::set(std::string_view name, AXAttributeValue value) {
    return setAt(m_desktop.elapsed(), name, std::move(value));
}

FakeElement& FakeElement::setAt(Duration at, std::string_view name, std::optional<AXAttributeValue> value) {
    auto found = std::find_if(m_attributes.begin(), m_attributes.end(),
                              [&](const Attribute& attribute) { return attribute.name == name; });
    if (found == m_attributes.end()) {
        m_attributes.push_back({std::string(name), {}});
        found = std::prev(m_attributes.end());
    }
    auto& changes = found->changes;
    // A later change at the same moment replaces the earlier one.
    const auto position =
        std::upper_bound(changes.begin(), changes.end(), at,
                         [](Duration time, const Change& change) { return time < change.at; });
    if (position != changes.begin() && std::prev(position)->at == at) {
        std::prev(position)->value = std::move(value);
    } else {
        changes.insert(position, Change{at, std::move(value)});
    }
    return *this;
}

FakeElement& FakeElement::remove(std::string_view name) {
    return setAt(m_desktop.elapsed(), name, std::nullopt);
}

FakeElement& FakeElement::frame(const Rect& frame) {
    set(kAXPosition, Point{frame.x, frame.y});
    return set(kAXSize, Size{frame.width, frame.height});
}

FakeElement& FakeElement::settable(std::string_view name, bool settable) {
    std::erase_if(m_writability, [&](const auto& entry) { return entry.first == name; });
    m_writability.emplace_back(std::string(name),
                               settable ? Writability::settable : Writability::notSettable);
    return *this;
}

FakeElement& FakeElement::failSettableQuery(std::string_view name) {
    std::erase_if(m_writability, [&](const auto& entry) { return entry.first == name; });
    m_writability.emplace_back(std::string(name), Writability::queryFails);
    return *this;
}

FakeElement& FakeElement::refuseWrites(std::string_view name) {
    std::erase_if(m_writability, [&](const auto& entry) { return entry.first == name; });
    m_writability.emplace_back(std::string(name), Writability::refused);
    return *this;
}

FakeElement& FakeElement::onAction(std::string_view action, Effect effect) {
    if (Action* existing = this->action(action)) {
        existing->effect = std::move(effect);
    } else {
        m_actions.push_back({std::string(action), std::move(effect), false});
    }
    return *this;
}

FakeElement& FakeElement::refuseAction(std::string_view action) {
    if (Action* existing = this->action(action)) {
        existing->refused = true;
    } else {
        m_actions.push_back({std::string(action), nullptr, true});
    }
    return *this;
}

FakeElement& FakeElement::onWrite(std::string_view name, Effect effect) {
    m_writeEffects.emplace_back(std::string(name), std::move(effect));
    return *this;
}

FakeElement& FakeElement::onWheel(std::function<void(FakeElement&, int)> effect) {
    m_wheelEffect = std::move(effect);
    return *this;
}

FakeElement& FakeElement::hang(Duration from, Duration until) {
    m_hangs.emplace_back(from, until);
    return *this;
}

FakeElement& FakeElement::appearAt(Duration at) {
    m_appearsAt = at;
    markTimedBelow();
    return *this;
}

FakeElement& FakeElement::disappearAt(Duration at) {
    m_disappearsAt = at;
    markTimedBelow();
    return *this;
}

FakeElement& FakeElement::named(std::string name) {
    m_name = std::move(name);
    return *this;
}

void FakeElement::markTimedBelow() {
    for (const auto& child : m_children) {
        child->m_belowTimed = true;
        child->markTimedBelow();
    }
}

const FakeElement::Attribute* FakeElement::explicitAttribute(std::string_view name) const {
    for (const Attribute& attribute : m_attributes) {
        if (attribute.name == name) return &attribute;
    }
    return nullptr;
}

std::optional<AXAttributeValue> FakeElement::current(std::string_view name) const {
    if (const Attribute* attribute = explicitAttribute(name)) {
        const Duration now = m_desktop.elapsed();
        for (auto change = attribute->changes.rbegin(); change != attribute->changes.rend(); ++change) {
            if (change->at <= now) return change->value;
        }
    }
    return computed(name);
}

std::optional<std::string> FakeElement::explicitText(std::string_view name) const {
    const auto value = current(name);
    if (!value) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    return std::nullopt;
}

bool FakeElement::isWindow() const {
    return m_parent != nullptr && m_parent->m_parent == nullptr && m_application != nullptr &&
           explicitText(kAXRole) == kAXWindowRole;
}

std::optional<AXAttributeValue> FakeElement::computed(std::string_view name) const {
    const bool isApplication = m_application != nullptr && m_parent == nullptr;
    const auto presentChildren = [&](std::string_view role) {
        AXElementList list;
        list.reserve(m_children.size());
        for (const auto& child : m_children) {
            if (child->isPresent() && (role.empty() || child->explicitText(kAXRole) == role)) {
                list.emplace_back(child);
            }
        }
        return list;
    };
    if (name == kAXChildren) return presentChildren({});
    if (name == kAXParent) {
        if (m_parent == nullptr) return std::nullopt;
        return m_parent->handle();
    }
    if (name == kAXFocused && m_application != nullptr) return m_application->m_focused == this;
    if (isApplication) {
        if (name == kAXWindows) return presentChildren(kAXWindowRole);
        if (name == kAXMenuBar) {
            for (const auto& child : m_children) {
                if (child->isPresent() && child->explicitText(kAXRole) == kMenuBarRole)
                    return child->handle();
            }
            return std::nullopt;
        }
        if (name == kAXFocusedUIElement) {
            const FakeElement* focused = m_application->m_focused;
            if (focused == nullptr || !focused->isPresent()) return std::nullopt;
            return focused->handle();
        }
        if (name == kAXFocusedWindow) {
            for (const FakeElement* window : m_desktop.m_stacking) {
                if (window->m_application == m_application && window->isPresent()) return window->handle();
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    if (name == kAXWindow) {
        for (const FakeElement* above = m_parent; above != nullptr; above = above->m_parent) {
            if (above->isWindow()) return above->handle();
        }
    }
    return std::nullopt;
}

bool FakeElement::isPresentItself() const {
    const Duration now = m_desktop.elapsed();
    return m_appearsAt <= now && now < m_disappearsAt;
}

bool FakeElement::isHungNow() const {
    const Duration now = m_desktop.elapsed();
    return std::any_of(m_hangs.begin(), m_hangs.end(),
                       [now](const auto& hang) { return hang.first <= now && now < hang.second; });
}

bool FakeElement::isPresent() const {
    if (m_application != nullptr && !m_application->isRunning()) return false;
    for (const FakeElement* element = this; element != nullptr; element = element->m_parent) {
        if (!element->isPresentItself()) return false;
        if (!element->m_belowTimed) break;
    }
    return true;
}

std::size_t FakeElement::reads(std::string_view name) const {
    const Attribute* attribute = explicitAttribute(name);
    return attribute != nullptr ? attribute->reads : 0;
}

std::string FakeElement::logName() const {
    if (!m_name.empty()) return m_name;
    std::string name = explicitText(kAXRole).value_or("element");
    if (const auto title = explicitText(kAXTitle)) name += " \u201C" + *title + "\u201D";
    return name;
}

FakeElement::Writability FakeElement::writability(std::string_view name) const {
    for (const auto& [attribute, writability] : m_writability) {
        if (attribute == name) return writability;
    }
    if (name == kAXFocused && m_application != nullptr && m_parent != nullptr) return Writability::settable;
    if (isWindow() && (name == kAXMain || name == kAXMinimized || name == kAXPosition || name == kAXSize)) {
        return Writability::settable;
    }
    return Writability::notSettable;
}

FakeElement::Action* FakeElement::action(std::string_view name) {
    for (Action& action : m_actions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

} // namespace vantrel
