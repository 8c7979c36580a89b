// tests/WebDriver/WebDriverCommandsTest.cpp: the session's commands against a recording fake server: the
// requests each one sends and how it reads the reply.
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "WebDriver/FakeWebDriverServer.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using webdrivertest::FakeWebDriverServer;
using webdrivertest::Reply;
using Lines = std::vector<std::string>;

/// A session with the fake server as its driver: no driver program behind it.
class CommandSession : public WebDriverSession {
public:
    CommandSession(const std::string& base, const std::string& id)
        : WebDriverSession(base, id, "/tmp") {}
};

class WebDriverCommandsTest : public testing::Test {
protected:
    void reply(const std::string& method, const std::string& path, std::string body, int status = 200) {
        m_server.script(method, "/session/fake-session" + path, Reply{status, std::move(body)});
    }
    template <typename Call> std::string failureOf(Call call) {
        try {
            call();
        } catch (const StepFailure& failure) {
            return failure.message();
        }
        return "(no failure)";
    }

    FakeWebDriverServer m_server;
    CommandSession m_session{m_server.base(), m_server.sessionId()};
    const WebDriverSession::Element m_element{"el-1"};
};

TEST_F(WebDriverCommandsTest, CallGivesTheValueMember) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"value":{"a":[1,2]}})", R"({"a":[1,2]})"},
        {R"({"other":1})", "null"},
        {R"([1,2])", "null"},
        {"not json", "null"},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        reply("GET", "/title", body);
        EXPECT_EQ(m_session.call("GET", "/title", std::nullopt, {}).jsonText(), expected);
    }
    EXPECT_EQ(m_server.lines().back(), "GET /session/fake-session/title");
}

TEST_F(WebDriverCommandsTest, NavigateSendsTheParsedURLAndGivesTheReportedOne) {
    reply("GET", "/url", R"({"value":"https://example.com/after-redirect"})");
    EXPECT_EQ(m_session.navigate("HTTPS://Example.com", {}), "https://example.com/after-redirect");
    EXPECT_EQ(m_server.lines(), (Lines{R"(POST /session/fake-session/url {"url":"https://Example.com/"})",
                                       "GET /session/fake-session/url"}));
    // A reply without a text form gives the URL as it was asked for.
    reply("GET", "/url", R"({"value":null})");
    EXPECT_EQ(m_session.navigate("http://127.0.0.1:8080/a/./b?q=1#top", {}),
              "http://127.0.0.1:8080/a/./b?q=1#top");
    EXPECT_EQ(m_server.lines()[2],
              R"(POST /session/fake-session/url {"url":"http://127.0.0.1:8080/a/b?q=1#top"})");
}

TEST_F(WebDriverCommandsTest, NavigateRefusesBeforeAnyRequest) {
    for (const std::string url :
         {"http://user@example.com/", "https://user:secret@example.com/", "http://:secret@example.com/",
          "file:///etc/passwd", "ftp://example.com/file", "javascript:alert(1)", "example.com",
          " http://example.com", "", "http://exa mple.com/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(failureOf([&] { (void)m_session.navigate(url, {}); }),
                  "Browser navigation requires an HTTP(S) URL without embedded credentials.");
    }
    EXPECT_TRUE(m_server.lines().empty());
}

TEST_F(WebDriverCommandsTest, FindChoosesTheStrategyByExactPrefix) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"xpath=//div[@id='a']", R"({"using":"xpath","value":"//div[@id='a']"})"},
        {"css=div.a > b", R"({"using":"css selector","value":"div.a > b"})"},
        {"XPATH=//div", R"({"using":"css selector","value":"XPATH=//div"})"},
        {"#plain", R"({"using":"css selector","value":"#plain"})"},
        {"", R"({"using":"css selector","value":""})"},
        {"xpath=", R"({"using":"xpath","value":""})"},
        {" css=a", R"({"using":"css selector","value":" css=a"})"},
    };
    for (const auto& [selector, body] : cases) {
        SCOPED_TRACE(selector);
        m_server.clearRequests();
        (void)m_session.find(selector, {});
        EXPECT_EQ(m_server.lines(), Lines{"POST /session/fake-session/elements " + body});
    }
}

TEST_F(WebDriverCommandsTest, FindKeepsTheElementReferencesInOrder) {
    reply(
        "POST", "/elements",
        R"({"value":[{"element-6066-11e4-a52e-4f735466cecf":"a"},{"ELEMENT":"legacy"},)"
        R"({"element-6066-11e4-a52e-4f735466cecf":null},{"element-6066-11e4-a52e-4f735466cecf":7},)"
        R"("text",{"element-6066-11e4-a52e-4f735466cecf":{"id":"x"}},{"element-6066-11e4-a52e-4f735466cecf":"b"}]})");
    const std::vector<WebDriverSession::Element> found = m_session.find("a", {});
    EXPECT_EQ(found, (std::vector<WebDriverSession::Element>{{"a"}, {"7"}, {"b"}}));
    reply("POST", "/elements", R"({"value":{"element-6066-11e4-a52e-4f735466cecf":"a"}})");
    EXPECT_TRUE(m_session.find("a", {}).empty());
}

TEST_F(WebDriverCommandsTest, StateReadsTakeTheTruthOfTheValue) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true}, {R"("YES")", true}, {R"("1")", true},      {R"("True")", true},
        {"2", true},    {"false", false},   {R"("no")", false},    {"null", false},
        {"{}", false},  {"0", false},       {R"(" true")", false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        for (const std::string state : {"displayed", "enabled", "selected"})
            reply("GET", "/element/el-1/" + state, R"({"value":)" + value + "}");
        EXPECT_EQ(m_session.displayed(m_element, {}), expected);
        EXPECT_EQ(m_session.enabled(m_element, {}), expected);
        EXPECT_EQ(m_session.selected(m_element, {}), expected);
    }
}

