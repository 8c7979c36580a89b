// Platform/X11/GDBusSupport.h: owning handles for GDBus objects, and the session's accessibility bus.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using BusConnection = std::unique_ptr<GDBusConnection, GObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using OwnedError = std::unique_ptr<GError, ErrorFree>;

/// The session bus; null when there is none.
[[nodiscard]] BusConnection sessionBus();
/// The address of the session's accessibility bus, found as AT-SPI's own library finds it: the
/// environment's `AT_SPI_BUS_ADDRESS`, else the session bus's accessibility service (which starts the
/// bus); nothing when neither gives one within the bound.
[[nodiscard]] std::optional<std::string> accessibilityBusAddress(GDBusConnection* session, int timeoutMs);
/// A new connection of its own to the message bus at the address; null when it cannot be made.
[[nodiscard]] BusConnection connectToBus(const std::string& address);

} // namespace vantrel
