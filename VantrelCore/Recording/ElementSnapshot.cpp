// Recording/ElementSnapshot.cpp: element labels, selectors and the step-property form of a snapshot.
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "VantrelCore/Recording/TextPrefixInternal.h"
#include "VantrelCore/Support/HashCombine.h"
#include "VantrelCore/Support/Text.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

using TextField = std::optional<std::string> ElementSnapshot::*;

struct SelectorField {
    std::string_view key;
    TextField field;
    std::string_view label;
    bool enabled;
};

constexpr std::array<SelectorField, 8> kParts = {{
    {"bundle_id", &ElementSnapshot::bundleId, "Application", true},
    {"app_name", &ElementSnapshot::appName, "Application name", false},
    {"window", &ElementSnapshot::windowTitle, "Window", false},
    {"role", &ElementSnapshot::role, "Role", true},
    {"subrole", &ElementSnapshot::subrole, "Subrole", false},
    {"identifier", &ElementSnapshot::identifier, "Identifier", true},
    {"title", &ElementSnapshot::title, "Title", true},
    {"description", &ElementSnapshot::descriptionText, "Description", true},
}};

struct SelectorPair {
    std::string_view name;
    TextField field;
};

constexpr std::array<SelectorPair, 5> kSelectorPairs = {{
    {"app", &ElementSnapshot::bundleId},
    {"role", &ElementSnapshot::role},
    {"id", &ElementSnapshot::identifier},
    {"title", &ElementSnapshot::title},
    {"desc", &ElementSnapshot::descriptionText},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kRoleWords = {{
    {"AXButton", "button"},
    {"AXPopUpButton", "button"},
    {"AXMenuButton", "button"},
    {"AXTextField", "text field"},
    {"AXSearchField", "text field"},
    {"AXComboBox", "text field"},
    {"AXTextArea", "text area"},
    {"AXCheckBox", "checkbox"},
    {"AXRadioButton", "option"},
    {"AXMenuItem", "menu item"},
    {"AXMenuBarItem", "menu item"},
    {"AXLink", "link"},
    {"AXRow", "row"},
    {"AXCell", "row"},
    {"AXTab", "tab"},
    {"AXTabGroup", "tab"},
    {"AXWindow", "window"},
    {"AXStaticText", "text"},
    {"AXImage", "image"},
    {"AXSlider", "slider"},
    {"AXWebArea", "web page"},
}};

// These parts describe where the element lives rather than what it is, so they are used whatever
// their switch says.
bool isAlwaysUsed(std::string_view key) {
    return key == "app_name" || key == "window" || key == "subrole";
}

bool isPresent(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::size_t hashText(const std::optional<std::string>& text) {
    return text ? hashCombine(1, std::hash<std::string>{}(*text)) : 0;
}

// An optional text field of the coded form: absent or null leaves it out; any other kind is invalid.
bool readCodedText(const JSONValue& object, std::string_view key, std::optional<std::string>& field) {
    const JSONValue* value = object[key];
    if (value == nullptr || value->isNull()) return true;
    const std::string* text = value->asString();
    if (text == nullptr) return false;
    field = *text;
    return true;
}

// The member's `stringValue`, without copying a member that is text already; `storage` keeps a
// converted reading alive.
std::optional<std::string_view> textView(const JSONValue* value, std::optional<std::string>& storage) {
    if (value == nullptr) return std::nullopt;
    if (const std::string* text = value->asString()) return std::string_view(*text);
    storage = value->stringValue();
    if (!storage) return std::nullopt;
    return std::string_view(*storage);
}

} // namespace

std::size_t ElementSnapshot::hash() const {
    std::size_t seed = 0;
    for (const SelectorField& part : kParts)
        seed = hashCombine(seed, hashText(this->*part.field));
    seed = hashCombine(seed, std::hash<std::int32_t>{}(pid));
    seed = hashCombine(seed, frame ? hashCombine(1, frame->hash()) : 0);
    return hashCombine(seed, isSecure ? 1 : 0);
}

std::string ElementSnapshot::friendlyRole(const std::optional<std::string>& role) {
    if (!role) return "element";
    for (const auto& [name, word] : kRoleWords) {
        if (*role == name) return std::string(word);
    }
    std::string stripped;
    std::string_view rest = *role;
    for (std::size_t at = rest.find("AX"); at != std::string_view::npos; at = rest.find("AX")) {
        stripped.append(rest.substr(0, at));
        rest.remove_prefix(at + 2);
    }
    stripped.append(rest);
    return lowercased(stripped);
}

std::string ElementSnapshot::label() const {
    for (const std::optional<std::string>* candidate : {&title, &descriptionText, &identifier}) {
        if (!*candidate) continue;
        const std::string_view name = trimWhitespace(**candidate);
        if (name.empty()) continue;
        return "\u201C" + recording::firstGraphemes(name, 40) + "\u201D " + friendlyRole(role);
    }
    return friendlyRole(role);
}

std::vector<JSONValue> ElementSnapshot::selectorParts() const {
    std::vector<JSONValue> parts;
    for (const SelectorField& part : kParts) {
        const std::optional<std::string>& value = this->*part.field;
        if (!isPresent(value)) continue;
        // Members in key order, so the object is built without sorting (recording makes many of these).
        std::vector<JSONObject::Member> members;
        members.reserve(4);
        members.emplace_back("enabled", part.enabled);
        members.emplace_back("key", part.key);
        members.emplace_back("label", part.label);
        members.emplace_back("value", *value);
        parts.emplace_back(JSONObject::fromMembers(std::move(members)));
    }
    return parts;
}

std::string ElementSnapshot::selectorString() const {
    std::string selector = "ax:";
    bool first = true;
    for (const SelectorPair& pair : kSelectorPairs) {
        const std::optional<std::string>& value = this->*pair.field;
        if (!isPresent(value)) continue;
        if (!first) selector += ';';
        first = false;
        selector.append(pair.name).append("=").append(*value);
    }
    return selector;
}

void ElementSnapshot::apply(Activity& step, const std::optional<Point>& point) const {
    JSONObject properties = step.properties();
    apply(properties, point);
    step.setProperties(std::move(properties));
}

void ElementSnapshot::apply(JSONObject& properties, const std::optional<Point>& point) const {
    properties.set("platform", "macos");
    properties.set("selectorEngine", "auto");
    properties.set("selector", selectorString());
    properties.set("selectorParts", JSONValue(selectorParts()));
    if (windowTitle) properties.set("windowTitle", *windowTitle);
    if (appName) properties.set("applicationName", *appName);
    if (frame) properties.set("elementRect", frame->json());
    if (point) {
        properties.set("x", std::round(point->x));
        properties.set("y", std::round(point->y));
    }
}

std::optional<ElementSnapshot> ElementSnapshot::from(const Activity& step) {
    const JSONValue* partsValue = step.property("selectorParts");
    const JSONValue::Array* parts = partsValue ? partsValue->asArray() : nullptr;
    if (parts == nullptr || parts->empty()) return std::nullopt;

    ElementSnapshot snapshot;
    bool anchored = false;
    for (const JSONValue& part : *parts) {
        const JSONObject* object = part.asObject();
        if (object == nullptr || object->empty()) continue;
        // One pass over the part's few members instead of a lookup per name: every click summary
        // rebuilds its element from these parts.
        const JSONValue* keyValue = nullptr;
        const JSONValue* valueValue = nullptr;
        const JSONValue* enabledValue = nullptr;
        for (const auto& [name, member] : *object) {
            if (name == "key")
                keyValue = &member;
            else if (name == "value")
                valueValue = &member;
            else if (name == "enabled")
                enabledValue = &member;
        }
        std::optional<std::string> keyStorage;
        std::optional<std::string> valueStorage;
        const std::optional<std::string_view> key = textView(keyValue, keyStorage);
        const std::optional<std::string_view> value = textView(valueValue, valueStorage);
        if (!key || !value) continue;
        const std::optional<bool> enabled = enabledValue ? enabledValue->boolValue() : std::nullopt;
        if (enabled == false && !isAlwaysUsed(*key)) continue;
        for (const SelectorField& field : kParts) {
            if (field.key != *key) continue;
            snapshot.*field.field = std::string(*value);
            if (field.key == "bundle_id" || field.key == "role") anchored = true;
            break;
        }
    }
    if (!anchored) return std::nullopt;
    snapshot.frame = Rect::from(step.property("elementRect"));
    return snapshot;
}

bool ElementSnapshot::sameTarget(const ElementSnapshot& other) const {
    return pid == other.pid && role == other.role && identifier == other.identifier && title == other.title &&
           frame == other.frame;
}

bool ElementSnapshot::isDockApplication() const {
    return bundleId == "com.apple.dock" && role == "AXDockItem" && subrole == "AXApplicationDockItem" &&
           isPresent(title);
}

JSONValue ElementSnapshot::codedJSON() const {
    JSONObject object;
    if (bundleId) object.set("bundleId", *bundleId);
    if (appName) object.set("appName", *appName);
    object.set("pid", static_cast<int>(pid));
    if (windowTitle) object.set("windowTitle", *windowTitle);
    if (role) object.set("role", *role);
    if (subrole) object.set("subrole", *subrole);
    if (title) object.set("title", *title);
    if (identifier) object.set("identifier", *identifier);
    if (descriptionText) object.set("descriptionText", *descriptionText);
    if (frame) object.set("frame", frame->codedJSON());
    object.set("isSecure", isSecure);
    return object;
}

std::optional<ElementSnapshot> ElementSnapshot::fromCodedJSON(const JSONValue& value) {
    if (!value.isObject()) return std::nullopt;
    ElementSnapshot snapshot;
    const JSONValue* pidValue = value["pid"];
    const std::optional<double> pidNumber = pidValue ? pidValue->asNumber() : std::nullopt;
    if (!pidNumber || *pidNumber != std::trunc(*pidNumber) ||
        *pidNumber < std::numeric_limits<std::int32_t>::min() ||
        *pidNumber > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    snapshot.pid = static_cast<std::int32_t>(*pidNumber);
    const JSONValue* secureValue = value["isSecure"];
    const std::optional<bool> secure = secureValue ? secureValue->asBool() : std::nullopt;
    if (!secure) return std::nullopt;
    snapshot.isSecure = *secure;
    if (!readCodedText(value, "bundleId", snapshot.bundleId) ||
        !readCodedText(value, "appName", snapshot.appName) ||
        !readCodedText(value, "windowTitle", snapshot.windowTitle) ||
        !readCodedText(value, "role", snapshot.role) || !readCodedText(value, "subrole", snapshot.subrole) ||
        !readCodedText(value, "title", snapshot.title) ||
        !readCodedText(value, "identifier", snapshot.identifier) ||
        !readCodedText(value, "descriptionText", snapshot.descriptionText)) {
        return std::nullopt;
    }
    if (const JSONValue* frameValue = value["frame"]; frameValue && !frameValue->isNull()) {
        snapshot.frame = Rect::fromCodedJSON(*frameValue);
        if (!snapshot.frame) return std::nullopt;
    }
    return snapshot;
}

} // namespace vantrel
