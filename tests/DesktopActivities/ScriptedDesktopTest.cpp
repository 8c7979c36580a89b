// tests/DesktopActivities/ScriptedDesktopTest.cpp: the scripted driver and the test clock that desktop step
// tests build on, in one ordered log.
#include "TestSupport/RunHarness.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using testsupport::RunHarness;

// How a waiting step polls: the answers come in order and the waits show between the calls.
TEST(ScriptedDesktopTest, PollShowsCallsAndWaitsInOrder) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    harness.driver.windowExistsAnswers = {false, false, true};
    const auto start = harness.runner.now();
    while (!harness.driver.windowExists("Report", "contains", harness.runner.stopToken()))
        harness.runner.sleep(500ms);
    EXPECT_EQ(harness.driver.calls(),
              (std::vector<std::string>{"windowExists(Report, contains)", "sleep(500)",
                                        "windowExists(Report, contains)", "sleep(500)",
                                        "windowExists(Report, contains)"}));
    EXPECT_EQ(harness.runner.now() - start, 1000ms);
}

TEST(ScriptedDesktopTest, AnswerQueuesThenTheSingleAnswer) {
    RunHarness harness;
    auto& driver = harness.driver;
    driver.activateAnswers = {false};
    driver.activateAnswer = true;
    driver.activateWindowAnswers = {true, false};
    driver.activateWindowAnswer = true;
    driver.windowExistsAnswers = {true};
    driver.windowExistsAnswer = false;
    const std::stop_token stop;
    EXPECT_FALSE(driver.activate("com.example.editor", std::nullopt, stop));
    EXPECT_TRUE(driver.activate("com.example.editor", std::nullopt, stop));
    EXPECT_TRUE(driver.activateWindow("A", "exact", stop));
    EXPECT_FALSE(driver.activateWindow("A", "exact", stop));
    EXPECT_TRUE(driver.activateWindow("A", "exact", stop));
    EXPECT_TRUE(driver.windowExists("A", "exact", stop));
    EXPECT_FALSE(driver.windowExists("A", "exact", stop));
}

TEST(ScriptedDesktopTest, ScreenshotWritesAFileAndFailuresComeAfterTheCall) {
    RunHarness harness;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vantrel-shot-" + std::to_string(::getpid()) + ".png"))
            .string();
    harness.driver.screenshot(ScreenshotRegion::fullscreen(), path, {});
    EXPECT_EQ(std::filesystem::file_size(path), testsupport::FakeDriver::kScreenshotBytes.size());
    std::filesystem::remove(path);

    harness.driver.failures["recognizeText"] = "Text recognition failed.";
    EXPECT_THROW((void)harness.driver.recognizeText(path, "eng", {}), StepFailure);
    EXPECT_EQ(harness.driver.calls().back(), "recognizeText(" + path + ", eng)");
}

} // namespace
} // namespace vantrel
