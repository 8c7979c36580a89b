// WebDriver/BrowserRouting.cpp: which steps inside Open Browser the browser runs instead of the desktop.
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

// Element and input steps that act on the page unless the step itself points at the desktop.
constexpr std::array<std::string_view, 11> kCandidates = {
    "set_value", "set_checked",  "select_item", "click",     "type",  "hover",
    "scroll",    "wait_element", "get_element", "read_text", "hotkey"};
// Shortcuts that only mean something to the desktop, found anywhere in a hotkey's keys.
constexpr std::array<std::string_view, 4> kDesktopShortcuts = {"cmd+tab", "alt+tab", "cmd+space", "win"};
// Selectors recorded from the desktop's accessibility tree.
constexpr std::array<std::string_view, 2> kDesktopSelectorPrefixes = {"uia:", "ax:"};

std::optional<std::string> textOf(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value != nullptr ? value->stringValue() : std::nullopt;
}

bool contains(const auto& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

bool WebDriverSession::isBrowserTarget(const Activity& step) {
    const std::string type = step.type();
    if (StepTypes::isBrowserTarget(type)) return true;
    if (!contains(kCandidates, type)) return false;
    if (type == "hotkey") {
        const std::string keys = lowercased(textOf(step, "keys").value_or(""));
        for (std::string_view shortcut : kDesktopShortcuts) {
            if (keys.find(shortcut) != std::string::npos) return false;
        }
    }
    if (type == "read_text") {
        if (const std::optional<std::string> source = textOf(step, "source"); source && *source != "element")
            return false;
    }
    const std::string engine = textOf(step, "selectorEngine").value_or("auto");
    if (engine == "browser") return true;
    if (engine != "auto" && engine != "selector") return false;
    if (const JSONValue* parts = step.property("selectorParts");
        parts != nullptr && parts->isArray() && !parts->asArray()->empty())
        return false;
    const std::string selector = lowercased(textOf(step, "selector").value_or(""));
    return std::none_of(kDesktopSelectorPrefixes.begin(), kDesktopSelectorPrefixes.end(),
                        [&](std::string_view prefix) { return selector.starts_with(prefix); });
}

} // namespace vantrel
