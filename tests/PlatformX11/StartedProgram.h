// tests/PlatformX11/StartedProgram.h: a program of the desktop (Mousepad, SpeedCrunch...) started for one
// test and ended with it, and whether a process is stopped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vantrel::testsupport {

/// Where a started program keeps its settings: the session's, or memory only, so that it starts as
/// installed whatever an earlier run left (its basic mode, no window of last time).
enum class Settings { session, inMemory };

/// A program started with the arguments (the first is its path, or its name on the PATH), in the folder
/// when one is given, in a process group of its own; the whole group is killed (SIGKILL) and the program
/// reaped when this object goes, so that no process it started is left behind by a failing test. `pid()`
/// is -1 when it did not start.
class StartedProgram {
public:
    explicit StartedProgram(std::vector<std::string> argv, const std::string& folder = {},
                            Settings settings = Settings::session);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    [[nodiscard]] pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

/// Whether the process is stopped by a signal (SIGSTOP).
[[nodiscard]] bool isStopped(pid_t pid);

} // namespace vantrel::testsupport
