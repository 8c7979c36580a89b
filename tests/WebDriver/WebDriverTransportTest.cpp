// tests/WebDriver/WebDriverTransportTest.cpp: the one HTTP transport to a driver, against a recording fake
// server: bodies and fields, error replies, replies that are not JSON, the reply cap, time-outs, stops,
// the kept connection, the proxy and the loopback rule.
#include "TestSupport/EnvironmentValue.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/FakeWebDriverServer.h"
#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using webdrivertest::FakeWebDriverServer;
using webdrivertest::RecordedRequest;
using webdrivertest::Reply;

class WebDriverTransportTest : public testing::Test {
protected:
    JSONValue request(std::string_view method, std::string_view path,
                      const std::optional<JSONValue>& body = {}, std::chrono::milliseconds timeout = 10s,
                      std::stop_token stop = {}) {
        return WebDriverSession::request(m_connection, m_server.base(), method, path, body, timeout, stop);
    }
    /// The failure text of a request, or "(no failure)".
    std::string failureOf(std::string_view method, std::string_view path,
                          std::chrono::milliseconds timeout = 10s) {
        try {
            (void)request(method, path, std::nullopt, timeout);
        } catch (const StepFailure& failure) {
            return failure.message();
        }
        return "(no failure)";
    }
    RecordedRequest last() const { return m_server.requests().back(); }

    FakeWebDriverServer m_server;
    HTTPClient::Connection m_connection;
};

TEST_F(WebDriverTransportTest, BodiesAndTheOnlyFieldsSent) {
    struct Case {
        std::string name;
        std::string method;
        std::optional<JSONValue> body;
        std::string sentBody;
        bool hasContentType;
    };
    const std::vector<Case> cases = {
        {"PostWithoutBody", "POST", std::nullopt, "{}", true},
        {"GetWithoutBody", "GET", std::nullopt, "", false},
        {"DeleteWithoutBody", "DELETE", std::nullopt, "", false},
        // Compact, keys sorted, slashes as they are, whole numbers without a fraction.
        {"PostWithBody", "POST", JSONValue(JSONObject{{"z", 1.0}, {"a", "x/y"}, {"n", 2.5}}),
         R"({"a":"x/y","n":2.5,"z":1})", true},
        {"DeleteWithBody", "DELETE", JSONValue(JSONObject{{"k", true}}), R"({"k":true})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)request(c.method, "/session/s/thing", c.body);
        const RecordedRequest sent = last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, "/session/s/thing");
        EXPECT_EQ(sent.body, c.sentBody);
        std::vector<std::string> names;
        for (const auto& [name, value] : sent.headers)
            names.push_back(name);
        // Nothing of the client's own: no user agent, no Accept, no encodings, no Expect.
        if (c.hasContentType) {
            EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
            EXPECT_EQ(names, (std::vector<std::string>{"content-length", "content-type", "host"}));
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"host"});
        }
    }
}

