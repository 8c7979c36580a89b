// Runner/RunClock.cpp: the real clock of runs.
#include "VantrelCore/Runner/RunClock.h"

#include "VantrelCore/Support/Cancellation.h"

namespace vantrel {

RunClock::TimePoint RunClock::now() const {
    return std::chrono::steady_clock::now();
}

void RunClock::sleep(std::chrono::milliseconds delay, const std::stop_token& stop) {
    sleepFor(delay, stop);
}

RunClock& RunClock::system() {
    static RunClock clock;
    return clock;
}

} // namespace vantrel
