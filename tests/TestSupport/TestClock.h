// tests/TestSupport/TestClock.h: a run clock on virtual time whose waits show in the driver's call log.
#pragma once

#include "VantrelCore/Runner/RunClock.h"

#include <chrono>
#include <mutex>
#include <stop_token>

namespace vantrel::testsupport {

class FakeDriver;

/// Virtual time for a runner (`WorkflowRunner::setClock`): `sleep` advances the time by the delay at
/// once instead of waiting, after throwing Cancelled when the token is stopped, and adds "sleep(N)"
/// (N in milliseconds, as asked) to the driver's calls, so that one ordered log shows driver calls and
/// waits. Time starts at the clock's epoch. Thread: any; `m_mutex` guards `m_elapsed`.
class TestClock : public RunClock {
public:
    /// Without a driver the waits are not logged.
    explicit TestClock(FakeDriver* log = nullptr)
        : m_log(log) {}

    [[nodiscard]] TimePoint now() const override;
    void sleep(std::chrono::milliseconds delay, const std::stop_token& stop) override;

    /// Moves time on without a wait, as a slow operation would.
    void advance(std::chrono::milliseconds delay);
    /// Virtual time passed so far.
    [[nodiscard]] std::chrono::milliseconds elapsed() const;

private:
    FakeDriver* m_log;
    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_elapsed{0}; // guarded by m_mutex
};

} // namespace vantrel::testsupport
