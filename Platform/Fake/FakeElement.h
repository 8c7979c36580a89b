// Platform/Fake/FakeElement.h: one scripted element of the fake desktop's accessibility tree.
#pragma once

#include "Platform/AccessibilityTree.h"
#include "Platform/Clock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class FakeApplication;
class FakeDesktop;

/// One element of a `FakeDesktop`: explicit attributes with their changes over virtual time, children,
/// settable and refused attributes, actions with scripted effects, and the times when it appears and
/// disappears. Times are virtual time since the desktop was made. Scripting calls return the element,
/// so they chain. Made only by its desktop (`FakeApplication::element`, `addChild`), which keeps it
/// for its whole life. Thread: the desktop's.
///
/// Computed attributes, unless set or removed explicitly: `AXChildren` (the present children),
/// `AXParent`, `AXWindow` (the nearest window above), `AXFocused`; on an application element also
/// `AXWindows`, `AXMenuBar`, `AXFocusedUIElement` and `AXFocusedWindow`.
class FakeElement final : public AXElementData, public std::enable_shared_from_this<FakeElement> {
public:
    using Duration = Clock::Duration;
    using Effect = std::function<void(FakeElement&)>;

    FakeElement(FakeDesktop& desktop, FakeApplication* application, FakeElement* parent,
                std::string_view role);

    /// A new last child with the role.
    FakeElement& addChild(std::string_view role);
    /// A chain of `levels` elements of the role below this one; the deepest.
    FakeElement& addDescendants(std::string_view role, int levels);
    /// The facade's reference to this element.
    [[nodiscard]] AXElement handle() const;
    [[nodiscard]] FakeElement* parent() const { return m_parent; }
    [[nodiscard]] FakeApplication* application() const { return m_application; }
    [[nodiscard]] const std::vector<std::shared_ptr<FakeElement>>& children() const { return m_children; }

    /// Sets the attribute from the current virtual time on.
    FakeElement& set(std::string_view name, AXAttributeValue value);
    /// Changes the attribute at the virtual time (absent: removes it from then on).
    FakeElement& setAt(Duration at, std::string_view name, std::optional<AXAttributeValue> value);
    /// Makes the attribute absent from now on, a computed one too.
    FakeElement& remove(std::string_view name);
    FakeElement& title(std::string_view title) { return set(kAXTitle, std::string(title)); }
    FakeElement& identifier(std::string_view identifier) {
        return set(kAXIdentifier, std::string(identifier));
    }
    FakeElement& description(std::string_view text) { return set(kAXDescription, std::string(text)); }
    FakeElement& subrole(std::string_view subrole) { return set(kAXSubrole, std::string(subrole)); }
    /// Sets `AXPosition` and `AXSize`.
    FakeElement& frame(const Rect& frame);
    /// Moves it (`AXPosition`) at the virtual time.
    FakeElement& moveAt(Duration at, Point position) { return setAt(at, kAXPosition, position); }

    /// Whether writes of the attribute are allowed (`AXFocused` is on every element; `AXMain`,
    /// `AXMinimized`, `AXPosition` and `AXSize` on windows; nothing else until set here).
    FakeElement& settable(std::string_view name, bool settable = true);
    /// The settable query of the attribute fails.
    FakeElement& failSettableQuery(std::string_view name);
    /// The attribute reports settable, but every write of it is refused.
    FakeElement& refuseWrites(std::string_view name);
    /// Runs the effect each time the action is performed (after it is logged). `AXRaise` brings a
    /// window to the front by itself.
    FakeElement& onAction(std::string_view action, Effect effect);
    /// Refuses the action.
    FakeElement& refuseAction(std::string_view action);
    /// Runs the effect each time a write of the attribute is taken (after it is logged), as a list
    /// that scrolls to the row given the focus.
    FakeElement& onWrite(std::string_view name, Effect effect);
    /// Runs the effect with each wheel click posted while the pointer is over this element and no
    /// element below it there has a wheel effect (+1 a click up, -1 down; for each click, one at a time).
    FakeElement& onWheel(std::function<void(FakeElement&, int)> effect);

    /// Answers no request about it from the virtual time on (until the other, when given), while its
    /// application answers the others: each such request costs its whole time-out and fails.
    FakeElement& hang(Duration from, Duration until = Duration::max());
    /// Not there (not listed, not hit, every read absent) before the virtual time, nor from the other on.
    FakeElement& appearAt(Duration at);
    FakeElement& disappearAt(Duration at);
    /// The name that the desktop's log uses for this element (else its role and title).
    FakeElement& named(std::string name);

    /// The attribute as the application would answer now, without a request being counted.
    [[nodiscard]] std::optional<AXAttributeValue> current(std::string_view name) const;
    /// True when it and every element above it are there now and its application runs.
    [[nodiscard]] bool isPresent() const;
    /// How often the explicitly scripted attribute was read through the desktop's accessibility.
    [[nodiscard]] std::size_t reads(std::string_view name) const;
    [[nodiscard]] std::string logName() const;

private:
    friend class FakeDesktop;

    enum class Writability { settable, notSettable, queryFails, refused };
    struct Change {
        Duration at;
        std::optional<AXAttributeValue> value;
    };
    struct Attribute {
        std::string name;
        std::vector<Change> changes; // in time order
        mutable std::size_t reads = 0;
    };
    struct Action {
        std::string name;
        Effect effect;
        bool refused = false;
    };

    [[nodiscard]] const Attribute* explicitAttribute(std::string_view name) const;
    [[nodiscard]] std::optional<AXAttributeValue> computed(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> explicitText(std::string_view name) const;
    [[nodiscard]] bool isPresentItself() const;
    [[nodiscard]] bool isHungNow() const;
    [[nodiscard]] bool isWindow() const;
    [[nodiscard]] Writability writability(std::string_view name) const;
    [[nodiscard]] Action* action(std::string_view name);
    void markTimedBelow();

    FakeDesktop& m_desktop;
    FakeApplication* m_application; // null for the system-wide element
    FakeElement* m_parent;
    std::vector<std::shared_ptr<FakeElement>> m_children;
    std::vector<Attribute> m_attributes;
    std::vector<std::pair<std::string, Writability>> m_writability;
    std::vector<Action> m_actions;
    std::vector<std::pair<std::string, Effect>> m_writeEffects;
    std::function<void(FakeElement&, int)> m_wheelEffect;
    std::vector<std::pair<Duration, Duration>> m_hangs;
    Duration m_appearsAt = Duration::zero();
    Duration m_disappearsAt = Duration::max();
    bool m_belowTimed = false; // an element above it appears or disappears at some time
    std::string m_name;
};

} // namespace vantrel
