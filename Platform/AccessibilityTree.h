// Platform/AccessibilityTree.h: the desktop's tree of user-interface elements, read and acted on by name.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <cassert>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {

/// A size in points, the value of `AXSize`.
struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

/// What a backend keeps for one element. A backend derives from it and only ever receives its own
/// elements back, so it may downcast.
class AXElementData {
public:
    AXElementData() = default;
    AXElementData(const AXElementData&) = delete;
    AXElementData& operator=(const AXElementData&) = delete;
    virtual ~AXElementData() = default;

    /// True when both stand for the same user-interface element of the same application, also when
    /// they were obtained separately. The default compares the objects.
    [[nodiscard]] virtual bool isSameElement(const AXElementData& other) const { return this == &other; }
};

/// A reference to one element; copies refer to the same element. An element that has gone stays a
/// valid reference whose reads are all absent. Equality is element identity (two references obtained
/// separately to the same control are equal).
class AXElement {
public:
    explicit AXElement(std::shared_ptr<const AXElementData> data)
        : m_data(std::move(data)) {
        assert(m_data && "an element reference always refers to something");
    }

    [[nodiscard]] const AXElementData& data() const { return *m_data; }
    bool operator==(const AXElement& other) const {
        return m_data == other.m_data || m_data->isSameElement(*other.m_data);
    }

private:
    std::shared_ptr<const AXElementData> m_data;
};

using AXElementList = std::vector<AXElement>;

/// The value of one attribute: text, a number, a flag, a position (`AXPosition`), a size (`AXSize`),
/// an element or a list of elements.
using AXAttributeValue = std::variant<std::string, double, bool, Point, Size, AXElement, AXElementList>;

// Attribute names, as every platform Part reads and writes them.
inline constexpr std::string_view kAXRole = "AXRole";
inline constexpr std::string_view kAXSubrole = "AXSubrole";
/// The subrole of a password field, whose text is never read or recorded.
inline constexpr std::string_view kAXSecureTextFieldSubrole = "AXSecureTextField";
/// The subrole of a terminal: a text area that shows only what its program writes, typing included
/// only while the program echoes it.
inline constexpr std::string_view kAXTerminalSubrole = "AXTerminal";
inline constexpr std::string_view kAXTitle = "AXTitle";
inline constexpr std::string_view kAXIdentifier = "AXIdentifier";
inline constexpr std::string_view kAXDescription = "AXDescription";
inline constexpr std::string_view kAXValue = "AXValue";
inline constexpr std::string_view kAXEnabled = "AXEnabled";
inline constexpr std::string_view kAXPosition = "AXPosition";
inline constexpr std::string_view kAXSize = "AXSize";
inline constexpr std::string_view kAXChildren = "AXChildren";
inline constexpr std::string_view kAXParent = "AXParent";
inline constexpr std::string_view kAXWindow = "AXWindow";
inline constexpr std::string_view kAXWindows = "AXWindows";
inline constexpr std::string_view kAXMenuBar = "AXMenuBar";
/// The role of a table's cell.
inline constexpr std::string_view kAXCellRole = "AXCell";
/// The role of a window (the attribute `kAXWindow` names an element's window).
inline constexpr std::string_view kAXWindowRole = "AXWindow";
inline constexpr std::string_view kAXFocused = "AXFocused";
inline constexpr std::string_view kAXMain = "AXMain";
inline constexpr std::string_view kAXMinimized = "AXMinimized";
inline constexpr std::string_view kAXSelected = "AXSelected";
/// A flag: the element makes its children on demand and states as many as it could show (a sheet's
/// millions of cells, a long list's rows), each made anew when asked for; they need not, and should not,
/// be walked one by one.
inline constexpr std::string_view kAXManagesDescendants = "AXManagesDescendants";
inline constexpr std::string_view kAXFocusedUIElement = "AXFocusedUIElement";
inline constexpr std::string_view kAXFocusedApplication = "AXFocusedApplication";
inline constexpr std::string_view kAXFocusedWindow = "AXFocusedWindow";
// Action names.
inline constexpr std::string_view kAXPress = "AXPress";
inline constexpr std::string_view kAXRaise = "AXRaise";
/// Scrolls whatever holds the element until it is in view; refused where the toolkit cannot.
inline constexpr std::string_view kAXScrollToVisible = "AXScrollToVisible";

