// WebDriver/BrowserRouting.cpp: which steps inside Open Browser the browser runs instead of the desktop.
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <algorithm>
#include <array>

namespace vantrel {

namespace {

// Shortcuts that only mean something to the desktop, found anywhere in a hotkey's keys.
constexpr std::array<std::string_view, 4> kDesktopShortcuts = {"cmd+tab", "alt+tab", "cmd+space", "win"};
// Selectors recorded from the desktop's accessibility tree.
constexpr std::array<std::string_view, 2> kDesktopSelectorPrefixes = {"uia:", "ax:"};

} // namespace

bool WebDriverSession::isBrowserTarget(const Activity& step) {
    return isBrowserTarget(step, StepTypes::of(step.type()));
}

bool WebDriverSession::isBrowserTarget(const Activity& step, const StepType& row) {
    const std::string_view type = row.name;
    // Element and input steps act on the page unless the step itself points at the desktop.
    const BrowserRoute route = row.browserRoute;
    if (route != BrowserRoute::byTarget) return route == BrowserRoute::session;
    // These two look at a field of their own type's.
    if (type == "hotkey") {
        const std::string keys = lowercased(plainString(step, "keys").value_or(""));
        for (std::string_view shortcut : kDesktopShortcuts) {
            if (keys.find(shortcut) != std::string::npos) return false;
        }
    }
    if (type == "read_text") {
        if (const std::optional<std::string> source = plainString(step, "source");
            source && *source != "element")
            return false;
    }
    const std::string engine = plainString(step, "selectorEngine").value_or("auto");
    if (engine == "browser") return true;
    if (engine != "auto" && engine != "selector") return false;
    if (const JSONValue* parts = step.property("selectorParts");
        parts != nullptr && parts->isArray() && !parts->asArray()->empty())
        return false;
    const std::string selector = lowercased(plainString(step, "selector").value_or(""));
    return std::none_of(kDesktopSelectorPrefixes.begin(), kDesktopSelectorPrefixes.end(),
                        [&](std::string_view prefix) { return selector.starts_with(prefix); });
}

} // namespace vantrel
