// Platform/X11/X11Windows.h: the window manager's view of the desktop over EWMH and ICCCM: managed client
// windows, their processes, stacking, and the requests that activate, close, minimise, move and resize.
#pragma once

#include "Platform/AccessibilityTree.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One managed top-level window as the window manager reports it at the moment of asking.
struct ClientWindow {
    std::uint32_t id = 0;
    /// The local process of our user that owns it; absent for a window of another machine or user, or
    /// when no process is known.
    std::optional<std::int32_t> pid;
    std::string title;        // `_NET_WM_NAME`, else `WM_NAME`
    std::string wmClass;      // the class part of `WM_CLASS`
    Rect frame;               // the client area in root (global) coordinates
    Rect outerFrame;          // with the decorations of `_NET_FRAME_EXTENTS`
    Rect contentFrame;        // without the shadow a client draws around its window (`_GTK_FRAME_EXTENTS`)
    bool isRegular = false;   // a normal or dialog window (a window without a type is normal)
    bool isMinimized = false; // iconic, or `_NET_WM_STATE_HIDDEN`
    bool isViewable = false;  // mapped with every ancestor
    bool operator==(const ClientWindow&) const = default;
};

/// A window that the window manager does not manage (override-redirect: a menu, a list of a combo box, a
/// tooltip) shown on top of the others at a point.
struct PopupWindow {
    std::uint32_t id = 0;
    /// As `ClientWindow::pid`.
    std::optional<std::int32_t> pid;
    Rect frame; // in root (global) coordinates
    bool operator==(const PopupWindow&) const = default;
};

/// The window on top at a point: an open menu's, or the managed client's there.
struct WindowOnTop {
    std::uint32_t id = 0;
    /// As `ClientWindow::pid`.
    std::optional<std::int32_t> pid;
    /// A window the window manager does not manage (`PopupWindow`); else a managed client.
    bool isPopup = false;
    bool operator==(const WindowOnTop&) const = default;
};

/// The process that may be acted on for a window: the candidate (from XRes, else `_NET_WM_PID`) when the
/// window's client machine is this host and the process belongs to our user; nothing otherwise, so a
/// window of a remote client never names an unrelated local process.
[[nodiscard]] std::optional<std::int32_t> localProcess(std::optional<std::int32_t> candidate,
                                                       const std::optional<std::string>& clientMachine);

/// A connection of its own to the X display named by `DISPLAY`, with the EWMH atoms. Requests are
/// pipelined per call; no state is cached, every call asks the server again. Thread: any (XCB connections
/// are thread-safe and nothing else is kept).
class X11Windows {
public:
    /// Nothing without a display or window manager atoms.
    [[nodiscard]] static std::unique_ptr<X11Windows> connect();
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    /// The managed clients, bottom of the stacking order first.
    [[nodiscard]] std::vector<ClientWindow> clients();
    /// The client at the point: the topmost viewable, not minimised one whose decorated frame holds it.
    [[nodiscard]] std::optional<ClientWindow> clientAt(Point point);
    /// The override-redirect window on top at the point, when the topmost viewable window there is one:
    /// an application's open menu lies over its own and other windows, and is in no client list.
    [[nodiscard]] std::optional<PopupWindow> popupAt(Point point);
    /// The window on top at the point: the override-redirect one when it is topmost there and its process
    /// is known, else `clientAt`. Asked in as many round trips as `popupAt` takes for a managed window.
    [[nodiscard]] std::optional<WindowOnTop> windowAt(Point point);
    /// Every viewable override-redirect window, topmost first.
    [[nodiscard]] std::vector<PopupWindow> popups();
    /// `_NET_ACTIVE_WINDOW`; absent when none is active.
    [[nodiscard]] std::optional<std::uint32_t> activeWindow();
    /// The managed client that holds the X input focus (the focus window is it or one of its
    /// descendants); absent when the focus is nowhere, on the root, or in a window that no client holds
    /// (a window manager's frame). The window manager may name a window active before the application
    /// has taken the focus it was offered; keys go where this says.
    [[nodiscard]] std::optional<std::uint32_t> focusedClient();
    /// The client that keys go to: the one holding the input focus, else the active window.
    [[nodiscard]] std::optional<std::uint32_t> keyboardWindow();
    /// Where the pointer is on the root window; absent when it is on another screen or the server
    /// does not answer.
    [[nodiscard]] std::optional<Point> pointer();
    /// The usable area of the first desktop (`_NET_WORKAREA`), else the root window.
    [[nodiscard]] std::optional<Rect> workArea();

    /// Asks the window manager to activate the window (unminimising and raising it); false when the
    /// request could not be sent.
    bool activate(std::uint32_t window);
    /// Asks the client to close the window (`_NET_CLOSE_WINDOW`); the application may ask the user.
    bool close(std::uint32_t window);
    /// Iconifies the window (ICCCM `WM_CHANGE_STATE`).
    bool minimize(std::uint32_t window);
    /// Moves the client area's origin and/or changes its size (`_NET_MOVERESIZE_WINDOW`).
    bool moveResize(std::uint32_t window, std::optional<Point> origin, std::optional<Size> size);
    /// Waits until the server has handled every request sent so far; false when the connection is gone.
    bool sync();

private:
    struct Connection;
    /// A viewable window of the root's, as the server stacks them.
    struct Stacked {
        std::uint32_t id = 0;
        Rect frame;
        bool overrideRedirect = false;
    };
    struct StackRequests;
    struct ClientRequests;
    /// The root's viewable windows, topmost first.
    [[nodiscard]] std::vector<Stacked> stack();
    /// Sends what `stack` reads of the root's children, bottom first, without waiting for the replies.
    [[nodiscard]] StackRequests askStack(std::vector<std::uint32_t> ids);
    [[nodiscard]] std::vector<Stacked> readStack(const StackRequests& requests);
    /// Sends what `clients` reads of the windows, without waiting for the replies.
    [[nodiscard]] ClientRequests askClients(std::vector<std::uint32_t> ids);
    [[nodiscard]] std::vector<ClientWindow> readClients(const ClientRequests& requests);
    /// `ClientWindow::pid` of any window.
    [[nodiscard]] std::optional<std::int32_t> processOf(std::uint32_t window);
    explicit X11Windows(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> m_connection;
};

} // namespace vantrel