/// How long one request may take before it counts as failed: requests through the system-wide
/// element (focus, element at a point) and requests to an application's elements. An application
/// that hangs thus costs at most this much per request.
inline constexpr std::chrono::milliseconds kSystemWideRequestTimeout{600};
inline constexpr std::chrono::milliseconds kApplicationRequestTimeout{1000};

/// One attribute read that tells a request that failed from an attribute that is not there.
struct AXRead {
    std::optional<AXAttributeValue> value;
    /// The request failed or was not answered in time; `value` is then absent.
    bool failed = false;
};

/// Where the keyboard focus is as the desktop has heard it, and how many changes of the focus it had
/// heard of by then: two marks that are equal saw no change of the focus between them.
struct FocusMark {
    /// The changes of the focus announced so far (`FocusTally::announcements`).
    std::uint64_t announcements = 0;
    /// The gains of the focus by another element announced so far (`FocusTally::moves`).
    std::uint64_t moves = 0;
    /// `AccessibilityTree::focusIdentity`.
    std::optional<std::string> identity;
    bool operator==(const FocusMark&) const = default;
    /// Both name the same element, and no other element gained the focus between them: the focus stayed
    /// on it, or left it for none (its window lost the keyboard to a grab) and came back to it.
    [[nodiscard]] bool keptFocus(const FocusMark& later) const {
        return identity && identity == later.identity && moves == later.moves;
    }
};

/// Where the keyboard focus is, asked once the focused application has answered.
struct FocusAnswer {
    /// The application answered in time (or there is none to ask).
    bool answered = false;
    /// `focusMark` after the answer.
    FocusMark mark;
    /// Whether the element named by `identity` was a password field as the application answered, in
    /// the very answer: true or false only when the request asked that very element; absent when the
    /// answer does not tell.
    std::optional<bool> secure;
    /// A name of the window that holds the focused element, for as long as it is open; absent when the
    /// desktop cannot tell.
    std::optional<std::string> window;
    /// The element named by `identity` was a terminal, as the application answered: what is typed there
    /// is shown only if its program echoes it. So is an element of an application that runs web pages
    /// in processes of their own: the focus it answers with may not yet be the one its page gave the
    /// keys, and only the element's text tells that the keys went there.
    bool terminal = false;
    /// The element named by `identity` was a web page's document, as the application answered. It takes
    /// no typing of its own: the page hands keys to the element it focused, and a browser that runs its
    /// pages in processes of their own announces that focus only after it answered for the input.
    bool page = false;
    bool operator==(const FocusAnswer&) const = default;
};

/// What a search reads of one element of the role it looks for, in one go: the values `attribute` gives
/// for the attributes the search asked for (`AXTreeWalk::Reads`), absent otherwise.
struct AXSearchCandidate {
    AXElement element;
    std::optional<AXAttributeValue> position;
    std::optional<AXAttributeValue> size;
    std::optional<AXAttributeValue> title;
    std::optional<AXAttributeValue> identifier;
    std::optional<AXAttributeValue> description;
    std::optional<AXAttributeValue> subrole;
};

/// A breadth-first walk that a backend runs close to the applications, so that an element costs the
/// requests it needs and no more (`AccessibilityTree::walk`). Thread: the caller's.
class AXTreeWalk {
public:
    /// Which attributes to read of each element of the role, besides its position and size.
    struct Reads {
        bool title = false;
        bool identifier = false;
        bool description = false;
        bool subrole = false;
        /// The title of the cell searched for, when it names the cell by its place as a sheet does ("B2",
        /// column letters then a row number): a table with more children than a walk can read is asked
        /// for the cell at that place instead of having its children walked.
        std::optional<std::string> cellName;
        /// The children of an element that manages its descendants (`kAXManagesDescendants`) are not
        /// walked: a walk of a window's own controls would otherwise spend its bounds on a sheet's cells.
        bool skipsManagedDescendants = false;
    };
    /// Whether an element of the role, as read, is worth yielding; called on any thread, so it owns
    /// what it uses. Empty: every one is.
    using Keep = std::function<bool(const AXSearchCandidate&)>;
    /// The elements of the role met since the last step, in breadth-first order, and whether the walk
    /// has ended (nothing left, a limit reached, or the applications stopped answering).
    struct Step {
        std::vector<AXSearchCandidate> found;
        bool ended = false;
    };

