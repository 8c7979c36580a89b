// tests/WebDriver/WebDriverStartTest.cpp: starting and closing sessions with a stand-in driver program:
// browser names, fallbacks, capabilities, readiness, refusals, stops, and no process left behind.
#include "TestSupport/EnvironmentValue.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/FakeWebDriverServer.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using webdrivertest::Folder;
using webdrivertest::groupEndsSoon;
using webdrivertest::makeFakeDriver;
using webdrivertest::notedPids;
using webdrivertest::readRecordedRequests;
using webdrivertest::RecordedRequest;
using Lines = std::vector<std::string>;

using SavedEnvironment = testsupport::EnvironmentValue;

class WebDriverStartTest : public testing::Test {
protected:
    /// A fake driver in the test's folder that records its requests and notes its pids.
    std::string driver(std::vector<std::string> options = {}, std::string_view name = "driver") {
        options.push_back("--record=" + m_record);
        options.push_back("--pid-file=" + m_pids);
        return makeFakeDriver(m_folder, name, options);
    }
    WebDriverSession::Options options(const std::string& driverPath, std::string browser = "chrome") {
        WebDriverSession::Options result;
        result.browser = std::move(browser);
        result.driverPath = driverPath;
        result.downloadDirectory = m_folder / "downloads";
        return result;
    }
    std::unique_ptr<WebDriverSession> start(const WebDriverSession::Options& options,
                                            std::stop_token stop = {}) {
        return WebDriverSession::start(
            options, [this](const std::string& line) { m_log.push_back(line); }, stop);
    }
    /// The failure text of a start, or a note that it did not fail.
    std::string failureOf(const WebDriverSession::Options& options) {
        try {
            auto session = start(options);
            session->close();
        } catch (const StepFailure& failure) {
            return failure.message();
        }
        return "(no failure)";
    }
    std::vector<RecordedRequest> recorded() const { return readRecordedRequests(m_record); }
    Lines recordedLines() const {
        Lines lines;
        for (const RecordedRequest& request : recorded())
            lines.push_back(request.line());
        return lines;
    }
    /// True when no process the fake drivers noted is alive any more.
    bool nothingNotedIsLeft() const {
        for (pid_t pid : notedPids(m_pids)) {
            if (!webdrivertest::endsSoon(pid)) return false;
        }
        return true;
    }

    Folder m_folder{"orvo-webdriver-test-"};
    const std::string m_record = m_folder / "requests.jsonl";
    const std::string m_pids = m_folder / "pids";
    Lines m_log;
};

TEST_F(WebDriverStartTest, OpensASessionAndClosesIt) {
    webdrivertest::writeFile(m_folder / "downloads-existing", "");
    std::filesystem::create_directories(m_folder / "downloads");
    webdrivertest::writeFile(m_folder / "downloads/report.pdf", "%PDF");
    WebDriverSession::Options asked = options(driver());
    asked.headless = true;
    asked.incognito = true;
    asked.browserPath = "/opt/browser/chrome";
    std::unique_ptr<WebDriverSession> session = start(asked);
    const std::vector<pid_t> pids = notedPids(m_pids);
    ASSERT_EQ(pids.size(), 1U);
    EXPECT_EQ(session->driverProcess(), pids.front());
    EXPECT_EQ(session->id(), "session-" + std::to_string(pids.front()));
    EXPECT_TRUE(session->base().starts_with("http://127.0.0.1:"));
    EXPECT_EQ(session->downloads(), m_folder / "downloads");
    EXPECT_EQ(session->knownDownloads(), std::set<std::string>{"report.pdf"});
    EXPECT_TRUE(m_log.empty());

    session->close();
    EXPECT_EQ(session->driverProcess(), std::nullopt);
    EXPECT_TRUE(nothingNotedIsLeft());
    const std::string path = "/session/" + session->id();
    EXPECT_EQ(
        recordedLines(),
        (Lines{"GET /status",
               R"(POST /session {"capabilities":{"alwaysMatch":{"browserName":"chrome","goog:chromeOptions":)"
               R"({"args":["--incognito","--headless=new"],"binary":"/opt/browser/chrome","prefs":)"
               R"({"download.default_directory":")" +
                   m_folder / "downloads" + R"(","download.prompt_for_download":false}}}}})",
               "POST " + path + R"(/timeouts {"implicit":0,"pageLoad":30000})", "DELETE " + path}));
    // One connection carries every request of the session.
    const std::vector<RecordedRequest> requests = recorded();
    for (const RecordedRequest& request : requests)
        EXPECT_EQ(request.remotePort, requests.front().remotePort) << request.line();
}

