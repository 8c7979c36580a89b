// fuzz/FocusEventFuzz.cpp: a message of the accessibility bus, as another process may send it, read as a
// focus event. The input is a message in the bus's wire format. A message the bus would not deliver is
// not read; one that is a focus event names its element by its sender and object path.
#include "Platform/X11/FocusEvent.h"

#include "FuzzCheck.h"
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GError* error = nullptr;
    GDBusMessage* message =
        g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, &error);
    if (error != nullptr) g_error_free(error);
    if (message == nullptr) return 0;
    if (const auto event = FocusEvent::of(message)) {
        const char* sender = g_dbus_message_get_sender(message);
        const char* path = g_dbus_message_get_path(message);
        fuzz::check(sender != nullptr && path != nullptr, "an event without a sender or a path");
        fuzz::check(event->busName == sender, "the event's bus name is not its sender");
        fuzz::check(event->name == std::string(sender) + path, "the event's name is not its sender and path");
        fuzz::check(g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_SIGNAL,
                    "a message that is no signal read as an event");
    }
    g_object_unref(message);
    return 0;
}
