// Platform/Clock.h: the monotonic time and the cancellable waits of the platform code.
#pragma once

#include <chrono>
#include <stop_token>

namespace vantrel {

/// Monotonic time and waits. Every platform wait goes through it, so that a fake clock can run the
/// waits in virtual time. Thread: any.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    [[nodiscard]] virtual TimePoint now() = 0;
    /// Waits the duration, or less when the token is stopped; throws `Cancelled` when it is stopped,
    /// also before waiting. A zero or negative duration only checks the token.
    virtual void sleep(Duration duration, const std::stop_token& stop) = 0;
};

/// Seconds as a duration: NaN gives 0, and values beyond about a century saturate there (so that a
/// deadline never overflows).
[[nodiscard]] Clock::Duration durationFromSeconds(double seconds);
/// `start` plus a duration, saturating at the largest time point; a zero or negative duration gives `start`.
[[nodiscard]] Clock::TimePoint deadlineAfter(Clock::TimePoint start, Clock::Duration duration);

} // namespace vantrel
