// tests/Platform/X11/ProcessControlTest.cpp: launched programs in their own session and reaped; quit
// targets held by pidfd and never the program, init or an ended process.
#include "Platform/X11/ProcessControl.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

/// Fields of /proc/<pid>/stat: the state letter and the session; nothing when the process is gone.
struct ProcessState {
    char state = '?';
    long session = 0;
};
std::optional<ProcessState> stateOf(std::int32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text)) return std::nullopt;
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    ProcessState state;
    long parent = 0;
    long group = 0;
    rest >> state.state >> parent >> group >> state.session;
    return state;
}

/// Waits (at most 10 s) until the process no longer exists: ended and reaped, not a zombie.
bool disappears(std::int32_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!stateOf(pid)) return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ProcessControlTest, LaunchedProgramsHaveTheirOwnSessionAndAreReaped) {
    const auto pid = launchDetached({"sleep", "30"});
    ASSERT_TRUE(pid);
    const auto state = stateOf(*pid);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->session, *pid);
    auto handle = ProcessHandle::open(*pid);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->signal(SIGKILL));
    EXPECT_TRUE(disappears(*pid)) << "left as state " << stateOf(*pid).value_or(ProcessState{}).state;
    // The handle still names the ended process, never a later one with its number.
    EXPECT_FALSE(handle->signal(SIGKILL));

    const auto quick = launchDetached({"true"});
    ASSERT_TRUE(quick);
    EXPECT_TRUE(disappears(*quick));
    EXPECT_FALSE(launchDetached({"no-such-program-anywhere"}));
    EXPECT_FALSE(launchDetached({}));
}

/// The process's arguments, one entry each.
std::vector<std::string> commandLine(std::int32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> argv;
    std::string argument;
    while (std::getline(file, argument, '\0'))
        argv.push_back(argument);
    return argv;
}

TEST(ProcessControlTest, DesktopEntryLaunchAppendsTheArguments) {
    testsupport::TemporaryFolder folder;
    const std::string entry = folder.path() + "/org.example.Sleeper.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nName=Sleeper\nExec=sleep %U\n";
    const auto pid = launchApplication(entry, {"30"});
    ASSERT_TRUE(pid);
    // The program may still be between fork and exec: its command line is the new one once it runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (commandLine(*pid) != std::vector<std::string>{"sleep", "30"} &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(commandLine(*pid), (std::vector<std::string>{"sleep", "30"}));
    ASSERT_TRUE(ProcessHandle::open(*pid)->signal(SIGKILL));
    EXPECT_TRUE(disappears(*pid));
    std::ofstream(folder.path() + "/bad.desktop") << "[Desktop Entry]\nName=Bad\nExec=tool %z\n";
    EXPECT_FALSE(launchApplication(folder.path() + "/bad.desktop", {}));
}

TEST(ProcessControlTest, TargetsAreNeverTheProgramInitOrGone) {
    for (const std::int32_t pid : {-1, 0, 1, static_cast<std::int32_t>(getpid()), 0x3fffffff}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(ProcessHandle::open(pid));
    }
}

TEST(ProcessControlTest, ThisHost) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    EXPECT_TRUE(isThisHost(host));
    EXPECT_FALSE(isThisHost(std::string(host) + ".elsewhere"));
    EXPECT_FALSE(isThisHost(""));
}

} // namespace
} // namespace vantrel
