// tests/WebDriver/Chromium/ChromiumSessionTest.cpp: real headless Chromium driven through chromedriver on
// pages served on 127.0.0.1: the commands, the Open Browser scope, and no browser process left behind.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using webdrivertest::Folder;
using webdrivertest::groupMembers;

constexpr std::string_view kStartPage = R"(<!DOCTYPE html>
<html><head><title>Start</title></head><body>
<h1 id="title" class="big">Hello <b>World</b></h1>
<a id="link" href="/next" data-kind="nav">Next page</a>
<input id="name" type="text">
<input id="agree" type="checkbox" checked>
<button id="press" onclick="document.getElementById('out').textContent = 'clicked ' + document.getElementById('name').value">Press</button>
<p id="out"></p>
<ul><li>one</li><li>two</li><li>three</li></ul>
</body></html>)";

constexpr std::string_view kNextPage = R"(<!DOCTYPE html>
<html><head><title>Next</title></head><body><p id="here">next page</p></body></html>)";

/// Every live process that descends from this program, as "<pid> <command>" (the command cut to 15
/// characters). With the subreaper set in SetUpTestSuite, orphans of the sessions this program started
/// come back to it, so this is everything its sessions left; a browser another program runs on the same
/// computer is not counted.
std::vector<std::string> ownProcesses() {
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

/// Serves the pages on 127.0.0.1.
class PageServer {
public:
    PageServer() {
        m_server.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(kStartPage), "text/html; charset=utf-8");
        });
        m_server.Get("/next", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(kNextPage), "text/html; charset=utf-8");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~PageServer() {
        m_server.stop();
        m_thread.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    [[nodiscard]] std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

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

class ChromiumSessionTest : public testing::Test {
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
    PageServer m_pages;
    Watchdog m_watchdog{120s};
};

TEST_F(ChromiumSessionTest, DrivesAPageAndLeavesNothingBehind) {
    const std::stop_token stop = m_watchdog.token();
    std::vector<std::string> notices;
    std::unique_ptr<WebDriverSession> session = WebDriverSession::start(
        options(), [&](const std::string& line) { notices.push_back(line); }, stop);
    EXPECT_TRUE(notices.empty());
    const pid_t group = *session->driverProcess();
    EXPECT_FALSE(groupMembers(group).empty());

    EXPECT_EQ(session->navigate(m_pages.url("/"), stop), m_pages.url("/"));
    EXPECT_EQ(session->call("GET", "/title", std::nullopt, stop).jsonText(), "\"Start\"");

    // Finding by CSS and by XPath, and reading.
    const auto titles = session->find("#title", stop);
    ASSERT_EQ(titles.size(), 1U);
    EXPECT_EQ(session->find("xpath=//h1[@class='big']", stop), titles);
    EXPECT_EQ(session->find("css=h1.big", stop), titles);
    EXPECT_TRUE(session->find("#nothing", stop).empty());
    EXPECT_EQ(session->text(titles[0], stop), "Hello World");
    EXPECT_EQ(session->tag(titles[0], stop), "h1");
    EXPECT_EQ(session->attribute(titles[0], "class", stop), "big");
    EXPECT_EQ(session->attribute(titles[0], "data-missing", stop), std::nullopt);
    const auto items = session->find("xpath=//li", stop);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(session->text(items[2], stop), "three");
    const auto link = session->find("#link", stop);
    ASSERT_EQ(link.size(), 1U);
    EXPECT_EQ(session->attribute(link[0], "data-kind", stop), "nav");
    EXPECT_EQ(session->property(link[0], "href", stop), m_pages.url("/next"));
    const auto agree = session->find("#agree", stop);
    ASSERT_EQ(agree.size(), 1U);
    EXPECT_TRUE(session->displayed(agree[0], stop));
    EXPECT_TRUE(session->enabled(agree[0], stop));
    EXPECT_TRUE(session->selected(agree[0], stop));
    EXPECT_EQ(session->property(agree[0], "checked", stop), "true");

    // Typing and clicking.
    const auto name = session->find("#name", stop);
    const auto press = session->find("#press", stop);
    const auto out = session->find("#out", stop);
    ASSERT_EQ(name.size(), 1U);
    ASSERT_EQ(press.size(), 1U);
    ASSERT_EQ(out.size(), 1U);
    session->sendKeys(name[0], "Ada", stop);
    session->clickElement(press[0], stop);
    EXPECT_EQ(session->text(out[0], stop), "clicked Ada");

    // Key actions: select everything in the focused field with the command chord, then type over it.
    session->clickElement(name[0], stop);
    session->keyActions(WebDriverSession::chord({"cmd", "a"}), stop);
    session->keyActions("Bob", stop);
    EXPECT_EQ(session->property(name[0], "value", stop), "Bob");

    // Pointer actions: press and release over the button's centre.
    session->pointer(press[0], {0, 0},
                     {JSONValue(JSONObject{{"type", "pointerDown"}, {"button", 0}}),
                      JSONValue(JSONObject{{"type", "pointerUp"}, {"button", 0}})},
                     stop);
    EXPECT_EQ(session->text(out[0], stop), "clicked Bob");

    // Navigating again.
    EXPECT_EQ(session->navigate(m_pages.url("/next"), stop), m_pages.url("/next"));
    EXPECT_EQ(session->call("GET", "/title", std::nullopt, stop).jsonText(), "\"Next\"");
    EXPECT_EQ(session->find("p#here", stop).size(), 1U);

    // A driver error reaches the caller as its first line.
    try {
        (void)session->text({"no-such-element"}, stop);
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(std::string(failure.what()).find('\n'), std::string::npos);
        EXPECT_FALSE(std::string(failure.what()).empty());
    }

    session->close();
    EXPECT_EQ(session->driverProcess(), std::nullopt);
    EXPECT_TRUE(groupIsGone(group));
}

TEST_F(ChromiumSessionTest, EndsEveryProcessOfTheSessionWhenTheDriverDoesNotAnswerTheClose) {
    // Besides its crash handlers, the browser starts two helpers of the kinds that leave the driver's
    // process group: one in a session of its own that stays the browser's child, and one that also
    // leaves its parent (a double fork), as the crash handlers do.
    const std::string wrapper = m_folder / "chromium-with-helpers";
    webdrivertest::writeFile(wrapper,
                             "#!/bin/sh\n"
                             "setsid sleep 600 </dev/null >/dev/null 2>&1 &\n"
                             "(setsid sleep 600 </dev/null >/dev/null 2>&1 &)\n"
                             "exec " +
                                 webdrivertest::shellQuoted(m_wrapper) + " \"$@\"\n",
                             0755);
    WebDriverSession::Options browserOptions = options();
    browserOptions.browserPath = wrapper;
    const std::stop_token stop = m_watchdog.token();
    std::unique_ptr<WebDriverSession> session = WebDriverSession::start(browserOptions, nullptr, stop);
    EXPECT_EQ(session->navigate(m_pages.url("/"), stop), m_pages.url("/"));
    const pid_t driver = *session->driverProcess();
    const std::vector<std::string> running = ownProcesses();
    EXPECT_GE(std::count_if(running.begin(), running.end(),
                            [](const std::string& process) { return process.ends_with(" sleep"); }),
              2)
        << testing::PrintToString(running);

    // A driver that no longer answers: the DELETE of the session gets no reply, so the browser is not
    // closed in good order and everything has to be ended from here.
    ASSERT_EQ(::kill(driver, SIGSTOP), 0);
    session->close();
    EXPECT_EQ(session->driverProcess(), std::nullopt);
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(ownProcesses());
}

/// Runs open_browser workflows whose browser steps are noted and answered by the test.
class ChromiumScopeTest : public ChromiumSessionTest {
protected:
    /// Runs one open_browser step on the start page whose only child, a browser step, runs `child`.
    RunOutcome runScope(std::function<void(WorkflowRunner&, const RunScope&)> child) {
        StepHandlers handlers = standardStepHandlers();
        handlers.set(StepFamily::browserSession, [&](WorkflowRunner& runner, const Activity&,
                                                     const RunScope& scope) { child(runner, scope); });
        webdrivertest::RecordingRun run(std::move(handlers));
        // Past the test's bound the run is stopped, as a user would.
        const std::stop_callback bound(m_watchdog.token(), [&run] { run.runner.requestStop(); });
        const JSONValue step = JSONValue(
            JSONObject{{"type", "open_browser"},
                       {"name", "Browse"},
                       {"properties", JSONObject{{"browser", "chrome"},
                                                 {"headless", true},
                                                 {"browserPath", m_wrapper},
                                                 {"downloadDirectory", m_folder / "downloads"},
                                                 {"url", m_pages.url("/")}}},
                       // Without a budget of its own: on a busy computer the default one could end the step
                       // before the test's, and the watchdog bounds the run anyway.
                       {"activities", JSONValue::Array{JSONValue(JSONObject{
                                          {"type", "find_elements"},
                                          {"name", "Look"},
                                          {"properties", JSONObject{{"executionTimeoutMs", 0}}}})}}});
        RunSettings settings;
        settings.minimumStepGap = 0;
        return run.runner.run(Workflow("Flow", {Activity(*step.asObject())}), settings);
    }

    std::atomic<pid_t> m_group = 0;
};

TEST_F(ChromiumScopeTest, ClosesTheSessionAfterAFailingChild) {
    const RunOutcome outcome = runScope([this](WorkflowRunner& runner, const RunScope& scope) {
        m_group = *scope.browser->driverProcess();
        EXPECT_EQ(scope.browser->call("GET", "/title", std::nullopt, runner.stopToken()).jsonText(),
                  "\"Start\"");
        throw StepFailure("The page was not as expected.");
    });
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_EQ(outcome.message, "The page was not as expected.");
    ASSERT_NE(m_group.load(), 0);
    EXPECT_TRUE(groupIsGone(m_group));
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(ownProcesses());
}

TEST_F(ChromiumScopeTest, ClosesTheSessionAfterAStop) {
    const RunOutcome outcome = runScope([&](WorkflowRunner& runner, const RunScope& scope) {
        m_group = *scope.browser->driverProcess();
        // The user presses Stop (on another thread) while the step waits on the page.
        std::thread([&runner] { runner.requestStop(); }).join();
        runner.sleep(std::chrono::milliseconds(60'000));
    });
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::stopped);
    ASSERT_NE(m_group.load(), 0);
    EXPECT_TRUE(groupIsGone(m_group));
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(ownProcesses());
}

} // namespace
} // namespace vantrel
