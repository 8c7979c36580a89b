// Platform/Qt/X11Window.cpp: window properties through Qt's X connection.
#include "Platform/Qt/X11Window.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QWidget>
#include <X11/Xlib.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace vantrel {

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name, std::size_t length) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(length), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

std::optional<X11Connection> x11Connection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr) return std::nullopt;
    return X11Connection{x11->connection(), x11->display()};
}

namespace {

// Notes when Qt has the notification of one property change on one window in hand: Qt goes on to take
// its time once the filter returns.
class PropertyNotifySeen final : public QAbstractNativeEventFilter {
public:
    PropertyNotifySeen(xcb_window_t window, xcb_atom_t atom)
        : m_window(window)
        , m_atom(atom) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window == m_window && notify->atom == m_atom) seen = true;
        return false;
    }
    bool seen = false;

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom;
};

} // namespace

void catchUpServerTime(QWindow& window) {
    const auto x11 = x11Connection();
    if (!x11) return;
    window.create();
    const auto id = static_cast<xcb_window_t>(window.winId());
    constexpr char kName[] = "_VANTREL_TIME";
    const xcb_atom_t atom = atomNamed(x11->xcb, kName, sizeof kName - 1);
    if (atom == XCB_ATOM_NONE) return;
    PropertyNotifySeen filter(id, atom);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    xcb_change_property(x11->xcb, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x11->xcb);
    const QDeadlineTimer deadline(1000);
    while (!filter.seen && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!filter.seen) QThread::msleep(1);
    }
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
}

bool blendsTranslucentWindows() {
    const auto x11 = x11Connection();
    if (!x11) return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x11->display));
    const xcb_atom_t selection = atomNamed(x11->xcb, name.c_str(), name.size());
    if (selection == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(x11->xcb, xcb_get_selection_owner(x11->xcb, selection), nullptr),
        &std::free);
    return reply && reply->owner != XCB_NONE;
}

void showOnAllDesktops(QWidget& window) {
    const auto x11 = x11Connection();
    if (!x11) return;
    xcb_connection_t* connection = x11->xcb;
    static constexpr char kDesktop[] = "_NET_WM_DESKTOP";
    const xcb_atom_t desktop = atomNamed(connection, kDesktop, sizeof kDesktop - 1);
    if (desktop == XCB_ATOM_NONE) return;
    // 0xFFFFFFFF is the window manager's "all desktops".
    const std::uint32_t all = 0xFFFFFFFFu;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), desktop,
                        XCB_ATOM_CARDINAL, 32, 1, &all);
    xcb_flush(connection);
}

void askToMoveWindow(const QWidget& window, QPoint clientTopLeft) {
    const auto x11 = x11Connection();
    if (!x11) return;
    xcb_connection_t* connection = x11->xcb;
    static constexpr char kMoveResize[] = "_NET_MOVERESIZE_WINDOW";
    const xcb_atom_t moveResize = atomNamed(connection, kMoveResize, sizeof kMoveResize - 1);
    if (moveResize == XCB_ATOM_NONE) return;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window.winId());
    request.type = moveResize;
    // Static gravity: the position is the client area's own. x and y are given (bits 8 and 9), by the
    // application (source 1, bits 12 and 13).
    request.data.data32[0] = XCB_GRAVITY_STATIC | (1u << 8) | (1u << 9) | (1u << 12);
    request.data.data32[1] = static_cast<std::uint32_t>(clientTopLeft.x());
    request.data.data32[2] = static_cast<std::uint32_t>(clientTopLeft.y());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

namespace {

using XCBOwned = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

bool supportedByWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint) {
    static constexpr char kSupported[] = "_NET_SUPPORTED";
    const xcb_atom_t supported = atomNamed(connection, kSupported, sizeof kSupported - 1);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                    static_cast<int>(sides[3]));
}

} // namespace

std::optional<QMargins> expectedFrameMargins(QWidget& window) {
    const auto x11 = x11Connection();
    if (!x11) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // The window exists on the server before the connection of our own below speaks of it.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> sync(
        xcb_get_input_focus_reply(x11->xcb, xcb_get_input_focus(x11->xcb), nullptr), &std::free);
    // The answer is waited for on a connection of our own, so that Qt's events stay where they are.
    XCBOwned connection(xcb_connect(DisplayString(x11->display), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) return std::nullopt;
    static constexpr char kRequest[] = "_NET_REQUEST_FRAME_EXTENTS";
    static constexpr char kExtents[] = "_NET_FRAME_EXTENTS";
    const xcb_atom_t request = atomNamed(connection.get(), kRequest, sizeof kRequest - 1);
    const xcb_atom_t extents = atomNamed(connection.get(), kExtents, sizeof kExtents - 1);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !supportedByWindowManager(connection.get(), root, request))
        return std::nullopt;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.get(), id, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection.get(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection.get());
    const QDeadlineTimer deadline(1000);
    pollfd readable{xcb_get_file_descriptor(connection.get()), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            const bool answered = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                                  reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == extents;
            std::free(event);
            if (answered) return frameExtents(connection.get(), id, extents);
        }
        if (xcb_connection_has_error(connection.get()) != 0 || deadline.hasExpired()) return std::nullopt;
        (void)::poll(&readable, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace vantrel