TEST_F(WebDriverStartTest, BrowserNamesAndTheirDriverArguments) {
    struct Case {
        std::string browser;
        std::string browserName; // sent in the capabilities
    };
    // Firefox's driver takes "--port" and the port as two arguments; the fake driver answers on the port
    // only when it got it either way.
    for (const Case& c : std::vector<Case>{{"chrome", "chrome"},
                                           {"CHROME", "chrome"},
                                           {"Brave", "chrome"},
                                           {"edge", "MicrosoftEdge"},
                                           {"firefox", "firefox"}}) {
        SCOPED_TRACE(c.browser);
        std::filesystem::remove(m_record);
        auto session = start(options(driver(), c.browser));
        session->close();
        const std::vector<RecordedRequest> requests = recorded();
        ASSERT_GE(requests.size(), 2U);
        EXPECT_EQ(JSONValue::parse(requests[1].body)["capabilities"]
                      ->
                      operator[]("alwaysMatch")
                      ->
                      operator[]("browserName")
                      ->jsonText(),
                  "\"" + c.browserName + "\"");
    }
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, UnknownBrowserFailsBeforeAnythingElse) {
    for (const std::string browser : {" chrome", "chromium", "Internet Explorer"}) {
        SCOPED_TRACE(browser);
        EXPECT_EQ(failureOf(options(driver(), browser)), "Unknown browser '" + browser + "'.");
    }
    EXPECT_TRUE(notedPids(m_pids).empty());
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "downloads"));
}

/// The driver programs found by name are the fake ones in the test's folder, first on the PATH.
class WebDriverLookupTest : public WebDriverStartTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(setEnvironment("PATH", m_folder.path() + ":" + m_savedPathValue));
        (void)driver({}, "chromedriver");
    }
    SavedEnvironment m_savedPath{"PATH"};
    std::string m_savedPathValue = getEnvironment("PATH").value_or("/usr/bin:/bin");
};

TEST_F(WebDriverLookupTest, DefaultIsChromeWithoutANotice) {
    for (const std::string browser : {"", "default", "DEFAULT"}) {
        SCOPED_TRACE(browser);
        std::filesystem::remove(m_record);
        auto session = start(options("", browser));
        session->close();
        EXPECT_NE(recorded().at(1).body.find(R"("browserName":"chrome")"), std::string::npos)
            << testing::PrintToString(recordedLines());
    }
    EXPECT_TRUE(m_log.empty());
}

