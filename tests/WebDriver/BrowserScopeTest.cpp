// tests/WebDriver/BrowserScopeTest.cpp: the open_browser step through a real runner with a stand-in driver:
// its options, its first page, its children with the session, and the close on every way out.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/FakeWebDriverServer.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using webdrivertest::Folder;
using webdrivertest::makeFakeDriver;
using webdrivertest::notedPids;
using webdrivertest::readRecordedRequests;
using webdrivertest::RecordedRequest;
using webdrivertest::RecordingRun;
using Lines = std::vector<std::string>;

class BrowserScopeTest : public testing::Test {
protected:
    BrowserScopeTest()
        : m_run(handlers()) {}

    /// The standard families, with the browser's steps and the desktop's noted instead of run: a step
    /// that reaches the open session reads the page title through it.
    StepHandlers handlers() {
        StepHandlers all = standardStepHandlers();
        all.set(StepFamily::browserSession, [this](WorkflowRunner& runner, const Activity& step,
                                                   const RunScope& scope) {
            const std::string title = scope.browser->call("GET", "/title", std::nullopt, runner.stopToken())
                                          .stringValue()
                                          .value_or("");
            note("browser " + step.name() + " in " + scope.browser->id());
            if (step.type() == "find_elements") runner.requestStop();
            if (step.type() == "wait_download") runner.sleep(std::chrono::seconds(60));
            (void)title;
        });
        all.set(StepFamily::desktop, [this](WorkflowRunner&, const Activity& step, const RunScope& scope) {
            note("desktop " + step.name() + (scope.browser ? " inside" : " outside"));
        });
        return all;
    }
    void note(std::string line) {
        std::lock_guard lock(m_mutex);
        m_routes.push_back(std::move(line));
    }

    /// Runs the steps (a JSON array); gives "completed", "stopped" or "failed NAME: MESSAGE".
    std::string run(const std::string& steps) {
        std::vector<Activity> activities;
        const JSONValue parsed = JSONValue::parse(steps);
        for (const JSONValue& entry : *parsed.asArray())
            activities.emplace_back(*entry.asObject());
        RunSettings settings;
        settings.minimumStepGap = 0;
        const RunOutcome outcome = m_run.runner.run(Workflow("Flow", std::move(activities)), settings);
        switch (outcome.kind) {
        case RunOutcome::Kind::completed:
            return "completed";
        case RunOutcome::Kind::stopped:
            return "stopped";
        case RunOutcome::Kind::failed:
            break;
        }
        return "failed " + outcome.name + ": " + outcome.message;
    }

    /// An open_browser step on the fake driver with the children (a JSON array) and further properties.
    std::string browser(const std::string& name, const std::string& children,
                        const std::string& properties = "", const std::string& driver = "") {
        return R"({"type":"open_browser","name":")" + name + R"(","properties":{"driverPath":")" +
               (driver.empty() ? m_driver : driver) + R"(","downloadDirectory":")" + m_folder / "dl" +
               R"(","url":"http://127.0.0.1:9/start")" + properties + R"(},"activities":)" + children + "}";
    }

    /// The recorded requests as lines, each session id named by the order of its first use: S1, S2...
    Lines recordedLines() const {
        Lines lines;
        for (const RecordedRequest& request : readRecordedRequests(m_record))
            lines.push_back(named(request.line()));
        return lines;
    }
    /// The session ids in the order the recorded requests first use them.
    std::vector<std::string> sessionIds() const {
        std::vector<std::string> ids;
        for (const RecordedRequest& request : readRecordedRequests(m_record)) {
            if (!request.target.starts_with("/session/")) continue;
            const std::string id = request.target.substr(9, request.target.find('/', 9) - 9);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        return ids;
    }
    std::string named(std::string line) const {
        const std::vector<std::string> ids = sessionIds();
        std::vector<std::size_t> order(ids.size());
        for (std::size_t index = 0; index < ids.size(); ++index)
            order[index] = index;
        // Longer ids first, so that no id is replaced inside a longer one.
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return ids[a].size() > ids[b].size(); });
        for (std::size_t index : order) {
            for (std::size_t at = line.find(ids[index]); at != std::string::npos; at = line.find(ids[index]))
                line.replace(at, ids[index].size(), "S" + std::to_string(index + 1));
        }
        return line;
    }
    Lines routes() const {
        Lines lines;
        for (const std::string& line : m_routes)
            lines.push_back(named(line));
        return lines;
    }
    bool nothingLeft() const {
        for (pid_t pid : notedPids(m_pids)) {
            if (!webdrivertest::endsSoon(pid)) return false;
        }
        return true;
    }

    Folder m_folder{"orvo-browser-scope-test-"};
    const std::string m_record = m_folder / "requests.jsonl";
    const std::string m_pids = m_folder / "pids";
    const std::string m_driver =
        makeFakeDriver(m_folder, "driver", {"--record=" + m_record, "--pid-file=" + m_pids, "--with-child"});
    std::mutex m_mutex;
    Lines m_routes;
    RecordingRun m_run;
};

