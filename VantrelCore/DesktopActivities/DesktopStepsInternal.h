// DesktopActivities/DesktopStepsInternal.h: time arithmetic shared by the desktop step handlers, and
// the plain property readers they read most properties with.
#pragma once

#include "VantrelCore/Runner/StepReaders.h"

#include <chrono>
#include <cstdint>

namespace vantrel::desktop {

/// Milliseconds as the driver's seconds; floating-point so that 1500 ms is 1.5 s.
[[nodiscard]] inline double seconds(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000.0;
}

/// `start` plus the milliseconds, held at the clock's last instant instead of overflowing.
[[nodiscard]] inline std::chrono::steady_clock::time_point
deadlineAfter(std::chrono::steady_clock::time_point start, std::int64_t delayMs) {
    using Clock = std::chrono::steady_clock;
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
    if (delayMs >= room.count()) return Clock::time_point::max();
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(delayMs));
}

} // namespace vantrel::desktop
