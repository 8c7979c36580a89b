// fuzz/MalformedReferenceFilterFuzz.cpp: a signal of the accessibility bus, as another application may send
// it to every listener, judged by the filter that keeps from libatspi the signals it would read an object
// from by a bus name libdbus refuses. The input is a message in the bus's wire format, read by libdbus. A
// signal let through names no object libatspi reads by a name libdbus refuses, and one dropped names one
// that the bus's rules refuse: what the message states is read another way, by GDBus from the same bytes,
// every struct of a string and an object path anywhere in its body.
#include "Platform/X11/MalformedReferenceFilter.h"

#include "BusMessage.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace vantrel;

namespace {

struct Stated {
    // A reference libatspi would hand on whose name libdbus refuses.
    bool refusedByLibdbus = false;
    // A reference libatspi would hand on whose name the bus's rules refuse.
    bool refusedByTheBus = false;
    std::string first;
};

void walk(GVariant* value, bool evenForNone, Stated& stated) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("(so)"))) {
        const char* busName = nullptr;
        const char* path = nullptr;
        g_variant_get(value, "(&s&o)", &busName, &path);
        if (!evenForNone && std::strcmp(path, "/org/a11y/atspi/null") == 0) return;
        const bool libdbus = dbus_validate_bus_name(busName, nullptr) != FALSE;
        const bool bus = libdbus && g_dbus_is_name(busName);
        if (!libdbus && !stated.refusedByLibdbus) stated.first = busName;
        stated.refusedByLibdbus = stated.refusedByLibdbus || !libdbus;
        stated.refusedByTheBus = stated.refusedByTheBus || !bus;
        return;
    }
    if (!g_variant_is_container(value)) return;
    for (gsize i = 0; i < g_variant_n_children(value); ++i) {
        GVariant* child = g_variant_get_child_value(value, i);
        walk(child, evenForNone, stated);
        g_variant_unref(child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::LibdbusMessage byLibdbus = fuzz::readByLibdbus(data, size);
    if (!byLibdbus) return 0;
    DBusMessage* message = byLibdbus.get();
    const bool dropped = carriesMalformedReference(message);

    const fuzz::GDBusMessageHeld byGDBus = fuzz::readByGDBus(data, size);
    if (!byGDBus) return 0;
    GDBusMessage* independent = byGDBus.get();
    const std::string_view interface =
        g_dbus_message_get_interface(independent) != nullptr ? g_dbus_message_get_interface(independent) : "";
    const std::string_view member =
        g_dbus_message_get_member(independent) != nullptr ? g_dbus_message_get_member(independent) : "";
    const bool signal = g_dbus_message_get_message_type(independent) == G_DBUS_MESSAGE_TYPE_SIGNAL;
    const bool cache = interface == "org.a11y.atspi.Cache";
    const bool removal = cache && member == "RemoveAccessible";
    const bool read = signal && (interface.starts_with("org.a11y.atspi.Event.") || removal ||
                                 (cache && member == "AddAccessible"));
    Stated stated;
    if (read && g_dbus_message_get_body(independent) != nullptr)
        walk(g_dbus_message_get_body(independent), removal, stated);
    fuzz::check(dropped || !stated.refusedByLibdbus,
                "a signal naming an object libdbus refuses let through to libatspi", "dropped", stated.first);
    fuzz::check(!dropped || stated.refusedByTheBus, "a signal naming only well-formed objects dropped",
                "let through", "dropped");
    return 0;
}