TEST_F(WebDriverLookupTest, MissingDriversFallBackToChrome) {
    struct Case {
        std::string browser;
        std::string driverPath;
        std::string notice;
    };
    std::vector<Case> cases = {
        {"safari", "", "safaridriver is not installed; using Chrome instead."},
        {"chrome", m_folder / "missing", "chromedriver is not installed; using Chrome instead."},
    };
    webdrivertest::writeFile(m_folder / "not-executable", "#!/bin/sh\n", 0644);
    cases.push_back(
        {"firefox", m_folder / "not-executable", "geckodriver is not installed; using Chrome instead."});
    if (!ProcessTools::find("msedgedriver"))
        cases.push_back({"edge", "", "msedgedriver is not installed; using Chrome instead."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.browser);
        std::filesystem::remove(m_record);
        m_log.clear();
        auto session = start(options(c.driverPath, c.browser));
        session->close();
        EXPECT_EQ(m_log, Lines{c.notice});
        EXPECT_NE(recorded().at(1).body.find(R"("browserName":"chrome","goog:chromeOptions")"),
                  std::string::npos);
    }
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverLookupTest, FallbackDriverThatNeverAnswersIsNamed) {
    (void)driver({"--mode=never-ready"}, "chromedriver");
    WebDriverSession::Options asked = options("", "safari");
    asked.readinessDeadline = 400ms;
    EXPECT_EQ(failureOf(asked), "chromedriver did not start.");
    EXPECT_EQ(m_log, Lines{"safaridriver is not installed; using Chrome instead."});
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, DriverThatNeverAnswersOrEndsDidNotStart) {
    struct Case {
        std::string name;
        std::string browser;
        std::vector<std::string> options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"NeverReady", "chrome", {"--mode=never-ready"}, "chromedriver did not start."},
        {"NeverReadyWithChild",
         "edge",
         {"--mode=never-ready", "--with-child"},
         "msedgedriver did not start."},
        {"EndsAtOnce", "firefox", {"--mode=exit"}, "geckodriver did not start."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebDriverSession::Options asked = options(driver(c.options), c.browser);
        asked.readinessDeadline = 600ms;
        EXPECT_EQ(failureOf(asked), c.expected);
    }
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, ReadyIsAStatusReplyWithAValue) {
    struct Case {
        std::string reply; // status code, then the body
        bool ready;
    };
    const std::vector<Case> cases = {
        {R"(200,{"value":{"ready":false,"message":"busy"}})", true}, // the value's content is not examined
        {R"(200,{"value":null})", true},
        {R"(200,{"ready":true})", false},
        {R"(200,[{"value":1}])", false},
        {"200,not json", false},
        {R"(500,{"value":{"ready":true}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::filesystem::remove(m_record);
        // A driver whose answers are refused goes away after three of them, so the start ends on an event
        // rather than on a deadline that a slow start could reach first.
        std::vector<std::string> behaviour{"--status-reply=" + c.reply};
        if (!c.ready) behaviour.push_back("--end-after-requests=3");
        WebDriverSession::Options asked = options(driver(behaviour));
        asked.readinessDeadline = 60s;
        EXPECT_EQ(failureOf(asked), c.ready ? "(no failure)" : "chromedriver did not start.");
        if (!c.ready) {
            const Lines lines = recordedLines();
            EXPECT_GE(lines.size(), 2U);
            for (const std::string& line : lines)
                EXPECT_EQ(line, "GET /status");
        }
    }
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, NoSessionIsOpenedWithAStranger) {
    // The driver ends at once, leaving another server (still of its group) answering on its port.
    EXPECT_EQ(failureOf(options(driver({"--mode=stranger"}))), "chromedriver did not start.");
    const std::vector<pid_t> pids = notedPids(m_pids);
    ASSERT_EQ(pids.size(), 2U);
    // The failed start ended the whole group, the server included.
    EXPECT_TRUE(nothingNotedIsLeft());
    for (const RecordedRequest& request : recorded())
        EXPECT_EQ(request.line(), "GET /status");
}

TEST_F(WebDriverStartTest, NoSessionIsOpenedWithAProgramThatTookThePortFirst) {
    // The driver runs on, but another program, out of its group, answers on its port; the driver goes away
    // once that program has answered three times.
    WebDriverSession::Options asked = options(driver({"--mode=squatter", "--end-after-requests=3"}));
    asked.readinessDeadline = 60s;
    EXPECT_EQ(failureOf(asked), "chromedriver did not start.");
    const std::vector<pid_t> pids = notedPids(m_pids);
    ASSERT_EQ(pids.size(), 2U);
    EXPECT_TRUE(webdrivertest::endsSoon(pids[0]));
    EXPECT_TRUE(webdrivertest::isAlive(pids[1]));
    ::kill(pids[1], SIGKILL);
    const std::vector<RecordedRequest> requests = recorded();
    EXPECT_GE(requests.size(), 3U);
    for (const RecordedRequest& request : requests)
        EXPECT_EQ(request.line(), "GET /status");
}

TEST_F(WebDriverStartTest, RefusedSessionsEndTheDriver) {
    struct Case {
        std::string name;
        std::vector<std::string> options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"RefusedByTheDriver",
         {"--mode=refuse", "--with-child"},
         "session not created: the browser did not start"},
        {"NoSessionId",
         {R"(--session-reply={"value":{"capabilities":{}}})"},
         "The browser did not start a session."},
        {"NullSessionId",
         {R"(--session-reply={"value":{"sessionId":null}})"},
         "The browser did not start a session."},
        {"NotJSON", {"--session-reply=<html>"}, "The browser did not start a session."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(options(driver(c.options))), c.expected);
    }
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, SessionIdReadings) {
    struct Case {
        std::string reply;
        std::string id;
    };
    for (const Case& c :
         std::vector<Case>{{R"({"sessionId":"legacy-1","status":0,"value":{}})", "legacy-1"},
                           {R"({"value":{"sessionId":42}})", "42"},
                           {R"({"sessionId":"top","value":{"sessionId":"inner"}})", "inner"}}) {
        SCOPED_TRACE(c.reply);
        auto session = start(options(driver({"--session-reply=" + c.reply})));
        EXPECT_EQ(session->id(), c.id);
        session->close();
    }
}

TEST_F(WebDriverStartTest, RefusedTimeoutsAreIgnored) {
    auto session = start(options(driver({"--fail-timeouts"})));
    session->close();
    EXPECT_EQ(recordedLines().size(), 4U);
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, LaunchFailureIsTheSystemsReason) {
    const std::string garbage = m_folder / "garbage";
    webdrivertest::writeFile(garbage, "this is no program\n", 0755);
    EXPECT_EQ(failureOf(options(garbage)), "Could not start '" + garbage + "': Exec format error.");
}