const Lines kOpening = {"GET /status", "POST /session",
                        R"(POST /session/S1/timeouts {"implicit":0,"pageLoad":30000})",
                        R"(POST /session/S1/url {"url":"http://127.0.0.1:9/start"})", "GET /session/S1/url"};

Lines withoutBodies(Lines lines) {
    for (std::string& line : lines) {
        if (line.starts_with("POST /session {")) line = "POST /session";
    }
    return lines;
}

TEST_F(BrowserScopeTest, ChildrenRunWithTheSessionWhichIsClosedAfterwards) {
    const std::string children =
        R"([{"type":"click","name":"page click","properties":{"selector":"#go"}},)"
        R"({"type":"click","name":"desktop click","properties":{"selector":"ax:Button"}},)"
        R"({"type":"navigate_url","name":"next page","properties":{"url":"http://127.0.0.1:9/next"}},)"
        R"({"type":"hotkey","name":"switch apps","properties":{"keys":"cmd+tab"}},)"
        R"({"type":"log","name":"note","properties":{"message":"inside"}}])";
    EXPECT_EQ(run("[" + browser("Browse", children) +
                  R"(,{"type":"click","name":"after","properties":{"selectorEngine":"browser"}}])"),
              "completed");
    EXPECT_EQ(routes(),
              (Lines{"browser page click in S1", "desktop desktop click inside", "browser next page in S1",
                     "desktop switch apps inside", "desktop after outside"}));
    Lines expected = kOpening;
    expected.insert(expected.end(), {"GET /session/S1/title", "GET /session/S1/title", "DELETE /session/S1"});
    EXPECT_EQ(withoutBodies(recordedLines()), expected);
    EXPECT_EQ(m_run.events,
              (Lines{"started Browse", "started page click", "done page click", "started desktop click",
                     "done desktop click", "started next page", "done next page", "started switch apps",
                     "done switch apps", "started note", "log info: inside", "done note", "done Browse",
                     "started after", "done after"}));
    EXPECT_TRUE(nothingLeft());
}

TEST_F(BrowserScopeTest, EveryWayOutClosesTheSession) {
    struct Case {
        std::string name;
        std::string steps;
        std::string outcome;
        Lines afterOpening; // requests between the first page and the close
    };
    const std::vector<Case> cases = {
        {"ChildFails",
         "[" +
             browser("Browse",
                     R"([{"type":"set_variable","name":"broken"},{"type":"click","name":"never"}])") +
             "]",
         "failed broken: set_variable: variableName is required.",
         {}},
        {"ChildFailsAndContinues",
         "[" +
             browser(
                 "Browse",
                 R"([{"type":"set_variable","name":"broken","continueOnError":true},{"type":"click","name":"later"}])") +
             "]",
         "completed",
         {"GET /session/S1/title"}},
        {"RunStopped",
         "[" +
             browser("Browse",
                     R"([{"type":"find_elements","name":"stopper"},{"type":"click","name":"never"}])") +
             "]",
         "stopped",
         {"GET /session/S1/title"}},
        {"LoopSignal",
         R"([{"type":"loop","name":"Repeat","properties":{"loopType":"count","count":3},"activities":[)" +
             browser("Browse", R"([{"type":"break","name":"leave"},{"type":"click","name":"never"}])") +
             "]}]",
         "completed",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_record);
        std::filesystem::remove(m_pids);
        m_routes.clear();
        EXPECT_EQ(run(c.steps), c.outcome);
        Lines expected = kOpening;
        expected.insert(expected.end(), c.afterOpening.begin(), c.afterOpening.end());
        expected.push_back("DELETE /session/S1");
        EXPECT_EQ(withoutBodies(recordedLines()), expected);
        EXPECT_TRUE(nothingLeft());
    }
}

TEST_F(BrowserScopeTest, StopDuringAChildStillSendsTheDelete) {
    std::thread stopper([this] {
        webdrivertest::waitForLines(m_record, 6);
        m_run.runner.requestStop();
    });
    EXPECT_EQ(run("[" + browser("Browse", R"([{"type":"wait_download","name":"waits"}])") + "]"), "stopped");
    stopper.join();
    EXPECT_EQ(withoutBodies(recordedLines()).back(), "DELETE /session/S1");
    EXPECT_TRUE(nothingLeft());
}

TEST_F(BrowserScopeTest, FirstPageProblemsCloseTheBrowserBeforeFailing) {
    struct Case {
        std::string name;
        std::string properties;
        std::string outcome;
        Lines requests;
    };
    const Lines opened = {"GET /status", "POST /session",
                          R"(POST /session/S1/timeouts {"implicit":0,"pageLoad":30000})"};
    const std::vector<Case> cases = {
        {"Missing", R"(,"url":null)", "failed Browse: open_browser: url is required.", opened},
        {"Blank", R"(,"url":"  \n")", "failed Browse: open_browser: url is required.", opened},
        {"LeadingSpace", R"(,"url":" http://127.0.0.1:9/")",
         "failed Browse: Browser navigation requires an HTTP(S) URL without embedded credentials.", opened},
        {"Credentials", R"(,"url":"http://ada:secret@127.0.0.1:9/")",
         "failed Browse: Browser navigation requires an HTTP(S) URL without embedded credentials.", opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_record);
        std::filesystem::remove(m_pids);
        // A later "url" member in the same object wins when the JSON is read.
        EXPECT_EQ(run("[" + browser("Browse", R"([{"type":"click","name":"never"}])", c.properties) + "]"),
                  c.outcome);
        Lines expected = c.requests;
        expected.push_back("DELETE /session/S1");
        EXPECT_EQ(withoutBodies(recordedLines()), expected);
        EXPECT_TRUE(m_routes.empty());
        EXPECT_TRUE(nothingLeft());
    }
}

TEST_F(BrowserScopeTest, FailedStartRunsNoChild) {
    EXPECT_EQ(run("[" +
                  browser("Browse", R"([{"type":"click","name":"never"}])", R"(,"browser":"netscape")") +
                  "]"),
              "failed Browse: Unknown browser 'netscape'.");
    EXPECT_TRUE(m_routes.empty());
    EXPECT_TRUE(notedPids(m_pids).empty());
}

TEST_F(BrowserScopeTest, OptionsAreReadAsTheirKindsSay) {
    const std::string steps =
        R"([{"type":"set_variable","name":"b","properties":{"variableName":"which","value":"EDGE"}},)"
        R"({"type":"set_variable","name":"f","properties":{"variableName":"flag","value":"true"}},)"
        R"({"type":"set_variable","name":"d","properties":{"variableName":"driver","value":")" +
        m_driver + R"("}},)" +
        browser(
            "Browse", "[]",
            R"(,"browser":"{{which}}","incognito":"{{flag}}","headless":"TRUE","browserPath":"/opt/{{which}}")",
            "{{driver}}") +
        "]";
    EXPECT_EQ(run(steps), "completed");
    const std::vector<RecordedRequest> requests = readRecordedRequests(m_record);
    ASSERT_GE(requests.size(), 2U);
    EXPECT_EQ(
        requests[1].body,
        R"({"capabilities":{"alwaysMatch":{"browserName":"MicrosoftEdge","ms:edgeOptions":{"args":["--headless=new"],)"
        R"("binary":"/opt/EDGE","prefs":{"download.default_directory":")" +
            m_folder / "dl" + R"(","download.prompt_for_download":false}}}}})");
}

