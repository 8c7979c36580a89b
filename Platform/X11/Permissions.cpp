// Platform/X11/Permissions.cpp: the display's extensions over XCB, the accessibility bus over GDBus.
#include "Platform/X11/Permissions.h"

#include "Platform/X11/GDBusSupport.h"
#include "Platform/X11/ProcessControl.h"
#include "Platform/X11/XCBConnection.h"

#include <gio/gio.h>
#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <memory>
#include <vector>

namespace vantrel {

namespace {

// A session that does not answer within this long counts as not answering.
constexpr int kBusTimeoutMilliseconds = 1000;
constexpr const char* kBusName = "org.a11y.Bus";
constexpr const char* kBusPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";
constexpr const char* kEnabledProperty = "IsEnabled";

struct DisplayOffers {
    bool display = false;
    bool recordAndTest = false;
};

[[nodiscard]] DisplayOffers displayOffers(const std::optional<std::string>& display) {
    const char* name = display ? display->c_str() : g_getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return {};
    XCBConnection connection(xcb_connect(name, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) return {};
    const auto present = [&](xcb_extension_t* extension) {
        const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection.get(), extension);
        return reply != nullptr && reply->present != 0;
    };
    return {true, present(&xcb_record_id) && present(&xcb_test_id)};
}

[[nodiscard]] Variant call(GDBusConnection* bus, const char* interface, const char* method,
                           GVariant* arguments, const GVariantType* replyType) {
    return callMethod(bus, kBusName, kBusPath, interface, method, arguments, replyType,
                      kBusTimeoutMilliseconds);
}

// The accessibility bus answers: its address is given and a connection to it can be made.
[[nodiscard]] bool accessibilityBusAnswers(GDBusConnection* bus) {
    const auto address = accessibilityBusAddress(bus, kBusTimeoutMilliseconds);
    if (!address) return false;
    const BusConnection accessibility = connectToBus(*address);
    if (!accessibility) return false;
    g_dbus_connection_close_sync(accessibility.get(), nullptr, nullptr);
    return true;
}

[[nodiscard]] bool accessibilityEnabled(GDBusConnection* bus) {
    const Variant reply =
        call(bus, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", kStatusInterface, kEnabledProperty), G_VARIANT_TYPE("(v)"));
    if (!reply) return false;
    Variant value;
    {
        GVariant* inner = nullptr;
        g_variant_get(reply.get(), "(v)", &inner);
        value.reset(inner);
    }
    return value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) &&
           g_variant_get_boolean(value.get()) != FALSE;
}

} // namespace

Permissions::Permissions(std::optional<std::string> display)
    : m_display(std::move(display)) {}

bool Permissions::isGranted(Permission permission) {
    const DisplayOffers offers = displayOffers(m_display);
    if (!offers.display) return false;
    switch (permission) {
    case Permission::accessibility: {
        const BusConnection bus = sessionBus();
        return bus && accessibilityBusAnswers(bus.get()) && accessibilityEnabled(bus.get());
    }
    case Permission::inputMonitoring:
        return offers.recordAndTest;
    case Permission::screenRecording:
        return true;
    }
    return false;
}

void Permissions::request(Permission permission) {
    if (permission != Permission::accessibility) return;
    const BusConnection bus = sessionBus();
    if (!bus) return;
    // The answer is not used: the caller reads the state again.
    [[maybe_unused]] const Variant reply = call(
        bus.get(), "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", kStatusInterface, kEnabledProperty, g_variant_new_boolean(TRUE)), nullptr);
}

void Permissions::openSettings(Permission permission) {
    const char* panel = permission == Permission::accessibility ? "universal-access" : "privacy";
    // Nothing when the control centre is not installed.
    [[maybe_unused]] const auto started = launchDetached({"gnome-control-center", panel});
}

} // namespace vantrel
