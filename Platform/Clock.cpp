// Platform/Clock.cpp: conversions from seconds and saturating deadlines.
#include "Platform/Clock.h"

#include <cmath>

namespace vantrel {

namespace {

// About a century: far beyond any wait a step makes, far below the range of the time points.
constexpr Clock::Duration kLongestDuration = std::chrono::hours(24 * 365 * 100);

} // namespace

Clock::Duration durationFromSeconds(double seconds) {
    if (std::isnan(seconds)) return Clock::Duration::zero();
    const double limit = std::chrono::duration<double>(kLongestDuration).count();
    if (seconds >= limit) return kLongestDuration;
    if (seconds <= -limit) return -kLongestDuration;
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
}

Clock::TimePoint deadlineAfter(Clock::TimePoint start, Clock::Duration duration) {
    if (duration <= Clock::Duration::zero()) return start;
    if (start > Clock::TimePoint::max() - duration) return Clock::TimePoint::max();
    return start + duration;
}

} // namespace vantrel
