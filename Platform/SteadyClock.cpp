// Platform/SteadyClock.cpp: monotonic time and stoppable waits.
#include "Platform/SteadyClock.h"

#include "VantrelCore/Support/Cancellation.h"

#include <condition_variable>
#include <mutex>

namespace vantrel {

Clock::TimePoint SteadyClock::now() {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

void SteadyClock::sleep(Duration duration, const std::stop_token& stop) {
    throwIfStopped(stop);
    if (duration <= Duration::zero()) return;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
    throwIfStopped(stop);
}

} // namespace vantrel
