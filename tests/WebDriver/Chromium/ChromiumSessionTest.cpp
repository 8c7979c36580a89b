// tests/WebDriver/Chromium/ChromiumSessionTest.cpp: real headless Chromium driven through chromedriver on
// pages served on 127.0.0.1: the commands, the Open Browser scope, and no browser process left behind.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/Chromium/ChromiumTestSupport.h"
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

/// The pages of the session tests.
void sessionPages(httplib::Server& server) {
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kStartPage), "text/html; charset=utf-8");
    });
    server.Get("/next", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(kNextPage), "text/html; charset=utf-8");
    });
}

class ChromiumSessionTest : public webdrivertest::ChromiumTest {
protected:
    webdrivertest::PageServer m_pages{sessionPages};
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
    const std::vector<std::string> running = webdrivertest::ownProcesses();
    EXPECT_GE(std::count_if(running.begin(), running.end(),
                            [](const std::string& process) { return process.ends_with(" sleep"); }),
              2)
        << testing::PrintToString(running);

    // A driver that no longer answers: the DELETE of the session gets no reply, so the browser is not
    // closed in good order and everything has to be ended from here.
    ASSERT_EQ(::kill(driver, SIGSTOP), 0);
    session->close();
    EXPECT_EQ(session->driverProcess(), std::nullopt);
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(webdrivertest::ownProcesses());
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
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(webdrivertest::ownProcesses());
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
    EXPECT_TRUE(nothingIsLeft()) << testing::PrintToString(webdrivertest::ownProcesses());
}

} // namespace
} // namespace vantrel
