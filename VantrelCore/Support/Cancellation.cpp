// Support/Cancellation.cpp: waits that end early when the run is stopped.
#include "VantrelCore/Support/Cancellation.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vantrel {

namespace {

thread_local std::stop_token t_boundStop;

} // namespace

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw Cancelled{};
}

void sleepFor(std::chrono::milliseconds delay, const std::stop_token& stop) {
    throwIfStopped(stop);
    if (delay <= std::chrono::milliseconds::zero()) return;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // wait_for converts to a steady deadline; a huge delay saturates rather than overflowing.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::min<std::chrono::milliseconds>(delay, std::chrono::hours(24 * 365 * 100));
    wake.wait_until(lock, stop, deadline, [] { return false; });
    throwIfStopped(stop);
}

StopBinding::StopBinding(std::stop_token stop)
    : m_outer(std::exchange(t_boundStop, std::move(stop))) {}

StopBinding::~StopBinding() {
    t_boundStop = std::move(m_outer);
}

std::stop_token boundStop() {
    return t_boundStop;
}

} // namespace vantrel
