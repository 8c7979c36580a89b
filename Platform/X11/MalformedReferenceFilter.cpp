// Platform/X11/MalformedReferenceFilter.cpp: the signals libatspi reads by itself, checked for references
// libdbus refuses before libatspi sees them.
#include "Platform/X11/MalformedReferenceFilter.h"

#include "Platform/X11/ObjectReference.h"

#include <dbus/dbus.h>

#include <cstring>
#include <string_view>

namespace vantrel {

namespace {

constexpr std::string_view kNoObjectPath = "/org/a11y/atspi/null";
constexpr std::string_view kEventInterfacePrefix = "org.a11y.atspi.Event.";
constexpr const char* kCacheSignalInterface = "org.a11y.atspi.Cache";

// Whether a reference in the values at the iterator (and in those they hold) has a name libdbus may
// refuse where libatspi would hand it on. The body's nesting is bounded by the bus's own rules.
[[nodiscard]] bool holdsMalformed(DBusMessageIter& iter, bool evenForNone) {
    for (; dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INVALID; dbus_message_iter_next(&iter)) {
        const int type = dbus_message_iter_get_arg_type(&iter);
        if (type != DBUS_TYPE_STRUCT && type != DBUS_TYPE_ARRAY && type != DBUS_TYPE_VARIANT &&
            type != DBUS_TYPE_DICT_ENTRY)
            continue;
        if (const auto fields = ObjectReference::fieldsAt(iter)) {
            // Any well-formed path stands in for the null one: only the name is in question then.
            const bool none = fields->path == kNoObjectPath;
            if ((!none || evenForNone) && !ObjectReference::of(fields->busName, none ? "/" : fields->path))
                return true;
            continue;
        }
        DBusMessageIter inner;
        dbus_message_iter_recurse(&iter, &inner);
        if (holdsMalformed(inner, evenForNone)) return true;
    }
    return false;
}

DBusHandlerResult dropMalformed(DBusConnection* /*connection*/, DBusMessage* message, void* /*data*/) {
    return carriesMalformedReference(message) ? DBUS_HANDLER_RESULT_HANDLED
                                              : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

} // namespace

bool carriesMalformedReference(DBusMessage* message) {
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
    const char* interface = dbus_message_get_interface(message);
    if (interface == nullptr) return false;
    const bool event = std::string_view(interface).starts_with(kEventInterfacePrefix);
    const bool removal = dbus_message_is_signal(message, kCacheSignalInterface, "RemoveAccessible");
    if (!event && !removal && !dbus_message_is_signal(message, kCacheSignalInterface, "AddAccessible"))
        return false;
    DBusMessageIter iter;
    if (!dbus_message_iter_init(message, &iter)) return false;
    // libatspi looks up a removed object's application by the name before it looks at the path.
    return holdsMalformed(iter, removal);
}

void filterMalformedReferences(DBusConnection* connection) {
    dbus_connection_add_filter(connection, dropMalformed, nullptr, nullptr);
}

} // namespace vantrel
