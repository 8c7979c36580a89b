// tests/TestSupport/ProcessEnd.h: waiting for a child process that a test expects to end.
#pragma once

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel::testsupport {

/// Waits (on the process's own exit notification, bounded at ten seconds) until the process is gone
/// or a zombie; false when it is still running then.
inline bool endsSoon(pid_t pid) {
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0) return errno == ESRCH;
    pollfd entry{static_cast<int>(fd), POLLIN, 0};
    const bool ended = ::poll(&entry, 1, 10'000) == 1;
    ::close(static_cast<int>(fd));
    return ended;
}

} // namespace vantrel::testsupport