TEST_F(WebDriverTransportTest, RepliesAndErrorReplies) {
    struct Case {
        std::string name;
        Reply reply;
        std::string expected; // the parsed reply's JSON text, or "fails: " and the message
    };
    const std::vector<Case> cases = {
        {"WholeReplyNotOnlyValue",
         {200, R"({"value":{"a":1},"other":true})"},
         R"({"other":true,"value":{"a":1}})"},
        {"SuccessNotJSONIsNull", {200, "<html>not json</html>", "text/html"}, "null"},
        {"EmptySuccessIsNull", {200, ""}, "null"},
        {"RedirectIsNotFollowed", {302, R"({"value":"moved"})"}, R"({"value":"moved"})"},
        {"StatusBelow400Succeeds", {399, R"({"value":1})"}, R"({"value":1})"},
        {"IllFormedUTF8IsReplaced",
         {200, "{\"value\":\"a\xff"
               "b\"}"},
         "{\"value\":\"a\xEF\xBF\xBD"
         "b\"}"},
        {"FirstLineOfTheMessage",
         {500, R"({"value":{"error":"unknown error","message":"first line\nsecond line\nthird"}})"},
         "fails: first line"},
        {"MessageWithoutLineFeed",
         {404, R"({"value":{"error":"no such element","message":"no such element"}})"},
         "fails: no such element"},
        {"NumberMessageByItsText", {400, R"({"value":{"message":42}})"}, "fails: 42"},
        {"ObjectMessageIsNone", {400, R"({"value":{"message":{"text":"x"}}})"}, "fails: WebDriver error 400"},
        {"ErrorNotJSON", {500, "Internal Server Error", "text/plain"}, "fails: WebDriver error 500"},
        {"ErrorWithoutMessage",
         {404, R"({"value":{"error":"unknown command"}})"},
         "fails: WebDriver error 404"},
        {"StatusExactly400", {400, R"({"value":null})"}, "fails: WebDriver error 400"},
        // A failure always says something: where the driver's first line says nothing, the status.
        {"EmptyMessage",
         {500, R"({"value":{"error":"unknown error","message":""}})"},
         "fails: WebDriver error 500"},
        {"MessageStartingWithALineFeed",
         {500, R"({"value":{"message":"\nstacktrace:\n#0 0x55d"}})"},
         "fails: WebDriver error 500"},
        {"MessageOfBlanksOnItsFirstLine",
         {404, R"({"value":{"message":" \t\r\nsecond"}})"},
         "fails: WebDriver error 404"},
        // What the driver sent is stated whole: a NUL in it neither cuts the sentence nor stands for words.
        {"MessageOfANul", {400, R"({"value":{"message":"\u0000"}})"}, "fails: WebDriver error 400"},
        {"MessageOfControlCharactersAndBlanks",
         {500, R"({"value":{"message":"\u0000 \u0007\t\u007f\r\nsecond"}})"},
         "fails: WebDriver error 500"},
        {"NulAndControlCharactersInsideTheMessageAreSpaces",
         {404, R"({"value":{"message":"no such\u0000element\u001bhere\r\nstack"}})"},
         "fails: no such element here "},
        {"MessageWithLeadingSpaceKeepsIt",
         {400, R"({"value":{"message":"  indented"}})"},
         "fails:   indented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.script("GET", "/reply", c.reply);
        std::string outcome;
        try {
            outcome = request("GET", "/reply").jsonText();
        } catch (const StepFailure& failure) {
            outcome = "fails: " + failure.message();
        }
        EXPECT_EQ(outcome, c.expected);
    }
}

TEST_F(WebDriverTransportTest, ReplyOverTheCapFailsRatherThanBeingCut) {
    std::string huge = R"({"value":")" + std::string(WebDriverSession::kReplyLimit, 'x') + R"("})";
    m_server.script("GET", "/huge", {200, std::move(huge)});
    EXPECT_EQ(failureOf("GET", "/huge"), "The browser driver's reply is larger than 64 MiB.");
    // The connection stays usable for the next command.
    EXPECT_EQ(request("GET", "/status")["value"]->jsonText(),
              R"({"message":"The fake driver is ready.","ready":true})");
}

TEST_F(WebDriverTransportTest, CommandsShareOneKeptConnection) {
    for (int index = 0; index < 5; ++index)
        (void)request(index % 2 == 0 ? "GET" : "POST", "/session/s/url");
    const std::vector<RecordedRequest> sent = m_server.requests();
    ASSERT_EQ(sent.size(), 5U);
    for (const RecordedRequest& one : sent)
        EXPECT_EQ(one.remotePort, sent.front().remotePort);
    // A separate connection object is a separate connection.
    HTTPClient::Connection other;
    (void)WebDriverSession::request(other, m_server.base(), "GET", "/status", std::nullopt, 10s, {});
    EXPECT_NE(last().remotePort, sent.front().remotePort);
}

TEST_F(WebDriverTransportTest, PathIsSentExactlyAsGiven) {
    // The transport never resolves "." or ".." segments: encoded names keep their place.
    for (const std::string path :
         {"/session/s/element/e/attribute/%2E%2E", "/session/s/element/e/attribute/.",
          "/session/s/element/a/../b", "/session/s//x"}) {
        SCOPED_TRACE(path);
        (void)request("GET", path);
        EXPECT_EQ(last().target, path);
    }
}

TEST_F(WebDriverTransportTest, IdleTimeOutEndsAWaitForAnAnswer) {
    m_server.script("GET", "/slow", {200, R"({"value":1})", "application/json", true});
    EXPECT_EQ(failureOf("GET", "/slow", 300ms), "HTTP request timed out; no retry was made.");
    m_server.release();
    // The abandoned exchange left nothing behind on the connection.
    EXPECT_EQ(request("GET", "/status")["value"]->jsonText(),
              R"({"message":"The fake driver is ready.","ready":true})");
}

TEST_F(WebDriverTransportTest, StopEndsAWaitForAnAnswer) {
    m_server.script("GET", "/slow", {200, R"({"value":1})", "application/json", true});
    std::stop_source stop;
    std::thread stopper([&] {
        m_server.waitForRequests(1);
        stop.request_stop();
    });
    bool cancelled = false;
    try {
        (void)request("GET", "/slow", std::nullopt, 60s, stop.get_token());
    } catch (const Cancelled&) {
        cancelled = true;
    }
    stopper.join();
    EXPECT_TRUE(cancelled);
}

TEST_F(WebDriverTransportTest, RefusedConnectionIsTheTransportsFailure) {
    const int port = WebDriverSession::freePort();
    try {
        (void)WebDriverSession::request(m_connection, "http://127.0.0.1:" + std::to_string(port), "GET",
                                        "/status", std::nullopt, 2s, {});
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("onnect"), std::string::npos) << failure.what();
    }
}

TEST_F(WebDriverTransportTest, OnlyTheLoopbackIsReached) {
    for (const std::string base :
         {"http://localhost:4444", "http://example.com:80", "https://127.0.0.1:4444",
          "http://127.0.0.1:4444/x", "http://127.0.0.1", "http://user@127.0.0.1:4444"}) {
        SCOPED_TRACE(base);
        try {
            (void)WebDriverSession::request(m_connection, base, "GET", "/status", std::nullopt, 2s, {});
            ADD_FAILURE() << "no failure";
        } catch (const StepFailure& failure) {
            EXPECT_STREQ(failure.what(), "A browser driver is reached only on 127.0.0.1.");
        }
    }
}

using SavedEnvironment = testsupport::EnvironmentValue;

TEST_F(WebDriverTransportTest, NoProxyNamedInTheEnvironmentIsUsed) {
    // A proxy that would answer every request in the driver's place.
    FakeWebDriverServer proxy(0, "proxy-session");
    const SavedEnvironment savedHTTP("http_proxy");
    const SavedEnvironment savedAll("ALL_PROXY");
    const SavedEnvironment savedNo("no_proxy");
    ASSERT_TRUE(setEnvironment("http_proxy", proxy.base()));
    ASSERT_TRUE(setEnvironment("ALL_PROXY", proxy.base()));
    ASSERT_TRUE(setEnvironment("no_proxy", ""));
    (void)request("POST", "/session");
    EXPECT_TRUE(proxy.requests().empty());
    EXPECT_EQ(m_server.lines(), std::vector<std::string>{"POST /session {}"});
}

} // namespace
} // namespace vantrel
