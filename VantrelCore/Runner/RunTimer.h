// Runner/RunTimer.h: the one timer thread of a run, which stops each step budget at its deadline.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vantrel {

/// Serves every execution-budget deadline of a run from one thread: at a deadline it requests a stop
/// on the budget's stop source and forgets it. Registering a deadline later than the one the thread
/// already waits for costs a lock and a push, without waking the thread.
/// Thread: `add` and `remove` from any thread; `m_mutex` guards the entries.
class RunTimer {
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;

    RunTimer();
    ~RunTimer();
    RunTimer(const RunTimer&) = delete;
    RunTimer& operator=(const RunTimer&) = delete;

    /// The deadline `milliseconds` from now, saturated so that a huge budget never overflows the clock.
    [[nodiscard]] static Clock::time_point deadlineAfter(std::int64_t milliseconds);

    /// Requests a stop on `source` at the deadline, unless removed before.
    [[nodiscard]] Id add(Clock::time_point deadline, std::stop_source source);
    /// Forgets the deadline. True when it had not fired yet; false when it has fired or is firing.
    bool remove(Id id);

private:
    struct Entry {
        Id id;
        Clock::time_point deadline;
        std::stop_source source;
    };
    void serve(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::vector<Entry> m_entries;                                // guarded by m_mutex
    Id m_nextId = 1;                                             // guarded by m_mutex
    Clock::time_point m_waitingUntil = Clock::time_point::max(); // guarded by m_mutex
    bool m_changed = false;                                      // guarded by m_mutex
    std::jthread m_thread;                                       // last: starts after the fields exist
};

} // namespace vantrel
