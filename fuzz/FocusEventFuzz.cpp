// fuzz/FocusEventFuzz.cpp: a message of the accessibility bus, as another process may send it, read as a
// focus event. The input is a message in the bus's wire format. A message the bus would not deliver (a
// header field of another type than its own, a name that is none) is not read; a focus event is read exactly
// when the message is one, with its sender, its element and whether the focus was gained as the message
// states them. What the message states is read here another way than the reader reads it: the type from the
// wire's own byte, the header fields as the variants the header holds, the arguments by the body's signature
// and GVariant's format strings.
#include "Platform/X11/FocusEvent.h"

#include "FuzzCheck.h"
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

namespace {

constexpr std::uint8_t kSignalType = 4; // the wire's second byte for a signal

// The D-Bus type of each header field that holds text; the bus disconnects a client whose message holds
// one of another type, so no such message reaches a reader.
struct TextField {
    GDBusMessageHeaderField field;
    const GVariantType* type;
    gboolean (*valid)(const gchar*);
};
const TextField kTextFields[] = {
    {G_DBUS_MESSAGE_HEADER_FIELD_PATH, G_VARIANT_TYPE_OBJECT_PATH, g_variant_is_object_path},
    {G_DBUS_MESSAGE_HEADER_FIELD_INTERFACE, G_VARIANT_TYPE_STRING, g_dbus_is_interface_name},
    {G_DBUS_MESSAGE_HEADER_FIELD_MEMBER, G_VARIANT_TYPE_STRING, g_dbus_is_member_name},
    {G_DBUS_MESSAGE_HEADER_FIELD_ERROR_NAME, G_VARIANT_TYPE_STRING, g_dbus_is_interface_name},
    {G_DBUS_MESSAGE_HEADER_FIELD_DESTINATION, G_VARIANT_TYPE_STRING, g_dbus_is_name},
    // The bus writes the sender itself: the sending connection's unique name.
    {G_DBUS_MESSAGE_HEADER_FIELD_SENDER, G_VARIANT_TYPE_STRING, g_dbus_is_unique_name},
    {G_DBUS_MESSAGE_HEADER_FIELD_SIGNATURE, G_VARIANT_TYPE_SIGNATURE, g_variant_is_signature},
};

// Whether a bus would deliver the message as it is: each header field of its own type, every name a
// valid one. A message that breaks this is refused by the bus before any reader could see it.
bool deliverable(GDBusMessage* message) {
    for (const TextField& text : kTextFields) {
        GVariant* value = g_dbus_message_get_header(message, text.field);
        if (value == nullptr) continue;
        if (!g_variant_is_of_type(value, text.type) || !text.valid(g_variant_get_string(value, nullptr)))
            return false;
    }
    for (const auto field :
         {G_DBUS_MESSAGE_HEADER_FIELD_REPLY_SERIAL, G_DBUS_MESSAGE_HEADER_FIELD_NUM_UNIX_FDS}) {
        GVariant* value = g_dbus_message_get_header(message, field);
        if (value != nullptr && !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return false;
    }
    return true;
}

// A header field that holds text, as the header holds it (of its own type, `deliverable` has seen to it).
std::optional<std::string> header(GDBusMessage* message, GDBusMessageHeaderField field) {
    GVariant* value = g_dbus_message_get_header(message, field);
    if (value == nullptr) return std::nullopt;
    return std::string(g_variant_get_string(value, nullptr));
}

// The focus event the message states, if it states one.
std::optional<FocusEvent> stated(std::uint8_t type, GDBusMessage* message) {
    const auto interface = header(message, G_DBUS_MESSAGE_HEADER_FIELD_INTERFACE);
    const auto member = header(message, G_DBUS_MESSAGE_HEADER_FIELD_MEMBER);
    const auto sender = header(message, G_DBUS_MESSAGE_HEADER_FIELD_SENDER);
    const auto path = header(message, G_DBUS_MESSAGE_HEADER_FIELD_PATH);
    const auto signature = header(message, G_DBUS_MESSAGE_HEADER_FIELD_SIGNATURE);
    GVariant* body = g_dbus_message_get_body(message);
    if (type != kSignalType || interface != "org.a11y.atspi.Event.Object" || member != "StateChanged" ||
        !sender || sender->empty() || !path || !signature || !signature->starts_with("si") || body == nullptr)
        return std::nullopt;
    const char* state = nullptr;
    gint32 detail = 0;
    g_variant_get_child(body, 0, "&s", &state);
    g_variant_get_child(body, 1, "i", &detail);
    if (std::string_view(state) != "focused") return std::nullopt;
    return FocusEvent{*sender, *sender + *path, detail != 0};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GError* error = nullptr;
    GDBusMessage* message =
        g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, &error);
    if (error != nullptr) g_error_free(error);
    if (message == nullptr) return 0;
    if (!deliverable(message)) {
        g_object_unref(message);
        return 0;
    }
    const std::optional<FocusEvent> expected = stated(data[1], message);
    const std::optional<FocusEvent> event = FocusEvent::of(message);
    if (expected && !event) fuzz::check(false, "a focus event not read", expected->name);
    if (!expected && event)
        fuzz::check(false, "a message that is no focus event read as one", "", event->name);
    if (expected && event) {
        fuzz::check(event->busName == expected->busName, "the event's bus name is its sender",
                    expected->busName, event->busName);
        fuzz::check(event->name == expected->name, "the event's name is its sender and path", expected->name,
                    event->name);
        fuzz::check(event->gained == expected->gained, "the event gained the focus as the message says",
                    expected->gained ? "gained" : "lost", event->gained ? "gained" : "lost");
    }
    g_object_unref(message);
    return 0;
}
