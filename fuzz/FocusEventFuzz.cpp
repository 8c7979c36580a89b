// fuzz/FocusEventFuzz.cpp: a message of the accessibility bus, as another process may send it, read as a
// focus event. The input is a message in the bus's wire format. A message the bus would not deliver is
// not read; a focus event is read exactly when the message is one, with its sender, its element and
// whether the focus was gained as the message states them. What the message states is read here another
// way than the reader reads it: the type from the wire's own byte, the header fields as the variants the
// header holds, the arguments by the body's signature and GVariant's format strings.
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

// A header field that is a string, an object path or a signature, as the header holds it.
std::optional<std::string> header(GDBusMessage* message, GDBusMessageHeaderField field) {
    GVariant* value = g_dbus_message_get_header(message, field);
    if (value == nullptr || !(g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                              g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH) ||
                              g_variant_is_of_type(value, G_VARIANT_TYPE_SIGNATURE)))
        return std::nullopt;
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
