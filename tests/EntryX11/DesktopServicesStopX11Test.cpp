// tests/EntryX11/DesktopServicesStopX11Test.cpp: the program's desktop services over an application
// that stops in the middle of an answer: a Stop ends a search for one of its elements at once, whatever
// request the search is waiting for.
#include "Entry/PlatformDesktopServices.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "DesktopProgram.h"
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::Program;

class DesktopServicesStopX11Test : public entrytest::ProgramTest {
protected:
    [[nodiscard]] bool printed(const std::string& path, const std::string& line) {
        return eventually(
            [&] { return testsupport::readBytes(path).find(line + "\n") != std::string::npos; });
    }
};

TEST_F(DesktopServicesStopX11Test, AStopEndsASearchInAnApplicationThatStopsAnswering) {
    PlatformDesktopServices services;
    const std::string lines = (std::filesystem::temp_directory_path() / "vantrel-crowd-stop.txt").string();
    // The list's items are made as they are read; making the fiftieth stops the application itself.
    Program crowd(testsupport::kCrowdFixture, environment(), std::vector<std::string>{"--stall-at", "50"},
                  lines);
    ASSERT_GT(crowd.pid(), 0);
    ASSERT_TRUE(printed(lines, "ready"));
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } const resume{crowd.pid()};
    std::optional<DesktopServices::Application> application;
    ASSERT_TRUE(eventually([&] {
        application = services.frontmostApplication();
        return application && application->pid == crowd.pid();
    })) << "the fixture never took the focus";

    // No such element: the search reads the list's items, and after the stall each request waits out
    // its time-out, one after another.
    ElementSnapshot missing;
    missing.bundleId = application->bundleId;
    missing.appName = application->name;
    missing.role = "AXButton";
    missing.title = "No such button";
    std::stop_source stop;
    std::promise<std::chrono::steady_clock::time_point> ended;
    std::future<std::chrono::steady_clock::time_point> end = ended.get_future();
    std::optional<Rect> found;
    std::thread search([&] {
        found = services.find(missing, stop.get_token());
        ended.set_value(std::chrono::steady_clock::now());
    });
    ASSERT_TRUE(printed(lines, "item: 50")) << "the search never reached the item that stalls";
    const auto stopped = std::chrono::steady_clock::now();
    stop.request_stop();
    const bool ends = end.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ends) ::kill(crowd.pid(), SIGKILL);
    search.join();
    ASSERT_TRUE(ends);
    EXPECT_FALSE(found.has_value());
    // A generous bound: the search itself, unstopped, goes on for many seconds.
    EXPECT_LT(end.get() - stopped, std::chrono::seconds(1));
    std::filesystem::remove(lines);
}

} // namespace
} // namespace vantrel
