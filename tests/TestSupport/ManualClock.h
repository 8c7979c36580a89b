// tests/TestSupport/ManualClock.h: a wall clock that only moves when the test moves it (header only).
#pragma once

#include <chrono>

namespace vantrel::testsupport {

/// Starts at a fixed date; `advance` steps it exactly, so time-based rules are tested without sleeping.
class ManualClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    [[nodiscard]] TimePoint now() const { return m_now; }
    void advance(std::chrono::milliseconds step) { m_now += step; }
    /// A callable reading this clock, for code that takes a clock function; the clock must outlive it.
    [[nodiscard]] auto function() {
        return [this] { return m_now; };
    }

private:
    TimePoint m_now{std::chrono::seconds(1'800'000'000)};
};

} // namespace vantrel::testsupport
