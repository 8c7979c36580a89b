// tests/PlatformX11/BusApplication.cpp: an application of a test's own on the accessibility bus.
#include "BusApplication.h"

#include <utility>

namespace vantrel::testsupport {
namespace {

std::string accessibilityBusAddress() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (session == nullptr) {
        dbus_error_free(&error);
        return {};
    }
    std::string address;
    DBusMessage* call =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(session, call, 5000, &error)) {
        const char* text = nullptr;
        if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) address = text;
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    dbus_message_unref(call);
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return address;
}

} // namespace

BusApplication::BusApplication(std::function<void(DBusMessage* call)> answer)
    : m_answer(std::move(answer)) {
    DBusError error;
    dbus_error_init(&error);
    const std::string address = accessibilityBusAddress();
    if (address.empty()) return;
    m_connection = dbus_connection_open_private(address.c_str(), &error);
    if (m_connection == nullptr || !dbus_bus_register(m_connection, &error)) {
        dbus_error_free(&error);
        return;
    }
    m_busName = dbus_bus_get_unique_name(m_connection);
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

BusApplication::~BusApplication() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    if (m_connection != nullptr) {
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
    }
}

void BusApplication::serve(const std::stop_token& stop) {
    while (!stop.stop_requested() && dbus_connection_read_write(m_connection, 20)) {
        while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
            if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) m_answer(message);
            dbus_message_unref(message);
        }
    }
}

} // namespace vantrel::testsupport