TEST_F(WebDriverStartTest, StopWhileWaitingEndsTheDriver) {
    WebDriverSession::Options asked = options(driver({"--mode=never-ready", "--with-child"}));
    asked.readinessDeadline = 60s;
    std::stop_source stop;
    std::thread stopper([&] {
        // Once the driver has been asked for its status at least once.
        webdrivertest::waitForLines(m_record, 1);
        stop.request_stop();
    });
    bool cancelled = false;
    try {
        (void)start(asked, stop.get_token());
    } catch (const Cancelled&) {
        cancelled = true;
    }
    stopper.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(notedPids(m_pids).size(), 2U);
    EXPECT_TRUE(nothingNotedIsLeft());
}

TEST_F(WebDriverStartTest, StopBeforeTheLaunchLaunchesNothing) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW((void)start(options(driver()), stop.get_token()), Cancelled);
    EXPECT_TRUE(notedPids(m_pids).empty());
}

TEST_F(WebDriverStartTest, CloseEndsTheWholeGroup) {
    // The driver and a member of its group both ignore SIGTERM, as a browser's helpers may.
    auto session = start(options(driver({"--with-child", "--ignore-term"})));
    const std::vector<pid_t> pids = notedPids(m_pids);
    ASSERT_EQ(pids.size(), 2U);
    session->close();
    // The driver is reaped by then; the other member is killed and on its way out.
    EXPECT_FALSE(webdrivertest::isAlive(pids[0]));
    EXPECT_TRUE(groupEndsSoon(pids[0]));
    EXPECT_TRUE(webdrivertest::endsSoon(pids[1]));
}

TEST_F(WebDriverStartTest, CloseOfADeadDriverReturns) {
    auto session = start(options(driver({"--with-child"})));
    const pid_t group = *session->driverProcess();
    ::killpg(group, SIGKILL);
    session->close();
    EXPECT_TRUE(groupEndsSoon(group));
}

TEST_F(WebDriverStartTest, CloseIsBoundedWhenTheDriverNeverAnswers) {
    auto session = start(options(driver({"--hang-delete", "--with-child"})));
    const pid_t group = *session->driverProcess();
    session->close();
    EXPECT_EQ(recordedLines().back(), "DELETE /session/" + session->id());
    EXPECT_TRUE(groupEndsSoon(group));
}

TEST_F(WebDriverStartTest, ReleasingAnUnclosedSessionEndsItsDriver) {
    auto session = start(options(driver({"--with-child"})));
    const pid_t group = *session->driverProcess();
    session.reset();
    EXPECT_TRUE(groupEndsSoon(group));
    // Only `close` ends the session itself.
    EXPECT_EQ(recordedLines().back().rfind("POST", 0), 0U);
}

TEST_F(WebDriverStartTest, DownloadFolderDefaultsToTheUsersOwn) {
    const SavedEnvironment savedHome("HOME");
    const SavedEnvironment savedConfig("XDG_CONFIG_HOME");
    ASSERT_TRUE(setEnvironment("HOME", m_folder.path()));
    ASSERT_TRUE(setEnvironment("XDG_CONFIG_HOME", ""));
    WebDriverSession::Options asked = options(driver());
    asked.downloadDirectory.clear();
    {
        auto session = start(asked);
        session->close();
        EXPECT_EQ(session->downloads(), m_folder / "Downloads");
        EXPECT_TRUE(std::filesystem::is_directory(m_folder / "Downloads"));
    }
    std::filesystem::create_directories(m_folder / ".config");
    webdrivertest::writeFile(m_folder / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched/new\"\n");
    {
        auto session = start(asked);
        session->close();
        EXPECT_EQ(session->downloads(), m_folder / "Fetched/new");
        EXPECT_TRUE(std::filesystem::is_directory(m_folder / "Fetched/new"));
        EXPECT_NE(recorded().back().line().find("DELETE"), std::string::npos);
    }
    // A folder that cannot be made is still handed over; the browser reports it when it downloads.
    webdrivertest::writeFile(m_folder / "file", "");
    asked.downloadDirectory = m_folder / "file/sub";
    auto session = start(asked);
    session->close();
    EXPECT_EQ(session->downloads(), m_folder / "file/sub");
    EXPECT_TRUE(session->knownDownloads().empty());
}

TEST_F(WebDriverStartTest, DownloadDirectoryTildeIsExpanded) {
    const SavedEnvironment savedHome("HOME");
    ASSERT_TRUE(setEnvironment("HOME", m_folder.path()));
    WebDriverSession::Options asked = options(driver());
    asked.downloadDirectory = "~/given";
    auto session = start(asked);
    session->close();
    EXPECT_EQ(session->downloads(), m_folder / "given");
}

TEST(WebDriverFreePortTest, GivesAPortThatCanBeBound) {
    const int port = WebDriverSession::freePort();
    ASSERT_GT(port, 0);
    ASSERT_LT(port, 65536);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

} // namespace
} // namespace vantrel