TEST_F(WebDriverCommandsTest, TextTagAttributeAndPropertyReadings) {
    struct Case {
        std::string value;
        std::string text;
        std::string tag;
        std::optional<std::string> attribute;
        std::optional<std::string> property;
    };
    const std::vector<Case> cases = {
        {R"("Hello World")", "Hello World", "hello world", "Hello World", "Hello World"},
        {"3", "3", "3", "3", "3"},
        {"2.5", "2.5", "2.5", "2.5", "2.5"},
        {"true", "true", "true", "true", "true"},
        {"null", "", "", std::nullopt, std::nullopt},
        {R"({"b":1,"a":"x"})", "", "", std::nullopt, R"({"a":"x","b":1})"},
        {"[1,2]", "", "", std::nullopt, "[1,2]"},
        {R"("DIV")", "DIV", "div", "DIV", "DIV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string body = R"({"value":)" + c.value + "}";
        reply("GET", "/element/el-1/text", body);
        reply("GET", "/element/el-1/name", body);
        reply("GET", "/element/el-1/attribute/href", body);
        reply("GET", "/element/el-1/property/value", body);
        EXPECT_EQ(m_session.text(m_element, {}), c.text);
        EXPECT_EQ(m_session.tag(m_element, {}), c.tag);
        EXPECT_EQ(m_session.attribute(m_element, "href", {}), c.attribute);
        EXPECT_EQ(m_session.property(m_element, "value", {}), c.property);
    }
}

TEST_F(WebDriverCommandsTest, VariableSegmentsNeverChangeTheEndpoint) {
    struct Case {
        std::string elementId;
        std::string name;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"el-1", "data-x", "/session/fake-session/element/el-1/attribute/data-x"},
        {"el-1", "../../url", "/session/fake-session/element/el-1/attribute/..%2F..%2Furl"},
        {"el-1", "..", "/session/fake-session/element/el-1/attribute/%2E%2E"},
        {"el-1", ".", "/session/fake-session/element/el-1/attribute/%2E"},
        {"el-1", "a?b#c", "/session/fake-session/element/el-1/attribute/a%3Fb%23c"},
        {"el-1", "100%", "/session/fake-session/element/el-1/attribute/100%25"},
        {"el-1", "x.y", "/session/fake-session/element/el-1/attribute/x.y"},
        {"el-1", "na me\u00e9", "/session/fake-session/element/el-1/attribute/na%20me%C3%A9"},
        {"a/b", "id", "/session/fake-session/element/a%2Fb/attribute/id"},
        {"..", "id", "/session/fake-session/element/%2E%2E/attribute/id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)m_session.attribute({c.elementId}, c.name, {});
        EXPECT_EQ(m_server.requests().back().target, c.target);
        (void)m_session.property({c.elementId}, c.name, {});
        std::string propertyTarget = c.target;
        propertyTarget.replace(propertyTarget.find("/attribute/"), 11, "/property/");
        EXPECT_EQ(m_server.requests().back().target, propertyTarget);
    }
    // The session id is a segment too.
    CommandSession odd(m_server.base(), "id/with?odd#parts");
    (void)odd.text(m_element, {});
    EXPECT_EQ(m_server.requests().back().target, "/session/id%2Fwith%3Fodd%23parts/element/el-1/text");
}

TEST_F(WebDriverCommandsTest, SendKeysAndClick) {
    m_session.sendKeys(m_element, "typed \"text\"", {});
    m_session.clickElement(m_element, {});
    EXPECT_EQ(m_server.lines(),
              (Lines{R"(POST /session/fake-session/element/el-1/value {"text":"typed \"text\""})",
                     "POST /session/fake-session/element/el-1/click {}"}));
}

