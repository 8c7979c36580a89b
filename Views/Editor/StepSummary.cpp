// Views/Editor/StepSummary.cpp: the summary of each step type.
#include "Views/Editor/StepSummary.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/StepReaders.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <string_view>

namespace vantrel::StepSummary {
namespace {

constexpr std::string_view kSeparator = " \u00B7 ";

bool isASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Each word's first letter upper case and the rest lower case, by Unicode word boundaries. Button names
// are short ASCII words ("right", "double"), which take a direct path; anything else goes through ICU.
std::string capitalised(std::string_view text) {
    bool simple = true;
    for (const char c : text)
        simple = simple && (isASCIILetter(c) || c == ' ');
    if (simple) {
        std::string result(text);
        bool wordStart = true;
        for (char& c : result) {
            if (c == ' ') {
                wordStart = true;
                continue;
            }
            const bool upper = c >= 'A' && c <= 'Z';
            if (wordStart && !upper) c = static_cast<char>(c - 'a' + 'A');
            if (!wordStart && upper) c = static_cast<char>(c - 'A' + 'a');
            wordStart = false;
        }
        return result;
    }
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    unicode.toTitle(nullptr, icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

std::string clickSummary(const Activity& activity, const std::optional<ElementSnapshot>& element) {
    std::string result;
    const std::string button = plainString(activity, "clickType").value_or("left");
    if (button != "left") result = capitalised(button) + " click";
    if (element) {
        if (!result.empty()) result += kSeparator;
        result += element->label();
        if (element->appName) {
            result += kSeparator;
            result += *element->appName;
        }
    }
    return result;
}

std::optional<std::string> typeSummary(const Activity& activity) {
    const JSONValue* sensitive = activity.property("sensitive");
    if (sensitive != nullptr && sensitive->boolValue().value_or(false)) return "Type securely";
    if (auto text = plainString(activity, "text")) return text;
    return plainString(activity, "value");
}

std::optional<std::string> hotkeySummary(const Activity& activity) {
    const auto keys = plainString(activity, "keys");
    if (!keys) return std::nullopt;
    if (const auto chord = KeyChord::parse(*keys)) return chord->displayText();
    return keys;
}

std::optional<std::string> firstText(const Activity& activity, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        if (auto text = plainString(activity, key)) return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> text(const Activity& activity) {
    const std::string type = activity.type();
    // Only clicks and hovers show their recorded element; rebuilding it is the costly part.
    if (type == "click") return clickSummary(activity, ElementSnapshot::from(activity));
    if (type == "type") return typeSummary(activity);
    if (type == "hotkey") return hotkeySummary(activity);
    if (type == "scroll") {
        const auto direction = plainString(activity, "direction");
        if (!direction) return std::nullopt;
        return *direction + ", " + std::to_string(plainInteger(activity, "amount").value_or(3)) + " lines";
    }
    if (type == "hover") {
        const std::optional<ElementSnapshot> element = ElementSnapshot::from(activity);
        if (!element) return std::nullopt;
        return element->label();
    }
    if (type == "delay") return std::to_string(plainInteger(activity, "duration").value_or(1000)) + "ms";
    if (type == "open_application") return plainString(activity, "path");
    if (type == "close_application") return firstText(activity, {"processName", "windowTitle"});
    if (type == "navigate_url" || type == "open_browser") return plainString(activity, "url");
    if (type == "focus_window" || type == "wait_window") return plainString(activity, "windowTitle");
    if (type == "set_variable") {
        return plainString(activity, "variableName").value_or("") + " = " +
               plainString(activity, "value").value_or("");
    }
    if (type == "log" || type == "message_box") return plainString(activity, "message");
    if (type == "comment") return plainString(activity, "text");
    if (type == "clipboard") {
        if (plainString(activity, "action") == "set")
            return "Copy: " + plainString(activity, "text").value_or("");
        return "Read into " + plainString(activity, "saveToVariable").value_or("variable");
    }
    return firstText(activity, {"operation", "url", "windowTitle"});
}

} // namespace vantrel::StepSummary
