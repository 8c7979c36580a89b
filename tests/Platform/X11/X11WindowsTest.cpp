// tests/Platform/X11/X11WindowsTest.cpp: which process a window may be acted on through: only a local
// process of our own user.
#include "Platform/X11/X11Windows.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

namespace vantrel {
namespace {

std::string thisHost() {
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host);
    return host;
}

// A child that runs as another user until it is ended; absent when this test cannot switch users.
class OtherUsersProcess {
public:
    OtherUsersProcess() {
        int ready[2];
        if (getuid() != 0 || pipe(ready) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // "nobody"; the parent goes on once the switch is done.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
            (void)!write(ready[1], "x", 1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char byte = 0;
        if (read(ready[0], &byte, 1) != 1) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        close(ready[0]);
    }
    ~OtherUsersProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    [[nodiscard]] std::optional<std::int32_t> pid() const {
        if (m_pid <= 0) return std::nullopt;
        return m_pid;
    }

private:
    pid_t m_pid = -1;
};

TEST(LocalProcessTest, OnlyOurOwnUsersProcessesOnThisHost) {
    const std::int32_t own = getpid();
    struct Case {
        std::string name;
        std::optional<std::int32_t> candidate;
        std::optional<std::string> machine;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {"OursOnThisHost", own, thisHost(), own},
        // A remote client's window names a process of its own machine: the same number here is
        // someone else.
        {"OtherHost", own, "far-away.example", std::nullopt},
        {"NoClientMachine", own, std::nullopt, std::nullopt},
        {"EmptyClientMachine", own, "", std::nullopt},
        {"NoProcess", std::nullopt, thisHost(), std::nullopt},
        {"ProcessZero", 0, thisHost(), std::nullopt},
        {"EndedProcess", INT_MAX - 1, thisHost(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localProcess(c.candidate, c.machine), c.expected);
    }
}

TEST(LocalProcessTest, NeverAnotherUsersProcess) {
    const OtherUsersProcess other;
    if (!other.pid()) GTEST_SKIP() << "switching users needs root";
    EXPECT_EQ(localProcess(other.pid(), thisHost()), std::nullopt);
}

} // namespace
} // namespace vantrel
