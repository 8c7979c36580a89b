// WebDriver/WebDriverCommands.cpp: the session's commands: each a thin mapping onto one or two WebDriver
// endpoints and a fixed reading of the reply.
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/WebAddress.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <cassert>

namespace vantrel {

namespace {

std::string elementPath(const WebDriverSession::Element& element, std::string_view command) {
    return "/element/" + WebDriverSession::pathSegment(element.id) + "/" + std::string(command);
}

JSONValue actionsBody(JSONObject source) {
    return JSONValue(JSONObject{{"actions", JSONValue::Array{JSONValue(std::move(source))}}});
}

} // namespace

JSONValue WebDriverSession::call(std::string_view method, std::string_view path,
                                 const std::optional<JSONValue>& body, std::stop_token stop) {
    assert(!m_closed && "a closed session takes no command");
    JSONValue reply =
        request(m_connection, m_base, method, "/session/" + pathSegment(m_id) + std::string(path), body,
                kCommandTimeout, stop);
    if (JSONObject* members = reply.asObject()) {
        if (JSONValue* value = members->find("value")) return std::move(*value);
    }
    return JSONValue();
}

std::string WebDriverSession::navigate(std::string_view url, std::stop_token stop) {
    const std::optional<WebAddress> address = WebAddress::parse(url);
    if (!address || !address->isHTTP() || address->hasCredentials)
        throw StepFailure("Browser navigation requires an HTTP(S) URL without embedded credentials.");
    (void)call("POST", "/url", JSONValue(JSONObject{{"url", address->text}}), stop);
    return call("GET", "/url", std::nullopt, stop).stringValue().value_or(std::string(url));
}

std::vector<WebDriverSession::Element> WebDriverSession::find(std::string_view selector,
                                                              std::stop_token stop) {
    std::string_view strategy = "css selector";
    std::string_view expression = selector;
    if (selector.starts_with("xpath=")) {
        strategy = "xpath";
        expression.remove_prefix(6);
    } else if (selector.starts_with("css=")) {
        expression.remove_prefix(4);
    }
    return elements(
        call("POST", "/elements", JSONValue(JSONObject{{"using", strategy}, {"value", expression}}), stop));
}

bool WebDriverSession::displayed(const Element& element, std::stop_token stop) {
    return call("GET", elementPath(element, "displayed"), std::nullopt, stop).boolValue().value_or(false);
}

bool WebDriverSession::enabled(const Element& element, std::stop_token stop) {
    return call("GET", elementPath(element, "enabled"), std::nullopt, stop).boolValue().value_or(false);
}

bool WebDriverSession::selected(const Element& element, std::stop_token stop) {
    return call("GET", elementPath(element, "selected"), std::nullopt, stop).boolValue().value_or(false);
}

std::string WebDriverSession::text(const Element& element, std::stop_token stop) {
    return call("GET", elementPath(element, "text"), std::nullopt, stop).stringValue().value_or("");
}

std::string WebDriverSession::tag(const Element& element, std::stop_token stop) {
    return lowercased(
        call("GET", elementPath(element, "name"), std::nullopt, stop).stringValue().value_or(""));
}

std::optional<std::string> WebDriverSession::attribute(const Element& element, std::string_view name,
                                                       std::stop_token stop) {
    return call("GET", elementPath(element, "attribute/" + pathSegment(name)), std::nullopt, stop)
        .stringValue();
}

std::optional<std::string> WebDriverSession::property(const Element& element, std::string_view name,
                                                      std::stop_token stop) {
    const JSONValue value =
        call("GET", elementPath(element, "property/" + pathSegment(name)), std::nullopt, stop);
    if (value.isNull()) return std::nullopt;
    return WorkflowRunner::plainText(value);
}

void WebDriverSession::sendKeys(const Element& element, std::string_view text, std::stop_token stop) {
    (void)call("POST", elementPath(element, "value"), JSONValue(JSONObject{{"text", text}}), stop);
}

void WebDriverSession::clickElement(const Element& element, std::stop_token stop) {
    (void)call("POST", elementPath(element, "click"), std::nullopt, stop);
}

void WebDriverSession::keyActions(std::string_view text, std::stop_token stop) {
    const std::string characters = decodeUTF8Lossy(text);
    const std::vector<std::size_t> boundaries = graphemeBoundaries(characters);
    std::vector<std::string_view> pressed;
    for (std::size_t index = 0; index + 1 < boundaries.size(); ++index)
        pressed.push_back(std::string_view(characters)
                              .substr(boundaries[index], boundaries[index + 1] - boundaries[index]));
    JSONValue::Array actions;
    for (std::string_view character : pressed)
        actions.emplace_back(JSONObject{{"type", "keyDown"}, {"value", character}});
    // The first key pressed is the last released, as a person holds a modifier.
    for (auto character = pressed.rbegin(); character != pressed.rend(); ++character)
        actions.emplace_back(JSONObject{{"type", "keyUp"}, {"value", *character}});
    (void)call("POST", "/actions",
               actionsBody(JSONObject{{"type", "key"}, {"id", "keyboard"}, {"actions", std::move(actions)}}),
               stop);
    (void)call("DELETE", "/actions", std::nullopt, stop);
}

void WebDriverSession::pointer(const Element& element, Point offset, const std::vector<JSONValue>& actions,
                               std::stop_token stop) {
    JSONValue::Array chain;
    chain.reserve(actions.size() + 1);
    chain.emplace_back(JSONObject{{"type", "pointerMove"},
                                  {"origin", JSONObject{{std::string(kElementKey), element.id}}},
                                  {"x", offset.x},
                                  {"y", offset.y},
                                  {"duration", 0}});
    chain.insert(chain.end(), actions.begin(), actions.end());
    (void)call("POST", "/actions",
               actionsBody(JSONObject{{"type", "pointer"},
                                      {"id", "mouse"},
                                      {"parameters", JSONObject{{"pointerType", "mouse"}}},
                                      {"actions", std::move(chain)}}),
               stop);
    (void)call("DELETE", "/actions", std::nullopt, stop);
}

std::vector<WebDriverSession::Element> WebDriverSession::elements(const JSONValue& value) {
    std::vector<Element> found;
    const JSONValue::Array* array = value.asArray();
    if (array == nullptr) return found;
    for (const JSONValue& entry : *array) {
        if (const JSONValue* reference = entry[kElementKey]) {
            if (std::optional<std::string> id = reference->stringValue()) found.push_back({std::move(*id)});
        }
    }
    return found;
}

const WebDriverSession::KeyMap& WebDriverSession::keyMap() {
    // Shortcuts written for the command key mean the Control key here, as they do on the desktop.
    static const KeyMap keys = {
        {"ctrl", "\uE009"},   {"control", "\uE009"}, {"shift", "\uE008"},     {"alt", "\uE00A"},
        {"option", "\uE00A"}, {"cmd", "\uE009"},     {"command", "\uE009"},   {"meta", "\uE03D"},
        {"enter", "\uE007"},  {"return", "\uE006"},  {"tab", "\uE004"},       {"esc", "\uE00C"},
        {"escape", "\uE00C"}, {"space", "\uE00D"},   {"backspace", "\uE003"}, {"delete", "\uE017"},
        {"up", "\uE013"},     {"down", "\uE015"},    {"left", "\uE012"},      {"right", "\uE014"},
        {"home", "\uE011"},   {"end", "\uE010"},     {"pageup", "\uE00E"},    {"pagedown", "\uE00F"},
    };
    return keys;
}

std::string WebDriverSession::chord(const std::vector<std::string>& names) {
    std::string characters;
    for (const std::string& name : names) {
        const std::string lower = lowercased(name);
        if (const auto key = keyMap().find(lower); key != keyMap().end()) {
            characters += key->second;
        } else if (!lower.empty() && graphemeCount(lower) == 1) {
            characters += lower;
        } else {
            throw StepFailure("Unsupported browser shortcut key.");
        }
    }
    return characters;
}

} // namespace vantrel
