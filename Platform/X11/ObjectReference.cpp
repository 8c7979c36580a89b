// Platform/X11/ObjectReference.cpp: references to accessible objects read from other processes' messages.
#include "Platform/X11/ObjectReference.h"

#include <dbus/dbus.h>
#include <gio/gio.h>

#include <cstring>

namespace vantrel {

namespace {

// What a toolkit answers for "no object" (no parent, nothing at a point).
constexpr std::string_view kNullPath = "/org/a11y/atspi/null";

} // namespace

std::optional<ObjectReference> ObjectReference::of(std::string_view busName, std::string_view path) {
    // libdbus reads C strings: a NUL inside would have it check, and later use, only what comes before.
    if (busName.find('\0') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    ObjectReference reference{std::string(busName), std::string(path)};
    // libdbus takes some names the bus's rules refuse (a unique name of one element, ":1"); no
    // application can own one, and GIO's stricter check leaves them out.
    if (reference.path == kNullPath || !dbus_validate_bus_name(reference.busName.c_str(), nullptr) ||
        !g_dbus_is_name(reference.busName.c_str()) || !dbus_validate_path(reference.path.c_str(), nullptr))
        return std::nullopt;
    return reference;
}

std::optional<ObjectReference::Fields> ObjectReference::fieldsAt(DBusMessageIter& iter) {
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) return std::nullopt;
    char* signature = dbus_message_iter_get_signature(&iter);
    const bool isReference = signature != nullptr && std::strcmp(signature, "(so)") == 0;
    dbus_free(signature);
    if (!isReference) return std::nullopt;
    DBusMessageIter fields;
    dbus_message_iter_recurse(&iter, &fields);
    Fields read;
    dbus_message_iter_get_basic(&fields, &read.busName);
    dbus_message_iter_next(&fields);
    dbus_message_iter_get_basic(&fields, &read.path);
    return read;
}

std::optional<ObjectReference> ObjectReference::read(DBusMessageIter& iter) {
    std::optional<ObjectReference> reference;
    if (const auto fields = fieldsAt(iter)) reference = of(fields->busName, fields->path);
    dbus_message_iter_next(&iter);
    return reference;
}

} // namespace vantrel
