// Platform/X11/MalformedReferenceFilter.h: keeps the signals that name objects by references libdbus refuses
// away from libatspi, which reads them by itself.
#pragma once

typedef struct DBusConnection DBusConnection;
typedef struct DBusMessage DBusMessage;

namespace vantrel {

/// Whether the message is a signal that libatspi reads by itself on its connection (an accessibility
/// event, the cache's `AddAccessible` or `RemoveAccessible`) and that names an object by a reference
/// libatspi would hand to libdbus unchecked, which ends the program on a bus name it refuses: a struct of
/// a string and an object path, anywhere in the body, whose string is no bus name by `ObjectReference`'s
/// rule, unless its path is AT-SPI's null reference (for which libatspi asks nothing; a
/// `RemoveAccessible` asks all the same). Any application of the bus may send such a signal to every
/// listener. False for any other message.
[[nodiscard]] bool carriesMalformedReference(DBusMessage* message);

/// Drops those signals on the connection before any filter added after this one sees them: libatspi's,
/// when this is called on libatspi's connection (`atspi_get_a11y_bus`) before `atspi_init` adds its
/// own. Thread: the one that owns the connection's dispatch.
void filterMalformedReferences(DBusConnection* connection);

} // namespace vantrel
