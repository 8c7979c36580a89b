// tests/Support/CancellationTest.cpp: waits that end with Cancelled when the run is stopped.
#include "VantrelCore/Support/Cancellation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TEST(CancellationTest, AStoppedTokenThrowsAtOnce) {
    std::stop_source source;
    EXPECT_NO_THROW(throwIfStopped(source.get_token()));
    EXPECT_NO_THROW(sleepFor(0ms, source.get_token()));
    EXPECT_NO_THROW(sleepFor(-5ms, source.get_token()));
    source.request_stop();
    EXPECT_THROW(throwIfStopped(source.get_token()), Cancelled);
    EXPECT_THROW(sleepFor(0ms, source.get_token()), Cancelled);
    EXPECT_THROW(sleepFor(std::chrono::milliseconds::max(), source.get_token()), Cancelled);
}

TEST(CancellationTest, AStopFromAnotherThreadEndsALongSleep) {
    // The sleep would last a day; the test finishing at all shows that the stop ended it.
    std::stop_source source;
    std::jthread stopper([&source] { source.request_stop(); });
    EXPECT_THROW(sleepFor(24h, source.get_token()), Cancelled);
}

TEST(CancellationTest, AShortSleepWithoutStopReturns) {
    std::stop_source source;
    EXPECT_NO_THROW(sleepFor(1ms, source.get_token()));
}

TEST(CancellationTest, StopBindingsNestAndBelongToTheirThread) {
    EXPECT_FALSE(boundStop().stop_possible());
    std::stop_source run;
    std::stop_source step;
    {
        const StopBinding outer(run.get_token());
        {
            const StopBinding inner(step.get_token());
            step.request_stop();
            EXPECT_TRUE(boundStop().stop_requested());
            std::jthread other([] { EXPECT_FALSE(boundStop().stop_possible()); });
        }
        EXPECT_TRUE(boundStop().stop_possible());
        EXPECT_FALSE(boundStop().stop_requested());
        run.request_stop();
        EXPECT_TRUE(boundStop().stop_requested());
    }
    EXPECT_FALSE(boundStop().stop_possible());
}

} // namespace
} // namespace vantrel
