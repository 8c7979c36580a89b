// Platform/X11/ProcessControl.h: the workspace's process operations: choosing a process to signal, and
// starting applications detached from the program.
#pragma once

#include "VantrelCore/Support/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// A process chosen as a quit target, held by a pidfd taken when it was chosen, so that a signal
/// never reaches another process that got the same number after the target ended. Thread: the owner's.
class ProcessHandle {
public:
    /// A handle on a process of this user; nothing for process 1 and below, for the program itself,
    /// for another user's process and for one that has ended.
    [[nodiscard]] static std::optional<ProcessHandle> open(std::int32_t pid);

    [[nodiscard]] std::int32_t pid() const { return m_pid; }
    /// Sends the signal to the process held; false when it has ended (or the signal was refused).
    bool signal(int signalNumber) const;

private:
    ProcessHandle(std::int32_t pid, FileDescriptor descriptor)
        : m_pid(pid)
        , m_descriptor(std::move(descriptor)) {}

    std::int32_t m_pid;
    FileDescriptor m_descriptor;
};

/// Whether a window's client machine (`WM_CLIENT_MACHINE`) is this host.
[[nodiscard]] bool isThisHost(std::string_view machine);

/// Starts the program (argv[0] a path, or a name found on the search path) with the arguments as they
/// are, never through a shell: in a session of its own, its standard streams on /dev/null, reaped by a
/// waiting thread when it ends so that it never stays behind as a zombie. Nothing when it could not
/// be started.
[[nodiscard]] std::optional<std::int32_t> launchDetached(const std::vector<std::string>& argv);

/// Starts the application at the location: a desktop entry (".desktop") by its Exec line with the
/// arguments appended, or an executable with the arguments; detached and reaped as `launchDetached`.
/// Nothing when the entry cannot be read or its Exec line is not valid, or the program cannot start.
[[nodiscard]] std::optional<std::int32_t> launchApplication(const std::string& location,
                                                            const std::vector<std::string>& arguments);

} // namespace vantrel
