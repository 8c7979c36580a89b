// tests/WebDriver/Chromium/ChromiumTestSupport.h: what the real-Chromium tests share: the browser wrapper,
// a page server on 127.0.0.1, a bound on every test's waits and the check that no process a test started is
// left (header only).
#pragma once

#include "TestSupport/PageServer.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::webdrivertest {

using namespace std::chrono_literals;

/// Every live process that descends from this program, as "<pid> <command>" (the command cut to 15
/// characters). With the subreaper set in SetUpTestSuite, orphans of the sessions this program started
/// come back to it, so this is everything its sessions left; a browser another program runs on the same
/// computer is not counted.
inline std::vector<std::string> ownProcesses() {
    struct Entry {
        pid_t parent = 0;
        std::string command;
        bool live = false;
    };
    std::map<pid_t, Entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = webdrivertest::readFile(entry.path().string() + "/stat");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        entries[std::stoi(name)] = {parent, stat.substr(open + 1, close - open - 1),
                                    state != 'Z' && state != 'X'};
    }
    std::vector<std::string> found;
    for (const auto& [pid, entry] : entries) {
        if (!entry.live) continue;
        pid_t ancestor = entry.parent;
        while (ancestor > 1 && ancestor != ::getpid() && entries.count(ancestor) != 0)
            ancestor = entries[ancestor].parent;
        if (ancestor == ::getpid()) found.push_back(std::to_string(pid) + " " + entry.command);
    }
    return found;
}

using testsupport::PageServer;

/// Stops the test's waits after a bound, so that no test can hang on the browser.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) m_stop.request_stop();
        }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    [[nodiscard]] std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

/// Checks that no browser process is there before the test or outlives it, and writes the browser
/// wrapper: headless Chromium as root, kept off the network.
class ChromiumTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Browser processes orphaned when their group ends (and the crash handlers, which leave the group)
        // come to this program, which reaps them, whatever the system's first process does with orphans.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromium")) << "Chromium is not installed";
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/chromedriver")) << "chromedriver is not installed";
        ASSERT_EQ(ownProcesses(), std::vector<std::string>{}) << "browser processes before the test";
        // As root Chromium needs --no-sandbox, and on a closed network it must not reach out.
        webdrivertest::writeFile(
            m_wrapper,
            "#!/bin/sh\nexec /usr/bin/chromium --no-sandbox --disable-gpu --disable-dev-shm-usage "
            "--disable-background-networking --disable-component-update --disable-sync --no-first-run "
            "--user-data-dir=" +
                webdrivertest::shellQuoted(m_folder / "profile") + " \"$@\"\n",
            0755);
    }

    void TearDown() override {
        // Crash handlers end shortly after their browser; anything else left is a fault of the test.
        const auto until = std::chrono::steady_clock::now() + 10s;
        std::vector<std::string> left = ownProcesses();
        while (!left.empty() && std::chrono::steady_clock::now() < until) {
            reapOrphans();
            std::this_thread::sleep_for(20ms);
            left = ownProcesses();
        }
        EXPECT_EQ(left, std::vector<std::string>{}) << "browser processes outlived the test";
        for (const std::string& process : left)
            ::kill(std::stoi(process), SIGKILL);
        reapOrphans();
    }

    static void reapOrphans() {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    WebDriverSession::Options options() const {
        WebDriverSession::Options result;
        result.browser = "chrome";
        result.headless = true;
        result.browserPath = m_wrapper;
        result.downloadDirectory = m_folder / "downloads";
        return result;
    }

    /// True once no live process of the group is left (a few seconds at most for the last to go).
    static bool groupIsGone(pid_t group) {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!groupMembers(group).empty()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    /// True once no process this program started is left (a few seconds at most for the last to go).
    static bool nothingIsLeft() {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!ownProcesses().empty()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            reapOrphans();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    Folder m_folder{"orvo-chromium-test-"};
    const std::string m_wrapper = m_folder / "chromium-wrapper";
    Watchdog m_watchdog{120s};
};

} // namespace vantrel::webdrivertest
