// tests/WebDriver/BrowserStepsTest.cpp: the browser step dispatcher against a recording fake WebDriver
// server: the requests of navigation, browser actions, scrolling and shortcuts, the readers and ranges of the
// element-step loop and the download wait, and the element tries that guard secrets and honour Stop.
#include "VantrelCore/WebDriver/BrowserSteps.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/FakeWebDriverServer.h"
#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

using webdrivertest::FakeWebDriverServer;
using webdrivertest::Folder;
using webdrivertest::Reply;
using Lines = std::vector<std::string>;

/// A session whose driver is the fake server, downloading into a test folder.
class ServerSession : public WebDriverSession {
public:
    ServerSession(const std::string& base, const std::string& id, const std::string& downloads)
        : WebDriverSession(base, id, downloads) {}
};

/// A session whose element tries give scripted answers, noting the selector of each try.
class ScriptedTries : public WebDriverSession {
public:
    std::optional<std::string> attempt(ElementTry, const Activity&, std::string_view selector,
                                       const StepReaders& readers) override {
        selectors.emplace_back(selector);
        if (onTry) onTry(readers);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::function<void(const StepReaders&)> onTry;
    std::vector<std::string> selectors;
};

Activity stepOf(const std::string& type, const std::string& properties = "{}") {
    return Activity(type, type, *JSONValue::parse(properties).asObject());
}

class BrowserStepsTest : public testing::Test {
protected:
    BrowserStepsTest() {
        m_scope.variables = std::make_shared<RunVariables>();
        m_scope.variables->set("page", "start");
        m_scope.browser = m_session;
    }

    static std::string session(const std::string& path) { return "/session/fake-session" + path; }
    void reply(const std::string& method, const std::string& path, std::string body) {
        m_server.script(method, session(path), Reply{200, std::move(body)});
    }
    /// The requests so far, the session prefix left out.
    Lines lines() const { return linesOf(m_server); }
    static Lines linesOf(const FakeWebDriverServer& server) {
        Lines result;
        for (std::string line : server.lines()) {
            if (const std::size_t at = line.find("/session/fake-session"); at != std::string::npos)
                line.erase(at, 21);
            result.push_back(line);
        }
        return result;
    }
    /// "output TEXT", "no output", "failed MESSAGE" or "stopped".
    std::string run(WebDriverSession& session, const Activity& step) {
        try {
            const std::optional<std::string> output = session.execute(step, m_runner, m_scope);
            return output ? "output " + *output : "no output";
        } catch (const StepFailure& failure) {
            return "failed " + failure.message();
        } catch (const Cancelled&) {
            return "stopped";
        }
    }
    std::string run(const Activity& step) { return run(*m_session, step); }

    /// Runs the case's step on a server of its own with the case's replies; checks the result and gives
    /// the requests.
    template <typename Case> Lines runCase(const Case& c) {
        FakeWebDriverServer server;
        for (const auto& [method, path, body] : c.replies)
            server.script(method, session(path), Reply{200, body});
        ServerSession browser(server.base(), server.sessionId(), m_folder.path());
        EXPECT_EQ(run(browser, stepOf(c.type, c.properties)), c.result);
        return linesOf(server);
    }