    AXTreeWalk() = default;
    AXTreeWalk(const AXTreeWalk&) = delete;
    AXTreeWalk& operator=(const AXTreeWalk&) = delete;
    virtual ~AXTreeWalk() = default;

    /// Walks on; a step ends at the first element kept or after a bounded number of elements.
    [[nodiscard]] virtual Step next() = 0;
};

/// The accessibility services of the desktop. Every request is bounded by the time-outs above; a
/// request that fails or times out is reported as absent (reads), false (writes and actions) or
/// nothing (settable query), never as an error. Thread: any; a backend serialises requests itself.
class AccessibilityTree {
public:
    AccessibilityTree() = default;
    AccessibilityTree(const AccessibilityTree&) = delete;
    AccessibilityTree& operator=(const AccessibilityTree&) = delete;
    virtual ~AccessibilityTree() = default;

    /// The element that stands for the whole desktop: `AXFocusedUIElement` and `AXFocusedApplication`
    /// are read from it.
    [[nodiscard]] virtual AXElement systemWide() = 0;
    /// The element of the application with the process id (a fresh reference, equal to earlier ones).
    /// Never fails: a process that is not there gives an element whose reads are all absent.
    [[nodiscard]] virtual AXElement applicationElement(std::int32_t pid) = 0;

    /// The attribute's value; absent when the element has no such attribute, has gone, or its
    /// application did not answer in time.
    [[nodiscard]] virtual std::optional<AXAttributeValue> attribute(const AXElement& element,
                                                                    std::string_view name) = 0;
    /// `attribute`, saying also whether an absent value is the request's failure. The default cannot
    /// tell and never reports a failure; a backend that can tell overrides it.
    [[nodiscard]] virtual AXRead read(const AXElement& element, std::string_view name) {
        return {attribute(element, name), false};
    }
    /// Whether the attribute may be written; nothing when the query itself failed.
    [[nodiscard]] virtual std::optional<bool> isSettable(const AXElement& element, std::string_view name) = 0;
    /// Writes the attribute; false when the application refused it or did not answer.
    virtual bool setAttribute(const AXElement& element, std::string_view name,
                              const AXAttributeValue& value) = 0;
    /// Performs the action (`AXPress`, `AXRaise`, `AXScrollToVisible`); false when refused or unanswered.
    virtual bool performAction(const AXElement& element, std::string_view action) = 0;

