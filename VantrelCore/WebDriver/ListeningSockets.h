// WebDriver/ListeningSockets.h: which processes listen on a loopback port, as the system's process table
// shows it.
#pragma once

#include <sys/types.h>

#include <optional>

namespace vantrel {

/// Whether the connections to 127.0.0.1:`port` go to a process of the process group `group`: true when
/// at least one listening socket could take them (bound to 127.0.0.1 or to every address, over IPv4 or
/// IPv6) and every such socket is held by a live member of the group; false when any is held elsewhere
/// or none listens; nothing when the system does not say (no /proc). Reads /proc/net/tcp, /proc/net/tcp6
/// and the descriptors of the group's members. Never fails. Thread: any.
[[nodiscard]] std::optional<bool> isPortHeldByGroup(int port, pid_t group);

} // namespace vantrel
