// tests/Runner/RunTimerTest.cpp: deadlines served by the run's one timer thread.
#include "VantrelCore/Runner/RunTimer.h"

#include <gtest/gtest.h>

#include <future>

namespace vantrel {
namespace {

// Resolves the future when the source is stopped.
struct StopWatcher {
    explicit StopWatcher(const std::stop_source& source)
        : callback(source.get_token(), [this] { fired.set_value(); }) {}
    std::promise<void> fired;
    std::stop_callback<std::function<void()>> callback;
};

TEST(RunTimerTest, AnEarlierDeadlineWakesTheWaitingThread) {
    RunTimer timer;
    std::stop_source late;
    std::stop_source soon;
    StopWatcher watcher(soon);
    auto fired = watcher.fired.get_future();
    const auto lateId = timer.add(RunTimer::deadlineAfter(3600000), late);
    (void)timer.add(RunTimer::deadlineAfter(0), soon);
    fired.wait(); // a timer still sleeping toward the late deadline would hold this for an hour
    EXPECT_TRUE(soon.stop_requested());
    EXPECT_FALSE(late.stop_requested());
    timer.remove(lateId);
}

TEST(RunTimerTest, RemovedDeadlinesNeverFireAndHugeOnesDoNotOverflow) {
    RunTimer timer;
    std::stop_source removed;
    std::stop_source huge;
    std::stop_source marker;
    StopWatcher watcher(marker);
    auto fired = watcher.fired.get_future();
    // Removed well before it is due (a deadline of 0 could fire between adding and removing), and due
    // before the marker, which is served in the same or a later pass.
    EXPECT_TRUE(timer.remove(timer.add(RunTimer::deadlineAfter(200), removed)));
    (void)timer.add(RunTimer::deadlineAfter(INT64_MAX), huge);
    const auto markerId = timer.add(RunTimer::deadlineAfter(300), marker);
    fired.wait();
    EXPECT_FALSE(timer.remove(markerId)); // a fired deadline is gone
    EXPECT_FALSE(removed.stop_requested());
    EXPECT_FALSE(huge.stop_requested());
    const auto before = RunTimer::Clock::now();
    EXPECT_GT(RunTimer::deadlineAfter(INT64_MAX), before);
    const auto negative = RunTimer::deadlineAfter(-5);
    EXPECT_LE(negative, RunTimer::Clock::now());
}

} // namespace
} // namespace vantrel
