// tests/DataActivities/ProcessStartTest.cpp: programs started to outlive the call: their streams, group and
// descriptors, and the handle that watches, signals, stops and reaps them.
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/StepFailure.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

class ProcessStartTest : public testing::Test {
protected:
    ProcessStartTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-start-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
    }
    ~ProcessStartTest() override { std::filesystem::remove_all(m_folder); }

    std::string path(const std::string& name) const { return m_folder + "/" + name; }
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Waits (ten seconds at most) until the file holds `lines` lines.
    static bool waitForLines(const std::string& file, std::size_t lines) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::string text = read(file);
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    /// True while the process exists and is not a zombie.
    static bool isAlive(pid_t pid) {
        const std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }
    static bool endsSoon(pid_t pid) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (isAlive(pid)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    /// Starts a shell script that outlives the call.
    static ProcessTools::Child sh(const std::string& script) {
        return ProcessTools::start("/bin/sh", {"-c", script});
    }

    std::string m_folder;
};

TEST_F(ProcessStartTest, RunsInItsOwnGroupWithItsOutputDiscarded) {
    // A descriptor opened without close-on-exec elsewhere in the application.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    const std::string report = path("report");
    // $$ is the program itself also inside the command substitutions, so fd/1 is its own output.
    ProcessTools::Child child =
        sh("echo noise; echo more noise >&2; out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2); "
           "{ echo $$ $(ps -o pgid= -p $$) $out $err; test -e /proc/$$/fd/" +
           std::to_string(leaked) + " && echo leaked || echo closed; } > '" + report + ".tmp'; mv '" +
           report + ".tmp' '" + report + "'; exec sleep 60");
    ::close(leaked);
    ASSERT_TRUE(waitForLines(report, 2));
    std::istringstream fields(read(report));
    pid_t pid = 0;
    pid_t group = 0;
    std::string out;
    std::string err;
    std::string inherited;
    fields >> pid >> group >> out >> err >> inherited;
    EXPECT_EQ(pid, child.id());
    EXPECT_EQ(group, child.id());
    EXPECT_EQ(out, "/dev/null");
    EXPECT_EQ(err, "/dev/null");
    EXPECT_EQ(inherited, "closed");
    EXPECT_TRUE(child.isRunning());
    child.stop();
    EXPECT_FALSE(child.isRunning());
    EXPECT_TRUE(child.isReaped());
    EXPECT_FALSE(isAlive(pid));
}

TEST_F(ProcessStartTest, EnvironmentAndFolderAreTheApplicationsUnchanged) {
    const std::string report = path("report");
    ProcessTools::Child child = sh("printf '%s|%s\\n' \"$PATH\" \"$(pwd -P)\" > '" + report + "'");
    EXPECT_EQ(child.reap(), 0);
    const std::string expected = std::string(::getenv("PATH") != nullptr ? ::getenv("PATH") : "") + "|" +
                                 std::filesystem::current_path().string() + "\n";
    EXPECT_EQ(read(report), expected);
}

TEST_F(ProcessStartTest, ReapGivesTheStatusOnce) {
    ProcessTools::Child exits = sh("exit 7");
    EXPECT_EQ(exits.reap(), 7);
    EXPECT_EQ(exits.reap(), -1);
    ProcessTools::Child killed = sh("kill -KILL $$");
    EXPECT_EQ(killed.reap(), 128 + SIGKILL);
    EXPECT_FALSE(killed.isRunning());
}

TEST_F(ProcessStartTest, IsRunningSeesTheEndWithoutReaping) {
    ProcessTools::Child child = sh("exit 3");
    pollfd entry{child.processDescriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 10'000), 1);
    EXPECT_FALSE(child.isRunning());
    EXPECT_FALSE(child.isReaped());
    EXPECT_EQ(child.reap(), 3);
}

TEST_F(ProcessStartTest, StopEndsEveryMemberOfTheGroup) {
    // The program and a member of its group both ignore SIGTERM.
    const std::string pids = path("pids");
    ProcessTools::Child child = sh("trap '' TERM; sleep 60 & echo $$ >> '" + pids + "'; echo $! >> '" + pids +
                                   "'; while :; do sleep 1; done");
    ASSERT_TRUE(waitForLines(pids, 2));
    std::istringstream listed(read(pids));
    pid_t shell = 0;
    pid_t sleeper = 0;
    listed >> shell >> sleeper;
    child.signalGroup(SIGTERM);
    EXPECT_TRUE(child.isRunning());
    child.stop();
    EXPECT_FALSE(isAlive(shell));
    EXPECT_TRUE(endsSoon(sleeper));
    // Nothing more reaches the group once the program is reaped.
    child.signalGroup(SIGKILL);
    child.stop();
}

TEST_F(ProcessStartTest, ReleasingTheHandleStopsTheGroup) {
    const std::string pids = path("pids");
    pid_t shell = 0;
    pid_t sleeper = 0;
    {
        ProcessTools::Child child =
            sh("sleep 60 & echo $$ >> '" + pids + "'; echo $! >> '" + pids + "'; wait");
        ASSERT_TRUE(waitForLines(pids, 2));
        ProcessTools::Child moved = std::move(child);
        EXPECT_FALSE(child.isRunning());
        EXPECT_TRUE(moved.isRunning());
        std::istringstream listed(read(pids));
        listed >> shell >> sleeper;
    }
    EXPECT_FALSE(isAlive(shell));
    EXPECT_TRUE(endsSoon(sleeper));
}

TEST_F(ProcessStartTest, StopEndsProcessesThatLeftTheGroup) {
    // As a browser's helpers do: one makes a session of its own and stays a child; the other also leaves
    // its parent (a double fork), so whichever process adopts orphans takes it.
    const std::string pids = path("pids");
    // Each helper writes its pid once it has left the group, so the check below never races its setsid.
    const std::string helper = "setsid sh -c 'echo $$ >> \"$1\"; exec sleep 60' sh '" + pids + "'";
    ProcessTools::Child child =
        sh(helper + " </dev/null >/dev/null 2>&1 & (" + helper + " </dev/null >/dev/null 2>&1 &); wait");
    ASSERT_TRUE(waitForLines(pids, 2));
    std::istringstream listed(read(pids));
    pid_t ownSession = 0;
    pid_t orphan = 0;
    listed >> ownSession >> orphan;
    for (const pid_t helper : {ownSession, orphan}) {
        ASSERT_TRUE(isAlive(helper));
        EXPECT_NE(::getpgid(helper), child.id());
    }
    child.stop();
    EXPECT_TRUE(endsSoon(ownSession));
    EXPECT_TRUE(endsSoon(orphan));
}

TEST_F(ProcessStartTest, LaunchFailuresNameThePathAndTheReason) {
    const std::string garbage = path("garbage");
    std::ofstream(garbage) << "no program\n";
    ::chmod(garbage.c_str(), 0755);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/orvo/no-such-program", "Could not start '/orvo/no-such-program': No such file or directory."},
        {garbage, "Could not start '" + garbage + "': Exec format error."},
    };
    for (const auto& [program, message] : cases) {
        SCOPED_TRACE(program);
        try {
            (void)ProcessTools::start(program, {});
            ADD_FAILURE() << "started";
        } catch (const StepFailure& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
}

} // namespace
} // namespace vantrel