    /// The deepest element at the screen point, asked through the system-wide element; absent when
    /// there is none or the application under the point did not answer. Without `menus`, an open menu
    /// (a window the window manager does not manage) over the point is looked through: a press's lookup
    /// made after the press, on a point no menu covered when it came, must not find the menu the press
    /// itself opened there. With a `window` (`WindowAtPoint::window` of a managed window), the element is
    /// that window's at the point, whatever lies over it now: a press's lookup made after the press must
    /// not find the window the press opened over the point. Absent then when that window is gone, hidden
    /// or no longer holds the point.
    [[nodiscard]] virtual std::optional<AXElement>
    elementAt(Point point, bool menus = true, const std::optional<std::string>& window = {}) = 0;
    /// The process that owns the element, known without asking the application; 0 when unknown.
    [[nodiscard]] virtual std::int32_t processId(const AXElement& element) = 0;
    /// A name of the element with the keyboard focus that stays the same for as long as the focus stays
    /// on it, and changes when the focus moves: known from what the desktop announced, without asking
    /// the application, so that it is there also while the application is too busy to answer. Absent
    /// when the desktop cannot tell (the default).
    [[nodiscard]] virtual std::optional<std::string> focusIdentity() { return std::nullopt; }
    /// `focusIdentity` read together with the changes of the focus the desktop has announced so far (any
    /// application's, as `FocusTally` counts them), known without asking any application. The default
    /// counts nothing.
    [[nodiscard]] virtual FocusMark focusMark() { return {0, 0, focusIdentity()}; }
    /// The elements that gained the focus after the mark was read, in their order, named as `focusMark`
    /// names them now (in the window with the keyboard): the first `count` of those moves. Nothing when
    /// the desktop no longer knows them all, one of them is not in the application of that window, or
    /// it cannot tell (the default).
    [[nodiscard]] virtual std::optional<std::vector<std::string>> focusMovesSince(const FocusMark& mark,
                                                                                  std::uint64_t count) {
        (void)mark;
        (void)count;
        return std::nullopt;
    }
    /// Reads which element has the keyboard focus now, by a bounded search of the window with the
    /// keyboard, and counts it as announced when no change of the focus was announced while it read:
    /// an application may give its element the focus before its toolkit is heard on the bus (its bridge
    /// still connecting while the window comes up), and then never announces the element typed into.
    /// Gives up after `bound`. The default reads nothing.
    virtual void noteFocus(std::chrono::milliseconds bound) { (void)bound; }
    /// `focusMark` once the application with the keyboard focus has answered a request asked now, and
    /// what it announced before answering has been taken in: the focus it had when it took in the
    /// input that came before the request. Not answered when it did not answer in time. The default
    /// asks nothing, and so tells nothing of the focused element's protection.
    [[nodiscard]] virtual FocusAnswer answeredFocusIdentity() {
        return {true, focusMark(), std::nullopt, std::nullopt};
    }
    /// A walk below the start elements, in one queue, breadth first (the start elements at depth 0,
    /// children in order at depth + 1), that examines at most `elementLimit` elements and none deeper
    /// than `depthLimit`, asks for children only while the limit leaves room for them, and yields the
    /// elements whose `kAXRole` is `role` and that `keep` keeps, in the order the same walk by
    /// `attribute` reads would meet them. Null when the backend has no walk of its own (the default):
    /// the caller then walks by `attribute` reads. With `AXTreeWalk::Reads::skipsManagedDescendants`,
    /// the children of an element that states `kAXManagesDescendants` are not walked; one whose states
    /// cannot be read has its children walked, and a backend may walk those of one that states only a
    /// few hundred children, which it reads in one request.
    [[nodiscard]] virtual std::unique_ptr<AXTreeWalk> walk(const AXElementList& start, std::string_view role,
                                                           AXTreeWalk::Reads reads, AXTreeWalk::Keep keep,
                                                           int elementLimit, int depthLimit) {
        (void)start, (void)role, (void)reads, (void)keep, (void)elementLimit, (void)depthLimit;
        return nullptr;
    }
    /// The window that holds the keyboard focus now, by the name `FocusAnswer::window` gives it, known
    /// from the window system without asking any application; absent when the desktop cannot tell (the
    /// default) or the program's own window has it.
    [[nodiscard]] virtual std::optional<std::string> focusedWindow() { return std::nullopt; }
    /// The element of the window that a `FocusAnswer::window` names, while it is open; absent otherwise
    /// (the default).
    [[nodiscard]] virtual std::optional<AXElement> windowNamed(std::string_view window) {
        (void)window;
        return std::nullopt;
    }
    /// The name `focusIdentity` gives the element while it has the focus in the window, known without
    /// asking its application; absent when the desktop cannot tell (the default).
    [[nodiscard]] virtual std::optional<std::string> focusNameIn(std::string_view window,
                                                                 const AXElement& element) {
        (void)window, (void)element;
        return std::nullopt;
    }
    /// The text of the element that a name given by `focusIdentity` stands for, from the start of the
    /// line that holds its caret to the caret (all of it when it has no caret, the focus having left it,
    /// and it is one line), asked of its application now; absent when the element is gone, the request
    /// failed, or the line's start is beyond what may be read (the default: it cannot tell).
    [[nodiscard]] virtual std::optional<std::string> lineBeforeCaret(std::string_view identity) {
        (void)identity;
        return std::nullopt;
    }
    /// The element that a name given by `focusIdentity` stands for, while the desktop still knows it
    /// (the elements that had the focus lately); absent otherwise (the default).
    [[nodiscard]] virtual std::optional<AXElement> elementNamed(std::string_view identity) {
        (void)identity;
        return std::nullopt;
    }
};

} // namespace vantrel
