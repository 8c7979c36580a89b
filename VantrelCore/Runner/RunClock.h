// Runner/RunClock.h: the time that step handlers read and wait on, replaceable for tests.
#pragma once

#include <chrono>
#include <stop_token>

namespace vantrel {

/// Where the waits and time readings of step handlers go (`WorkflowRunner::sleep`, `now`): the steady
/// clock and a stoppable sleep by default. A test gives the runner a clock of its own so that waits
/// take no real time and show in order among the driver calls. Execution budgets and the runner's
/// timer thread always use real time.
/// Thread: the runner calls it on the run worker only; the default clock may be used from any thread.
class RunClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    RunClock() = default;
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;
    virtual ~RunClock() = default;

    /// The current time.
    [[nodiscard]] virtual TimePoint now() const;
    /// Waits the delay or until the token is stopped; throws `Cancelled` when stopped (a zero or
    /// negative delay only checks the token).
    virtual void sleep(std::chrono::milliseconds delay, const std::stop_token& stop);

    /// The real clock that every runner uses unless given another. Stateless; lives for the program.
    [[nodiscard]] static RunClock& system();
};

} // namespace vantrel
