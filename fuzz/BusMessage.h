// fuzz/BusMessage.h: a message of the bus's wire format, as the fuzzer gives it, read twice: by libdbus,
// which the code under test reads from, and by GDBus, which states what the message holds independently.
// The two refuse different malformed messages; a target compares only what both read.
#pragma once

#include <dbus/dbus.h>
#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vantrel::fuzz {

struct LibdbusRelease {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
struct GObjectRelease {
    void operator()(GDBusMessage* message) const { g_object_unref(message); }
};
using LibdbusMessage = std::unique_ptr<DBusMessage, LibdbusRelease>;
using GDBusMessageHeld = std::unique_ptr<GDBusMessage, GObjectRelease>;

/// Larger inputs only slow the fuzzer down: no message the accessibility bus carries comes near it.
constexpr std::size_t kLargestMessage = std::size_t{1} << 16;

/// The message as libdbus reads it; none for input it refuses or too large to be worth reading.
[[nodiscard]] inline LibdbusMessage readByLibdbus(const std::uint8_t* data, std::size_t size) {
    if (size > kLargestMessage) return nullptr;
    return LibdbusMessage(
        dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr));
}

/// The same bytes as GDBus reads them; none for input it refuses.
[[nodiscard]] inline GDBusMessageHeld readByGDBus(const std::uint8_t* data, std::size_t size) {
    return GDBusMessageHeld(
        g_dbus_message_new_from_blob(const_cast<guchar*>(data), size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr));
}

} // namespace vantrel::fuzz
