// Platform/X11/GDBusSupport.h: owning handles for GDBus values, and the session's accessibility bus.
#pragma once

#include "Platform/X11/GObjectPtr.h"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using BusConnection = GObjectPtr<GDBusConnection>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;

/// The method's reply, asked and waited for within the timeout; null when the call failed, timed out
/// or was cancelled.
[[nodiscard]] Variant callMethod(GDBusConnection* connection, const char* destination, const char* path,
                                 const char* interface, const char* method, GVariant* arguments,
                                 const GVariantType* replyType, int timeoutMs,
                                 GCancellable* cancellable = nullptr);
/// The session bus; null when there is none.
[[nodiscard]] BusConnection sessionBus();
/// The address of the session's accessibility bus, found as AT-SPI's own library finds it: the
/// environment's `AT_SPI_BUS_ADDRESS`, else the session bus's accessibility service (which starts the
/// bus); nothing when neither gives one within the bound.
[[nodiscard]] std::optional<std::string> accessibilityBusAddress(GDBusConnection* session, int timeoutMs);
/// A new connection of its own to the message bus at the address; null when it cannot be made.
[[nodiscard]] BusConnection connectToBus(const std::string& address);

} // namespace vantrel