    Folder m_folder{"orvo-browser-steps-"};
    FakeWebDriverServer m_server;
    std::shared_ptr<ServerSession> m_session =
        std::make_shared<ServerSession>(m_server.base(), m_server.sessionId(), m_folder / "downloads");
    webdrivertest::IdleDesktop m_desktop;
    std::vector<RunEvent> m_events;
    WorkflowRunner m_runner{m_desktop, [this](const RunEvent& event) { m_events.push_back(event); },
                            standardStepHandlers()};
    RunScope m_scope;
};

struct RequestCase {
    std::string name;
    std::string type;
    std::string properties;
    /// Replies scripted before the step: method, session-relative path, body.
    std::vector<std::tuple<std::string, std::string, std::string>> replies;
    std::string result;
    Lines requests;
};

TEST_F(BrowserStepsTest, NavigationAndBrowserActionsSendTheirRequestsAndGiveTheURL) {
    const std::string url = R"({"value":"http://127.0.0.1:9/now"})";
    const RequestCase cases[] = {
        {"Navigate",
         "navigate_url",
         R"({"url":"http://127.0.0.1:9/{{page}}"})",
         {{"GET", "/url", url}},
         "output http://127.0.0.1:9/now",
         Lines{R"(POST /url {"url":"http://127.0.0.1:9/start"})", "GET /url"}},
        {"NavigateBlank", "navigate_url", R"({"url":" "})", {}, "failed navigate_url: url is required.", {}},
        {"RefreshByDefault",
         "browser_action",
         "{}",
         {{"GET", "/url", url}},
         "output http://127.0.0.1:9/now",
         Lines{"POST /refresh {}", "GET /url"}},
        {"EmptyAction", "browser_action", R"({"action":""})", {}, "failed Unknown browser action.", {}},
        {"CapitalRefresh",
         "browser_action",
         R"({"action":"Refresh"})",
         {},
         "failed Unknown browser action.",
         {}},
        {"Back",
         "browser_action",
         R"({"action":"back"})",
         {{"GET", "/url", R"({"value":5})"}},
         "output 5",
         Lines{"POST /back {}", "GET /url"}},
        {"ForwardWithoutURL",
         "browser_action",
         R"({"action":"forward"})",
         {},
         "no output",
         Lines{"POST /forward {}", "GET /url"}},
        {"DefaultContent",
         "browser_action",
         R"({"action":"default_content"})",
         {},
         "no output",
         Lines{R"(POST /frame {"id":null})", "GET /url"}},
        {"SwitchFrameInCapitals",
         "browser_action",
         R"({"action":"switch_frame","frameSelector":"#f"})",
         {{"POST", "/elements", R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"f1"}]})"},
          {"GET", "/element/f1/name", R"({"value":"IFRAME"})"}},
         "no output",
         Lines{R"(POST /elements {"using":"css selector","value":"#f"})", "GET /element/f1/name",
               R"(POST /frame {"id":{"element-6066-11e4-a52e-4f735466cecf":"f1"}})", "GET /url"}},
        {"SwitchFrameToADiv",
         "browser_action",
         R"({"action":"switch_frame","frameSelector":"#f"})",
         {{"POST", "/elements", R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"d1"}]})"},
          {"GET", "/element/d1/name", R"({"value":"div"})"}},
         "failed Frame selector must match exactly one frame.",
         Lines{R"(POST /elements {"using":"css selector","value":"#f"})", "GET /element/d1/name"}},
        {"SwitchFrameToTwoFrames",
         "browser_action",
         R"({"action":"switch_frame"})",
         {{"POST", "/elements",
           R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"f1"},{"element-6066-11e4-a52e-4f735466cecf":"f2"}]})"}},
         "failed Frame selector must match exactly one frame.",
         Lines{R"(POST /elements {"using":"css selector","value":""})"}},
        {"NewTab",
         "browser_action",
         R"({"action":"new_tab"})",
         {{"POST", "/window/new", R"({"value":{"handle":"h2","type":"tab"}})"}},
         "no output",
         Lines{R"(POST /window/new {"type":"tab"})", R"(POST /window {"handle":"h2"})", "GET /url"}},
        {"NewTabWithoutHandle",
         "browser_action",
         R"({"action":"new_tab"})",
         {},
         "no output",
         Lines{R"(POST /window/new {"type":"tab"})", "GET /url"}},
        {"SwitchTab",
         "browser_action",
         R"({"action":"switch_tab","tabIndex":"1"})",
         {{"GET", "/window/handles", R"({"value":["a","b"]})"}},
         "no output",
         Lines{"GET /window/handles", R"(POST /window {"handle":"b"})", "GET /url"}},
        {"SwitchTabFirstByDefault",
         "browser_action",
         R"({"action":"switch_tab"})",
         {{"GET", "/window/handles", R"({"value":["a","b"]})"}},
         "no output",
         Lines{"GET /window/handles", R"(POST /window {"handle":"a"})", "GET /url"}},
        {"SwitchTabNegative",
         "browser_action",
         R"({"action":"switch_tab","tabIndex":-1})",
         {{"GET", "/window/handles", R"({"value":["a","b"]})"}},
         "failed tabIndex is outside the open tabs.",
         Lines{"GET /window/handles"}},
        {"SwitchTabPastTheEnd",
         "browser_action",
         R"({"action":"switch_tab","tabIndex":2})",
         {{"GET", "/window/handles", R"({"value":["a","b"]})"}},
         "failed tabIndex is outside the open tabs.",
         Lines{"GET /window/handles"}},
        {"SwitchTabNotAnInteger",
         "browser_action",
         R"({"action":"switch_tab","tabIndex":"first"})",
         {},
         "failed tabIndex must be an integer.",
         {}},
        {"CloseLastTab",
         "browser_action",
         R"({"action":"close_tab"})",
         {{"GET", "/window/handles", R"({"value":["a"]})"}},
         "failed Cannot close the last tab; the browser scope closes it when finished.",
         Lines{"GET /window/handles"}},
        {"CloseTab",
         "browser_action",
         R"({"action":"close_tab"})",
         {{"GET", "/window/handles", R"({"value":["a","b"]})"}, {"DELETE", "/window", R"({"value":["b"]})"}},
         "no output",
         Lines{"GET /window/handles", "DELETE /window", R"(POST /window {"handle":"b"})", "GET /url"}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runCase(c), c.requests);
    }
}

