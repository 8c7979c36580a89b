// Platform/X11/FocusEvent.cpp: the focus events among the bus's messages.
#include "Platform/X11/FocusEvent.h"

#include "Platform/X11/GDBusSupport.h"

namespace vantrel {

std::optional<FocusEvent> FocusEvent::of(GDBusMessage* message) {
    if (message == nullptr || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL ||
        g_strcmp0(g_dbus_message_get_interface(message), "org.a11y.atspi.Event.Object") != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "StateChanged") != 0)
        return std::nullopt;
    GVariant* body = g_dbus_message_get_body(message);
    const char* sender = g_dbus_message_get_sender(message);
    const char* path = g_dbus_message_get_path(message);
    if (body == nullptr || sender == nullptr || *sender == '\0' || path == nullptr ||
        !g_variant_is_of_type(body, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(body) < 2)
        return std::nullopt;
    const Variant state(g_variant_get_child_value(body, 0));
    const Variant detail(g_variant_get_child_value(body, 1));
    if (!g_variant_is_of_type(state.get(), G_VARIANT_TYPE_STRING) ||
        g_strcmp0(g_variant_get_string(state.get(), nullptr), "focused") != 0 ||
        !g_variant_is_of_type(detail.get(), G_VARIANT_TYPE_INT32))
        return std::nullopt;
    return FocusEvent{sender, std::string(sender) + path, g_variant_get_int32(detail.get()) != 0};
}

} // namespace vantrel
