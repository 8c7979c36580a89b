// bench/RecordedSteps.h: steps as the recorder writes them, for benchmarks that need realistic projects.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <string>

namespace vantrel::bench {

// A click as the recorder writes it: a target element with its selector parts, frame and point.
inline Activity recordedClick(int index) {
    const std::string title = "Button " + std::to_string(index);
    JSONObject properties = *JSONValue::parse(R"({
        "clickType": "left", "timeout": 5000, "platform": "macos", "selectorEngine": "auto",
        "selector": "app=org.gnome.TextEditor;role=AXButton;title=)" +
                                              title + R"(",
        "selectorParts": [
            {"key": "bundle_id", "value": "org.gnome.TextEditor", "enabled": true, "label": "Application"},
            {"key": "app_name", "value": "Text Editor", "enabled": false, "label": "Application name"},
            {"key": "window", "value": "Untitled Document 1", "enabled": false, "label": "Window"},
            {"key": "role", "value": "AXButton", "enabled": true, "label": "Role"},
            {"key": "title", "value": ")" + title +
                                              R"(", "enabled": true, "label": "Title"}],
        "windowTitle": "Untitled Document 1", "applicationName": "Text Editor",
        "elementRect": {"left": 100, "top": 200, "right": 180, "bottom": 230}, "x": 140, "y": 215})")
                                 .asObject();
    return Activity("click", "Click \u201C" + title + "\u201D button in Text Editor", std::move(properties));
}

} // namespace vantrel::bench
