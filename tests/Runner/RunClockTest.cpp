// tests/Runner/RunClockTest.cpp: the runner's waits and time readings go through its clock.
#include "VantrelCore/Runner/RunClock.h"

#include "TestSupport/RunHarness.h"
#include "TestSupport/TestClock.h"
#include "VantrelCore/Support/Cancellation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testsupport::RunHarness;

TEST(RunClockTest, SystemClockStopsAtOnceWhenStopped) {
    std::stop_source stop;
    stop.request_stop();
    const auto before = RunClock::system().now();
    EXPECT_THROW(RunClock::system().sleep(std::chrono::hours(1), stop.get_token()), Cancelled);
    EXPECT_GE(RunClock::system().now(), before);
}

TEST(RunClockTest, RunnerWaitsOnTheClockItIsGiven) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    const auto start = harness.runner.now();
    harness.runner.sleep(250ms);
    harness.runner.sleep(0ms);
    EXPECT_EQ(harness.runner.now() - start, 250ms);
    EXPECT_EQ(harness.driver.calls(), (std::vector<std::string>{"sleep(250)", "sleep(0)"}));
}

TEST(RunClockTest, DelayStepOfAnHourTakesNoRealTime) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    EXPECT_EQ(harness.runJSON(R"([{"type": "delay", "properties": {"duration": 3600000}},
                                  {"type": "delay", "properties": {"milliseconds": 20}}])"),
              "completed");
    EXPECT_EQ(harness.driver.calls(), (std::vector<std::string>{"sleep(3600000)", "sleep(20)"}));
    EXPECT_EQ(harness.clock.elapsed(), 1h + 20ms);
}

TEST(RunClockTest, TestClockStillStops) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    harness.runner.requestStop();
    EXPECT_THROW(harness.runner.sleep(1000ms), Cancelled);
    EXPECT_EQ(harness.clock.elapsed(), 0ms);
    EXPECT_TRUE(harness.driver.calls().empty());
}

TEST(RunClockTest, RunStoppedBeforeAVirtualWaitEndsThere) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    harness.driver.onCall = [&](std::string_view operation) {
        if (operation == "pause") harness.runner.requestStop();
    };
    EXPECT_EQ(harness.runJSON(R"([{"type": "delay", "name": "Wait", "breakpoint": true,
                                   "properties": {"duration": 1000}}])"),
              "stopped");
    EXPECT_EQ(harness.driver.calls(),
              (std::vector<std::string>{"pause(Wait, Breakpoint before this step.)"}));
    EXPECT_EQ(harness.clock.elapsed(), 0ms);
}

} // namespace
} // namespace vantrel