TEST_F(WebDriverCommandsTest, KeyActionsPressInOrderAndReleaseInReverse) {
    m_session.keyActions("\uE009a", {});
    const std::string control = "\uE009";
    EXPECT_EQ(
        m_server.lines(),
        (Lines{
            "POST /session/fake-session/actions "
            R"({"actions":[{"actions":[{"type":"keyDown","value":")" +
                control +
                R"("},{"type":"keyDown","value":"a"},{"type":"keyUp","value":"a"},{"type":"keyUp","value":")" +
                control + R"("}],"id":"keyboard","type":"key"}]})",
            "DELETE /session/fake-session/actions"}));
    // A user-perceived character is one key, whatever its code points.
    m_server.clearRequests();
    m_session.keyActions("e\u0301", {});
    EXPECT_EQ(m_server.lines().front(), "POST /session/fake-session/actions "
                                        R"({"actions":[{"actions":[{"type":"keyDown","value":"e)"
                                        "\u0301"
                                        R"("},{"type":"keyUp","value":"e)"
                                        "\u0301"
                                        R"("}],"id":"keyboard","type":"key"}]})");
    // Nothing to press still releases.
    m_server.clearRequests();
    m_session.keyActions("", {});
    EXPECT_EQ(m_server.lines(), (Lines{"POST /session/fake-session/actions "
                                       R"({"actions":[{"actions":[],"id":"keyboard","type":"key"}]})",
                                       "DELETE /session/fake-session/actions"}));
}

TEST_F(WebDriverCommandsTest, FailedActionsAreNotReleased) {
    reply("POST", "/actions", R"({"value":{"error":"invalid argument","message":"bad action\ndetails"}})",
          400);
    EXPECT_EQ(failureOf([&] { m_session.keyActions("a", {}); }), "bad action");
    EXPECT_EQ(failureOf([&] { m_session.pointer(m_element, {0, 0}, {}, {}); }), "bad action");
    for (const std::string& line : m_server.lines())
        EXPECT_TRUE(line.starts_with("POST")) << line;
}

