// Platform/X11/ATSPIAccessibility.h: the desktop's accessibility tree over AT-SPI2, with windows taken from
// the window manager.
#pragma once

#include "Platform/AccessibilityTree.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class ATSPIFocusBus;
class ATSPIWorker;
class X11Windows;
struct ClientWindow;
struct ATSPIState;

/// `AccessibilityTree` over libatspi. Every request runs on the accessibility thread (`ATSPIWorker`), each
/// AT-SPI request bounded by AT-SPI's 1 s time-out and each call by `kCallBound`; a call also ends, as
/// failed, as soon as the calling thread's bound stop token (`StopBinding`, a step's) is stopped, and
/// its late answer is dropped. What an application states of itself (children, actions, text length)
/// is read only up to fixed limits.
///
/// Elements are of four kinds: the system-wide element; an application (by process id, its AT-SPI
/// object found when asked); a window, which is a managed X window of that process joined to its
/// accessibility frame (same process, equal title, else equal extents), so that title, frame,
/// minimising, raising, moving and resizing go through the window manager and also work for
/// applications without accessibility; and any other AT-SPI object. The focused element is kept from
/// `object:state-changed:focused` events; when it is unknown or no longer focused, a bounded search of
/// the active window looks for the focused state. Where the focus is and whether the focused
/// application has answered are heard on a connection of their own (`ATSPIFocusBus`), never behind the
/// accessibility thread's requests. The element at a point is the toolkit's answer, or,
/// when that is nothing, the window itself or a container, the deepest element whose extents hold the
/// point below it (a container with nothing there stands for the element around it that is no
/// container: a text's viewport for the text); extents given relative to the window (GTK 4) are shifted
/// onto the screen. Thread: any.
class ATSPIAccessibility final : public AccessibilityTree {
public:
    /// How long a caller waits for one call; a call makes at most a few AT-SPI requests.
    static constexpr std::chrono::milliseconds kCallBound{4000};
    /// How many elements the search for the focused element reads at most.
    static constexpr int kFocusSearchLimit = 400;
    // What an application states of itself is read only this far: a table may state millions of
    // cells, and a buggy or hostile application any count at all.
    /// Children read per element (the first ones).
    static constexpr int kChildLimit = 4000;
    /// Actions looked at per element for the one that presses.
    static constexpr int kActionLimit = 32;
    /// Characters read of an element's text: far more than the text rule keeps, so that a value read
    /// whole (a field's text) is whole in practice, and little enough to make one short reply.
    static constexpr int kTextLimit = 65536;

    /// `windows` may be null (no display): there are then no windows, no hit test and no active
    /// application. `ownPid` is never asked (the program's GUI thread serves its own accessibility).
    ATSPIAccessibility(X11Windows* windows, std::int32_t ownPid);
    ~ATSPIAccessibility() override;

    [[nodiscard]] AXElement systemWide() override;
    [[nodiscard]] AXElement applicationElement(std::int32_t pid) override;
    [[nodiscard]] std::optional<AXAttributeValue> attribute(const AXElement& element,
                                                            std::string_view name) override;
    /// `attribute`; an absent value is the request's failure when the element's application does not
    /// answer a request now (an error or AT-SPI's time-out). An application without accessibility, and
    /// the window manager's elements, never fail.
    [[nodiscard]] AXRead read(const AXElement& element, std::string_view name) override;
    [[nodiscard]] std::optional<bool> isSettable(const AXElement& element, std::string_view name) override;
    bool setAttribute(const AXElement& element, std::string_view name,
                      const AXAttributeValue& value) override;
    bool performAction(const AXElement& element, std::string_view action) override;
    [[nodiscard]] std::optional<AXElement> elementAt(Point point, bool menus = true,
                                                     const std::optional<std::string>& window = {}) override;
    [[nodiscard]] std::int32_t processId(const AXElement& element) override;
    /// The window that keys go to with the bus name and path of the element that the focus events
    /// last named, when that element is of the window's process: the two then agree on where the focus
    /// is. Asks the window system and the bus, never the application.
    [[nodiscard]] std::optional<std::string> focusIdentity() override;
    /// `focusIdentity` with the focus events taken in so far, read at one moment.
    [[nodiscard]] FocusMark focusMark() override;
    [[nodiscard]] std::optional<std::vector<std::string>> focusMovesSince(const FocusMark& mark,
                                                                          std::uint64_t count) override;
    /// Asks the focused window's application a request that no cache serves: the bus hands over what
    /// it sent before answering first. On the focus connection when there is one; else on the
    /// accessibility thread, after which libatspi passes on the events it received before later work.
    void noteFocus(std::chrono::milliseconds bound) override;
    [[nodiscard]] FocusAnswer answeredFocusIdentity() override;
    /// The object that a focus event named so (its bus name and path), asked of no application.
    [[nodiscard]] std::optional<AXElement> elementNamed(std::string_view identity) override;
    [[nodiscard]] std::optional<std::string> lineBeforeCaret(std::string_view identity) override;
    [[nodiscard]] std::optional<std::string> focusedWindow() override;
    [[nodiscard]] std::optional<AXElement> windowNamed(std::string_view window) override;
    [[nodiscard]] std::optional<std::string> focusNameIn(std::string_view window,
                                                         const AXElement& element) override;
    /// Below windows only (null for other start elements, and for the program's own windows): run on
    /// the accessibility thread a few hundred elements per call, so that an element costs its requests
    /// to the application and no hand-over between threads; positions shifted onto the screen as
    /// `attribute` shifts them.
    [[nodiscard]] std::unique_ptr<AXTreeWalk> walk(const AXElementList& start, std::string_view role,
                                                   AXTreeWalk::Reads reads, AXTreeWalk::Keep keep,
                                                   int elementLimit, int depthLimit) override;

private:
    /// An object's position on the screen: extents that come relative to the object's window are
    /// shifted by where the window is.
    [[nodiscard]] std::optional<AXAttributeValue> objectPosition(const AXElement& element);
    /// Whether the application behind the element answers a request that no cache serves.
    [[nodiscard]] bool answers(const AXElement& element);
    /// The deepest element at the point of the managed window's frame, asked of its application.
    [[nodiscard]] std::optional<AXElement> elementIn(const ClientWindow& window, Point point);

    std::shared_ptr<ATSPIWorker> m_worker;
    std::shared_ptr<ATSPIState> m_state; // used on the worker only
    X11Windows* m_windows;
    std::unique_ptr<ATSPIFocusBus> m_focusBus; // null without an accessibility bus
    std::int32_t m_ownPid;
};

} // namespace vantrel
