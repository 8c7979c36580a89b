// Platform/X11/GDBusSupport.cpp: the session bus and the accessibility bus's address over GDBus.
#include "Platform/X11/GDBusSupport.h"

namespace vantrel {

Variant callMethod(GDBusConnection* connection, const char* destination, const char* path,
                   const char* interface, const char* method, GVariant* arguments,
                   const GVariantType* replyType, int timeoutMs, GCancellable* cancellable) {
    GError* raw = nullptr;
    Variant reply(g_dbus_connection_call_sync(connection, destination, path, interface, method, arguments,
                                              replyType, G_DBUS_CALL_FLAGS_NONE, timeoutMs, cancellable,
                                              &raw));
    const OwnedError error(raw);
    return error ? nullptr : std::move(reply);
}

BusConnection sessionBus() {
    GError* raw = nullptr;
    BusConnection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    const OwnedError error(raw);
    return error ? nullptr : std::move(bus);
}

std::optional<std::string> accessibilityBusAddress(GDBusConnection* session, int timeoutMs) {
    if (const char* given = g_getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0')
        return std::string(given);
    if (session == nullptr) return std::nullopt;
    const Variant reply = callMethod(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                     nullptr, G_VARIANT_TYPE("(s)"), timeoutMs);
    if (!reply) return std::nullopt;
    const gchar* address = nullptr;
    g_variant_get(reply.get(), "(&s)", &address);
    if (address == nullptr || *address == '\0') return std::nullopt;
    return std::string(address);
}

BusConnection connectToBus(const std::string& address) {
    GError* raw = nullptr;
    BusConnection connection(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    const OwnedError error(raw);
    return error ? nullptr : std::move(connection);
}

} // namespace vantrel
