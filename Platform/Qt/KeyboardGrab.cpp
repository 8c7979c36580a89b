// Platform/Qt/KeyboardGrab.cpp: the grab window, the X keyboard grab and the key filter.
#include "Platform/Qt/KeyboardGrab.h"

#include "Platform/Qt/X11Window.h"
#include "VantrelCore/Support/MainQueue.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>
#include <X11/XKBlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantrel {

namespace {

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

std::uint8_t grabKeyboard(xcb_connection_t* connection, xcb_window_t window) {
    const auto cookie =
        xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const ReplyPtr<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection, cookie, nullptr),
                                                    &std::free);
    // No reply (a connection error) counts as a refusal like any status other than success.
    return reply ? reply->status : static_cast<std::uint8_t>(XCB_GRAB_STATUS_FROZEN);
}

} // namespace

KeyboardGrab::KeyboardGrab(MainQueue& mainQueue)
    : m_mainQueue(mainQueue) {}

KeyboardGrab::~KeyboardGrab() {
    release();
}

bool KeyboardGrab::take() {
    if (m_held) return true;
    const auto native = x11Connection();
    if (!native) return false;
    if (!m_window) {
        m_window =
            std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                                   Qt::Tool | Qt::WindowTransparentForInput);
        m_window->setObjectName(QStringLiteral("pickerKeyWindow"));
        m_window->setAttribute(Qt::WA_TranslucentBackground);
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        // Off the screen: mapped (which the grab needs) but never seen.
        m_window->setGeometry(-100, -100, 1, 1);
    }
    m_window->show();
    xcb_connection_t* connection = native->xcb;
    const auto window = static_cast<xcb_window_t>(m_window->winId());
    // The map request goes out before the grab on the same connection; an override-redirect window is
    // viewable as soon as the server has mapped it, so one retry after a round trip covers a slow map.
    std::uint8_t status = grabKeyboard(connection, window);
    if (status == XCB_GRAB_STATUS_NOT_VIEWABLE) {
        xcb_flush(connection);
        const ReplyPtr<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
        status = grabKeyboard(connection, window);
    }
    if (status != XCB_GRAB_STATUS_SUCCESS) {
        m_window->hide();
        return false;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_held = true;
    ++m_grabs;
    return true;
}

void KeyboardGrab::release() {
    if (!m_held) return;
    m_held = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (const auto native = x11Connection()) {
        xcb_ungrab_keyboard(native->xcb, XCB_CURRENT_TIME);
        xcb_flush(native->xcb);
    }
    if (m_window) m_window->hide();
}

bool KeyboardGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_held || !m_window || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Press and release events share one layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != static_cast<xcb_window_t>(m_window->winId())) return false;
    if (type == XCB_KEY_PRESS) {
        const auto native = x11Connection();
        const KeySym symbol = native ? XkbKeycodeToKeysym(native->display, key->detail, 0, 0) : NoSymbol;
        const auto keysym = static_cast<std::uint32_t>(symbol);
        // A key still queued when its grab ends belongs to that grab, never to a later one.
        m_mainQueue.async(m_guard.bind([keysym, grab = m_grabs](KeyboardGrab& self) {
            if (self.m_held && grab == self.m_grabs) Q_EMIT self.keyPressed(keysym);
        }));
    }
    return true;
}

} // namespace vantrel