/// The body a scroll step sends for the offsets.
std::string scrollLine(const std::string& offsets) {
    return R"(POST /execute/sync {"args":)" + offsets +
           R"x(,"script":"window.scrollBy(arguments[0],arguments[1])"})x";
}

TEST_F(BrowserStepsTest, ScrollSendsTheDistanceInTheDirection) {
    const RequestCase cases[] = {
        {"DownByDefault", "scroll", "{}", {}, "no output", Lines{scrollLine("[0,360]")}},
        {"UpIgnoresTheSign",
         "scroll",
         R"({"direction":"up","wheelDelta":-240})",
         {},
         "no output",
         Lines{scrollLine("[0,-240]")}},
        {"Amount", "scroll", R"({"wheelDelta":0,"amount":2})", {}, "no output", Lines{scrollLine("[0,240]")}},
        {"ZeroAmountUp",
         "scroll",
         R"({"direction":"up","amount":0})",
         {},
         "no output",
         Lines{scrollLine("[0,0]")}},
        {"Left",
         "scroll",
         R"({"direction":"left","amount":"-1"})",
         {},
         "no output",
         Lines{scrollLine("[-120,0]")}},
        {"Right",
         "scroll",
         R"({"direction":"right","wheelDelta":"{{page}}"})",
         {},
         "failed wheelDelta must be an integer.",
         {}},
        {"CapitalDown", "scroll", R"({"direction":"Down"})", {}, "failed Unknown scroll direction.", {}},
        // The integer readings come before the direction is checked.
        {"ReadersFirst",
         "scroll",
         R"({"direction":"sideways","amount":1.5})",
         {},
         "failed amount must be an integer.",
         {}},
        // Distances beyond the 64-bit range are sent as the numbers they are, not refused.
        {"LowestWheelDelta",
         "scroll",
         R"({"direction":"right","wheelDelta":"-9223372036854775808"})",
         {},
         "no output",
         Lines{scrollLine("[9.223372036854776e+18,0]")}},
        {"LargestAmount",
         "scroll",
         R"({"amount":"9223372036854775807"})",
         {},
         "no output",
         Lines{scrollLine("[0,1.1068046444225731e+21]")}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runCase(c), c.requests);
    }
}

/// The keys pressed by the one key-action chain of a shortcut, in order, as text.
std::string pressedKeys(const Lines& requests) {
    if (requests.size() != 2 || requests[1] != "DELETE /actions") return "unexpected requests";
    const std::string prefix = "POST /actions ";
    if (!requests[0].starts_with(prefix)) return "unexpected requests";
    const JSONValue body = JSONValue::parse(requests[0].substr(prefix.size()));
    std::string keys;
    for (const JSONValue& action : *(*(*body["actions"]->asArray())[0]["actions"]).asArray()) {
        if (*action["type"]->stringValue() != "keyDown") continue;
        const std::string key = *action["value"]->stringValue();
        const std::map<std::string, std::string> names = {{"\uE009", "ctrl"}, {"\uE008", "shift"}};
        const auto named = names.find(key);
        keys += (keys.empty() ? "" : " ") + (named != names.end() ? named->second : key);
    }
    return keys;
}