TEST_F(BrowserScopeTest, FallbackNoticeIsAnInfoLogLine) {
    // chromedriver found on the PATH is the fake driver.
    const std::optional<std::string> savedPath = getEnvironment("PATH");
    makeFakeDriver(m_folder, "chromedriver", {"--record=" + m_record, "--pid-file=" + m_pids});
    ASSERT_TRUE(setEnvironment("PATH", m_folder.path() + ":" + savedPath.value_or("/usr/bin")));
    const std::string outcome =
        run(R"([{"type":"open_browser","name":"Browse","properties":{"browser":"Safari",)"
            R"("url":"http://127.0.0.1:9/start","downloadDirectory":")" +
            m_folder / "dl" + R"("}}])");
    setEnvironment("PATH", savedPath.value_or("/usr/bin"));
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(m_run.events,
              (Lines{"started Browse", "log info: safaridriver is not installed; using Chrome instead.",
                     "done Browse"}));
}

TEST_F(BrowserScopeTest, NestedScopeHasItsOwnSession) {
    const std::string inner = browser("Inner", R"([{"type":"click","name":"inner click"}])");
    const std::string steps = "[" +
                              browser("Outer", R"([{"type":"click","name":"before"},)" + inner +
                                                   R"(,{"type":"click","name":"after"}])") +
                              "]";
    EXPECT_EQ(run(steps), "completed");
    EXPECT_EQ(routes(), (Lines{"browser before in S1", "browser inner click in S2", "browser after in S1"}));
    const Lines lines = withoutBodies(recordedLines());
    // The inner session ends before the outer one is used again; the outer one ends last.
    const auto position = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(position("DELETE /session/S2"), position("DELETE /session/S1"));
    EXPECT_EQ(lines.back(), "DELETE /session/S1");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET /session/S1/title"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GET /session/S2/title"), 1);
    EXPECT_TRUE(nothingLeft());
}

} // namespace
} // namespace vantrel
