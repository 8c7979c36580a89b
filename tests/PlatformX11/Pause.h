// tests/PlatformX11/Pause.h: an application made slow for a while, as a busy one is.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

namespace vantrel::testsupport {

/// Stops the process for a while from a thread of its own, while the test goes on typing into it; the
/// process is continued however the test ends.
class Pause {
public:
    Pause(pid_t pid, std::chrono::milliseconds length)
        : m_pid(pid) {
        ::kill(m_pid, SIGSTOP);
        m_thread = std::thread([this, length] {
            std::this_thread::sleep_for(length);
            ::kill(m_pid, SIGCONT);
        });
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    ~Pause() {
        m_thread.join();
        ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid;
    std::thread m_thread;
};

} // namespace vantrel::testsupport