TEST_F(WebDriverCommandsTest, PointerMovesToTheElementFirst) {
    m_session.pointer(m_element, {3, -2.5},
                      {JSONValue(JSONObject{{"type", "pointerDown"}, {"button", 0}}),
                       JSONValue(JSONObject{{"type", "pause"}, {"duration", 50}}),
                       JSONValue(JSONObject{{"type", "pointerUp"}, {"button", 0}})},
                      {});
    EXPECT_EQ(
        m_server.lines(),
        (Lines{
            "POST /session/fake-session/actions "
            R"({"actions":[{"actions":[{"duration":0,"origin":{"element-6066-11e4-a52e-4f735466cecf":"el-1"},)"
            R"("type":"pointerMove","x":3,"y":-2.5},{"button":0,"type":"pointerDown"},)"
            R"({"duration":50,"type":"pause"},{"button":0,"type":"pointerUp"}],"id":"mouse",)"
            R"("parameters":{"pointerType":"mouse"},"type":"pointer"}]})",
            "DELETE /session/fake-session/actions"}));
}

TEST_F(WebDriverCommandsTest, ErrorsOfTheDriverPassThroughCommands) {
    reply("GET", "/element/gone/text",
          R"({"value":{"error":"stale element reference","message":"stale element reference: gone\nstack"}})",
          404);
    EXPECT_EQ(failureOf([&] { (void)m_session.text({"gone"}, {}); }), "stale element reference: gone");
}

TEST_F(WebDriverCommandsTest, CloseSendsTheDeleteEvenForAStoppedRun) {
    m_session.close();
    m_session.close();
    EXPECT_EQ(m_server.lines(), Lines{"DELETE /session/fake-session"});
}

TEST(WebDriverKeysTest, ChordOfKeyNames) {
    struct Case {
        std::vector<std::string> names;
        std::string expected; // or "fails"
    };
    const std::vector<Case> cases = {
        {{"cmd", "S"}, "\uE009s"}, // the command key means Control here
        {{"Command", "a"}, "\uE009a"},
        {{"meta", "x"}, "\uE03Dx"},
        {{"CTRL", "shift", "t"}, "\uE009\uE008t"},
        {{"enter"}, "\uE007"},
        {{"return"}, "\uE006"},
        {{"delete"}, "\uE017"},
        {{"option", "Esc", "escape"}, "\uE00A\uE00C\uE00C"},
        {{"\u00c9"}, "\u00e9"},
        {{"+"}, "+"},
        {{}, ""},
        {{"F5"}, "fails"},
        {{"ctrl", "ab"}, "fails"},
        {{""}, "fails"},
        {{"pgup"}, "fails"},
    };
    for (const Case& c : cases) {
        std::string outcome;
        try {
            outcome = WebDriverSession::chord(c.names);
        } catch (const StepFailure& failure) {
            EXPECT_STREQ(failure.what(), "Unsupported browser shortcut key.");
            outcome = "fails";
        }
        EXPECT_EQ(outcome, c.expected) << testing::PrintToString(c.names);
    }
}

TEST(WebDriverKeysTest, KeyMapHoldsTheTwentyFourNames) {
    const WebDriverSession::KeyMap& keys = WebDriverSession::keyMap();
    EXPECT_EQ(keys.size(), 24U);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ctrl", "\uE009"},   {"control", "\uE009"}, {"shift", "\uE008"},     {"alt", "\uE00A"},
        {"option", "\uE00A"}, {"cmd", "\uE009"},     {"command", "\uE009"},   {"meta", "\uE03D"},
        {"enter", "\uE007"},  {"return", "\uE006"},  {"tab", "\uE004"},       {"esc", "\uE00C"},
        {"escape", "\uE00C"}, {"space", "\uE00D"},   {"backspace", "\uE003"}, {"delete", "\uE017"},
        {"up", "\uE013"},     {"down", "\uE015"},    {"left", "\uE012"},      {"right", "\uE014"},
        {"home", "\uE011"},   {"end", "\uE010"},     {"pageup", "\uE00E"},    {"pagedown", "\uE00F"}};
    for (const auto& [name, character] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(keys.contains(name));
        EXPECT_EQ(keys.at(name), character);
    }
}

} // namespace
} // namespace vantrel