TEST_F(BrowserStepsTest, ShortcutKeysFromTextOrArray) {
    struct Case {
        std::string name;
        std::string properties;
        std::string result;
        std::string keys; // as pressedKeys names them, or "" for no request
    };
    const Case cases[] = {
        {"Text", R"({"keys":"ctrl + shift + t"})", "no output", "ctrl shift t"},
        {"TrailingPlus", R"({"keys":"ctrl++"})", "no output", "ctrl"},
        {"CommandIsControl", R"({"keys":"cmd+a"})", "no output", "ctrl a"},
        {"ArrayKeepsPlus", R"({"keys":["ctrl","+"]})", "no output", "ctrl +"},
        {"ArrayOfScalars", R"({"keys":[1,true,null,{"a":1}]})", "failed Unsupported browser shortcut key.",
         ""},
        {"WholeNumberInArray", R"({"keys":[7.0,"shift"]})", "no output", "7 shift"},
        {"ArrayIsNotResolved", R"({"keys":["{{page}}"]})", "failed Unsupported browser shortcut key.", ""},
        {"Empty", R"({"keys":""})", "failed Choose at least one browser shortcut key.", ""},
        {"OnlySeparators", R"({"keys":" + \t+"})", "failed Choose at least one browser shortcut key.", ""},
        {"Absent", "{}", "failed Choose at least one browser shortcut key.", ""},
        {"EmptyArray", R"({"keys":[]})", "failed Choose at least one browser shortcut key.", ""},
        {"UnknownName", R"({"keys":"ctrl+hyper"})", "failed Unsupported browser shortcut key.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestCase request{c.name, "hotkey", c.properties, {}, c.result, {}};
        const Lines requests = runCase(request);
        EXPECT_EQ(c.keys.empty() ? (requests.empty() ? "" : "requests") : pressedKeys(requests), c.keys);
    }
}

TEST_F(BrowserStepsTest, ElementStepReadsItsSelectorAndTimeout) {
    const std::string noElement = R"(POST /elements {"using":"css selector","value":"#late"})";
    const RequestCase cases[] = {
        {"NoSelector",
         "click",
         "{}",
         {},
         "failed Browser action requires a CSS selector or xpath= expression.",
         {}},
        {"EmptyResolvedSelector",
         "click",
         R"({"selector":"{{empty}}"})",
         {},
         "failed Browser action requires a CSS selector or xpath= expression.",
         {}},
        {"NegativeTimeout",
         "click",
         R"({"selector":"#late","timeout":-1})",
         {},
         "failed Browser target timeout must be between zero and 300,000 ms.",
         {}},
        {"TimeoutTooLong",
         "click",
         R"({"selector":"#late","timeout":300001})",
         {},
         "failed Browser target timeout must be between zero and 300,000 ms.",
         {}},
        {"TimeoutNotAnInteger",
         "click",
         R"({"selector":"#late","timeout":"soon"})",
         {},
         "failed timeout must be an integer.",
         {}},
        // A time-out of 0 makes exactly one try.
        {"OneTry",
         "click",
         R"({"selector":"#late","timeout":0})",
         {},
         "failed Browser target did not reach the requested state.",
         Lines{noElement}},
        {"LongestTimeout",
         "wait_element",
         R"({"selector":"#late","timeout":300000,"state":"hidden"})",
         {},
         "no output",
         Lines{noElement}},
        {"SpacesAreASelector",
         "wait_element",
         R"({"selector":"  ","state":"hidden"})",
         {},
         "no output",
         Lines{R"(POST /elements {"using":"css selector","value":"  "})"}},
        {"XPath",
         "find_elements",
         R"({"selector":"xpath=//p"})",
         {},
         "output []",
         Lines{R"(POST /elements {"using":"xpath","value":"//p"})"}},
        {"UnknownState",
         "wait_element",
         R"({"selector":"#late","state":"Visible"})",
         {},
         "failed Unknown browser wait state.",
         Lines{noElement}},
        {"UnknownTypeWithoutElement",
         "drag_drop",
         R"({"selector":"#late","timeout":0})",
         {},
         "failed Browser target did not reach the requested state.",
         Lines{noElement}},
    };
    m_scope.variables->set("empty", "");
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runCase(c), c.requests);
    }
}

TEST_F(BrowserStepsTest, ElementStepLoopRetriesNotYetAndStopsAtAnAnswer) {
    struct Case {
        std::string name;
        std::deque<std::optional<std::string>> answers;
        std::string result;
        std::size_t tries;
    };
    const Case cases[] = {
        {"ValueAfterTwoNotYets", {std::nullopt, std::nullopt, "value:42"}, "output 42", 3},
        {"EmptyValue", {"value:"}, "output ", 1},
        {"ValuePrefixOnlyAtTheStart", {"done value:1"}, "no output", 1},
        {"Ready", {std::nullopt, "ready"}, "no output", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTries tries;
        tries.answers = c.answers;
        EXPECT_EQ(run(tries, stepOf("click", R"({"selector":"{{page}} p"})")), c.result);
        EXPECT_EQ(tries.selectors, Lines(c.tries, "start p"));
    }

    // A failing try is never repeated.
    ScriptedTries failing;
    failing.onTry = [](const WebDriverSession::StepReaders& read) { (void)read.number("offsetX", 0); };
    EXPECT_EQ(run(failing, stepOf("click", R"({"selector":"p","offsetX":"left"})")),
              "failed offsetX must be an integer.");
    EXPECT_EQ(failing.selectors.size(), 1U);

    // The readers read the step's current variables at every try.
    ScriptedTries reading;
    std::vector<std::string> seen;
    reading.onTry = [&](const WebDriverSession::StepReaders& read) {
        seen.push_back(read.text("value", "{{page}}!"));
        m_scope.variables->set("page", "later");
    };
    reading.answers = {std::nullopt, "done"};
    EXPECT_EQ(run(reading, stepOf("type", R"({"selector":"p"})")), "no output");
    EXPECT_EQ(seen, (Lines{"start!", "later!"}));

    // Stop ends the wait between tries.
    ScriptedTries stopped;
    stopped.onTry = [this](const WebDriverSession::StepReaders&) { m_runner.requestStop(); };
    EXPECT_EQ(run(stopped, stepOf("click", R"({"selector":"p"})")), "stopped");
    EXPECT_EQ(stopped.selectors.size(), 1U);
}

class BrowserDownloadTest : public BrowserStepsTest {
protected:
    BrowserDownloadTest() { std::filesystem::create_directories(m_folder / "downloads"); }
    void put(const std::string& name, std::string_view content = "data") {
        webdrivertest::writeFile(m_folder / ("downloads/" + name), content);
    }
    std::string wait(const std::string& properties) { return run(stepOf("wait_download", properties)); }
    std::string downloaded(const std::string& name) { return "output " + m_folder / ("downloads/" + name); }
};

TEST_F(BrowserDownloadTest, RefusesPatternsAndTimeoutsBeforeLooking) {
    put("a.pdf");
    const std::pair<std::string, std::string> cases[] = {
        {R"({"pattern":"reports/*.pdf"})", "failed Download pattern must be a filename pattern."},
        {R"({"pattern":"/"})", "failed Download pattern must be a filename pattern."},
        {R"({"pattern":"*.pdf/"})", "failed Download pattern must be a filename pattern."},
        {R"({"pattern":")" + std::string(201, 'p') + R"("})",
         "failed Download pattern must be a filename pattern."},
        {R"({"pattern":"*.pdf","timeout":-1})", "failed Download timeout must be 0..300000 ms."},
        {R"({"pattern":"*.pdf","timeout":300001})", "failed Download timeout must be 0..300000 ms."},
        {R"({"pattern":"*.pdf","timeout":"1s"})", "failed timeout must be an integer."},
    };
    for (const auto& [properties, result] : cases) {
        SCOPED_TRACE(properties);
        EXPECT_EQ(wait(properties), result);
    }
    EXPECT_TRUE(m_session->knownDownloads().empty());
    // 200 characters (here accented letters of two bytes each) pass.
    EXPECT_EQ(wait(R"({"pattern":")" +
                   [] {
                       std::string pattern;
                       for (int count = 0; count < 200; ++count)
                           pattern += "\u00e9";
                       return pattern;
                   }() +
                   R"(","timeout":0})"),
              "failed No completed new download matched the pattern.");
}

TEST_F(BrowserDownloadTest, ReportsEachNewCompleteMatchOnce) {
    put("before.pdf");
    m_session->knownDownloads().insert("before.pdf");
    put("report.pdf.crdownload");
    put("REPORT.PART");
    put("notes.tmp");
    put("x.Download");
    put("notes.txt");
    // Present before the session, unfinished, or not matching: nothing to report.
    EXPECT_EQ(wait(R"({"pattern":"*.pdf","timeout":0})"),
              "failed No completed new download matched the pattern.");
    EXPECT_EQ(wait(R"({"pattern":"*.PART","timeout":0})"),
              "failed No completed new download matched the pattern.");
    put("report.tar");
    EXPECT_EQ(wait(R"({"pattern":"report.*","timeout":0})"), downloaded("report.tar"));
    // Reported once: the same step needs another new file.
    EXPECT_EQ(wait(R"({"pattern":"report.*","timeout":0})"),
              "failed No completed new download matched the pattern.");
    // "?" is one character of a UTF-8 name, whatever the locale; flags are off, so "*" matches a leading dot.
    put("caf\u00e9.csv");
    put(".hidden");
    EXPECT_EQ(wait(R"({"pattern":"caf?.csv","timeout":0})"), downloaded("caf\u00e9.csv"));
    EXPECT_EQ(wait(R"({"pattern":"*den","timeout":0})"), downloaded(".hidden"));
    put("a.pdf");
    put("b.pdf");
    // Two new matches fail at once, long before the deadline.
    EXPECT_EQ(wait(R"({"pattern":"*.pdf","timeout":300000})"),
              "failed Multiple downloads match. Specify a narrower filename pattern.");
    EXPECT_EQ(wait(R"({"pattern":"a.pdf"})"), downloaded("a.pdf"));
    EXPECT_TRUE(m_session->knownDownloads().contains("a.pdf"));
    EXPECT_FALSE(m_session->knownDownloads().contains("b.pdf"));
}

TEST_F(BrowserDownloadTest, StopEndsTheWait) {
    std::thread stopper([this] {
        // Stopped while it polls an empty folder.
        m_runner.requestStop();
    });
    stopper.join();
    EXPECT_EQ(wait(R"({"timeout":300000})"), "stopped");
}

TEST_F(BrowserDownloadTest, AFolderThatCannotBeListedIsEmpty) {
    ServerSession elsewhere(m_server.base(), m_server.sessionId(), m_folder / "missing");
    EXPECT_EQ(run(elsewhere, stepOf("wait_download", R"({"timeout":0})")),
              "failed No completed new download matched the pattern.");
}

/// Element tries on the fake server: one element "e1" that is displayed and enabled.
class BrowserElementTryTest : public BrowserStepsTest {
protected:
    BrowserElementTryTest() {
        reply("POST", "/elements", R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"e1"}]})");
        reply("GET", "/element/e1/displayed", R"({"value":true})");
        reply("GET", "/element/e1/enabled", R"({"value":true})");
    }
    /// The variable events so far, as "name=shown value".
    Lines variableEvents() const {
        Lines shown;
        for (const RunEvent& event : m_events) {
            if (const auto* variable = std::get_if<VariableEvent>(&event))
                shown.push_back(variable->name + "=" + variable->value.text());
        }
        return shown;
    }
    /// Stops the run once the server has received `count` requests; gives the step's result.
    std::string runStoppingAt(std::size_t count, const Activity& step) {
        std::thread stopper([&] {
            if (m_server.waitForRequests(count)) m_runner.requestStop();
        });
        const std::string result = run(step);
        m_server.release();
        stopper.join();
        return result;
    }
};

TEST_F(BrowserElementTryTest, APasswordReadIntoAVariableIsMaskedButStillReturned) {
    reply("GET", "/element/e1/attribute/type", R"({"value":"password"})");
    reply("GET", "/element/e1/property/value", R"({"value":"s3cret"})");
    executeInBrowserSession(
        m_runner, stepOf("get_element", R"({"selector":"#pw","attribute":"value","saveToVariable":"Pw"})"),
        m_scope);
    EXPECT_EQ(variableEvents(), Lines{"Pw=\u2022\u2022\u2022\u2022\u2022\u2022"});
    EXPECT_EQ(m_scope.variables->get("pw"), "s3cret");
    EXPECT_TRUE(m_scope.variables->isSensitive("PW"));
    // Any other type, or any other attribute, stays in the clear; so does an output not saved.
    m_events.clear();
    reply("GET", "/element/e1/attribute/type", R"({"value":"Password"})");
    executeInBrowserSession(
        m_runner, stepOf("read_text", R"({"selector":"#pw","attribute":"value","saveToVariable":"plain"})"),
        m_scope);
    EXPECT_EQ(variableEvents(), Lines{"plain=s3cret"});
    EXPECT_FALSE(m_scope.variables->isSensitive("plain"));
    EXPECT_EQ(run(stepOf("get_element", R"({"selector":"#pw","attribute":"value"})")), "output s3cret");
}

TEST_F(BrowserElementTryTest, StopEndsListExtractionsAtTheNextRequest) {
    reply(
        "POST", "/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"e1"},{"element-6066-11e4-a52e-4f735466cecf":"e2"}]})");
    // The second element's tag request is held until the run is stopped.
    m_server.script("GET", session("/element/e2/name"),
                    Reply{200, R"({"value":"p"})", "application/json", true});
    // find, then six for e1, then e2's type attribute and its tag.
    EXPECT_EQ(runStoppingAt(9, stepOf("find_elements", R"({"selector":"p"})")), "stopped");
    EXPECT_EQ(lines().size(), 9U);
    EXPECT_EQ(lines().back(), "GET /element/e2/name");
}

TEST_F(BrowserElementTryTest, StopEndsTableExtractionAtTheNextRequest) {
    reply("GET", "/element/e1/displayed", R"({"value":true})");
    reply("POST", "/element/e1/elements", R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"r1"}]})");
    reply(
        "POST", "/element/r1/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"c1"},{"element-6066-11e4-a52e-4f735466cecf":"c2"}]})");
    m_server.script("GET", session("/element/c2/text"),
                    Reply{200, R"({"value":"b"})", "application/json", true});
    // find, displayed, rows, cells, c1's text, c2's text.
    EXPECT_EQ(runStoppingAt(6, stepOf("extract_table", R"({"selector":"table"})")), "stopped");
    EXPECT_EQ(lines().back(), "GET /element/c2/text");
    EXPECT_EQ(lines().size(), 6U);
}

TEST_F(BrowserElementTryTest, AnOversizedTableIsRefusedWithoutReadingTheRest) {
    // Every row is the same one-cell row, so the table is as long as the row list.
    const auto rows = [](std::size_t count) {
        JSONValue::Array references(count,
                                    JSONValue(JSONObject{{"element-6066-11e4-a52e-4f735466cecf", "r"}}));
        return JSONValue(JSONObject{{"value", std::move(references)}}).jsonText();
    };
    reply("POST", "/element/r/elements", R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"c"}]})");
    reply("GET", "/element/c/text", R"({"value":"name"})");
    const auto count = [this](const std::string& line) {
        const Lines all = lines();
        return std::count(all.begin(), all.end(), line);
    };
    const std::string cellsOfRow = R"(POST /element/r/elements {"using":"css selector","value":"th,td"})";

    reply("POST", "/element/e1/elements", rows(10'001));
    const std::string result = run(stepOf("extract_table", R"({"selector":"table"})"));
    ASSERT_TRUE(result.starts_with(R"(output {"columns":["name"],"rows":[{"name":"name"},)"))
        << result.substr(0, 200);
    EXPECT_EQ(JSONValue::parse(result.substr(7))["rows"]->asArray()->size(), 10'000U);

    m_server.clearRequests();
    reply("POST", "/element/e1/elements", rows(20'000));
    EXPECT_EQ(run(stepOf("extract_table", R"({"selector":"table"})")),
              "failed Table must contain 1..10001 rows including its header.");
    // Reading stopped at the first row too many: its cells were looked up, their texts never read.
    EXPECT_EQ(count(cellsOfRow), 10'002);
    EXPECT_EQ(count("GET /element/c/text"), 10'001);
}

TEST_F(BrowserElementTryTest, FindElementsListsAtMostTenThousand) {
    JSONValue::Array references(10'001, JSONValue(JSONObject{{"element-6066-11e4-a52e-4f735466cecf", "e1"}}));
    reply("POST", "/elements", JSONValue(JSONObject{{"value", std::move(references)}}).jsonText());
    EXPECT_EQ(run(stepOf("find_elements", R"({"selector":"p"})")),
              "failed Element result exceeds 10,000 rows.");
    EXPECT_EQ(lines().size(), 1U);

    // Exactly 10,000 pass, each summarised in lookup order.
    m_server.clearRequests();
    references.assign(10'000, JSONValue(JSONObject{{"element-6066-11e4-a52e-4f735466cecf", "e1"}}));
    reply("POST", "/elements", JSONValue(JSONObject{{"value", std::move(references)}}).jsonText());
    const std::string result = run(stepOf("find_elements", R"({"selector":"p"})"));
    ASSERT_TRUE(result.starts_with("output [")) << result.substr(0, 200);
    const JSONValue list = JSONValue::parse(result.substr(7));
    ASSERT_EQ(list.asArray()->size(), 10'000U);
    EXPECT_EQ(list.asArray()->back().jsonText(),
              R"({"enabled":true,"index":9999,"selected":false,"tag":"","text":"","value":null})");
}

TEST_F(BrowserElementTryTest, AHugeTypingDelayWaitsUntilStopped) {
    // The delay saturates instead of overflowing: the first character is typed, then the step waits.
    EXPECT_EQ(
        runStoppingAt(
            4,
            stepOf("type",
                   R"({"selector":"#f","typingMode":"slow","text":"ab","keyDelay":"9223372036854775807"})")),
        "stopped");
    EXPECT_EQ(lines(),
              (Lines{R"(POST /elements {"using":"css selector","value":"#f"})", "GET /element/e1/displayed",
                     "GET /element/e1/enabled", R"(POST /element/e1/value {"text":"a"})"}));
}

TEST_F(BrowserElementTryTest, TableCellTextsAreTakenAsTheDriverGivesThem) {
    reply(
        "POST", "/element/e1/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"r1"},{"element-6066-11e4-a52e-4f735466cecf":"r2"}]})");
    reply(
        "POST", "/element/r1/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"h1"},{"element-6066-11e4-a52e-4f735466cecf":"h2"}]})");
    reply(
        "POST", "/element/r2/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"c1"},{"element-6066-11e4-a52e-4f735466cecf":"c2"}]})");
    reply("GET", "/element/h1/text", R"({"value":" a "})");
    reply("GET", "/element/c1/text", R"({"value":null})");
    reply("GET", "/element/c2/text", R"({"value":{"x":1}})");
    struct Case {
        std::string name;
        std::string secondHeader;
        std::string result;
    };
    const Case cases[] = {
        {"LineBreakOnly", R"({"value":"\n"})",
         R"(output {"columns":[" a ","\n"],"rows":[{" a ":"","\n":""}]})"},
        {"SpacesAndTab", R"({"value":" \t "})", "failed Table header names must be unique and nonempty."},
        {"Number", R"({"value":7})", R"(output {"columns":[" a ","7"],"rows":[{" a ":"","7":""}]})"},
        {"Null", R"({"value":null})", "failed Table header names must be unique and nonempty."},
        {"SameAsTheFirst", R"({"value":" a "})", "failed Table header names must be unique and nonempty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply("GET", "/element/h2/text", c.secondHeader);
        EXPECT_EQ(run(stepOf("extract_table", R"({"selector":"table"})")), c.result);
    }
}

TEST_F(BrowserElementTryTest, APasswordReadInARunIsMaskedInItsEventAndInTheLog) {
    reply("GET", "/element/e1/attribute/type", R"({"value":"password"})");
    reply("GET", "/element/e1/property/value", R"({"value":"s3cret"})");
    // The Open Browser step hands its children this test's session.
    StepHandlers handlers = standardStepHandlers();
    handlers.set(StepFamily::browserScope,
                 [this](WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
                     RunScope inner = scope;
                     inner.browser = m_session;
                     runner.executeList(step.scopeChildren(), inner);
                 });
    std::vector<std::string> shown;
    WorkflowRunner runner(
        m_desktop,
        [&](const RunEvent& event) {
            if (const auto* variable = std::get_if<VariableEvent>(&event))
                shown.push_back("variable " + variable->name + "=" + variable->value.text());
            if (const auto* log = std::get_if<LogEvent>(&event)) shown.push_back("log " + log->text);
        },
        std::move(handlers));
    const JSONValue steps = JSONValue::parse(R"([{"type":"open_browser","name":"Browse","activities":[
        {"type":"get_element","name":"Read","properties":{"selector":"#pw","attribute":"value","saveToVariable":"pw"}},
        {"type":"log","name":"Say","properties":{"message":"it is {{pw}}"}}]}])");
    RunSettings settings;
    settings.minimumStepGap = 0;
    const RunOutcome outcome =
        runner.run(Workflow("Flow", {Activity(*(*steps.asArray())[0].asObject())}), settings);
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::completed) << outcome.message;
    EXPECT_EQ(shown, (Lines{"variable pw=\u2022\u2022\u2022\u2022\u2022\u2022",
                            "log it is \u2022\u2022\u2022\u2022\u2022\u2022"}));
    EXPECT_EQ(runner.variables()->get("pw"), "s3cret");
}

} // namespace
} // namespace vantrel
