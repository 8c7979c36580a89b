// Views/Editor/WorkflowPaneLogic.cpp: the level shown, its count, the send-key table and the quick-add steps.
#include "Views/Editor/WorkflowPaneLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <algorithm>
#include <utility>

namespace vantrel {

std::optional<VisualGroup> shownGroup(const Workflow& workflow,
                                      const std::optional<std::string>& focusedGroupID) {
    if (!focusedGroupID) return std::nullopt;
    return workflow.group(*focusedGroupID);
}

std::vector<Activity> levelSteps(const Workflow& workflow, const std::optional<std::string>& focusedGroupID) {
    const auto group = shownGroup(workflow, focusedGroupID);
    if (!group) return workflow.activities;
    std::vector<Activity> steps = workflow.scope(group->id);
    std::erase_if(steps, [&](const Activity& step) { return !workflow.belongs(step, group->id); });
    return steps;
}

StepCount countSteps(const std::vector<Activity>& steps) {
    StepCount count;
    for (const Activity& step : flattened(steps)) {
        ++count.total;
        if (step.enabled()) ++count.enabled;
    }
    return count;
}

std::string stepCountText(StepCount count) {
    return std::to_string(count.enabled) + " of " + std::to_string(count.total) + " steps on";
}

std::string_view paneTitle(VantrelMode mode) {
    return mode == VantrelMode::pro ? "Workflow" : "Timeline";
}

std::string_view emptyStateDetail(VantrelMode mode) {
    return mode == VantrelMode::pro ? "Click an activity in the sidebar to add it"
                                    : "Press Start Recording, then use any app as usual.";
}

const std::vector<SendKey>& sendKeys() {
    // The chords name the document's own modifiers ("cmd" posts as Control here); only the labels
    // speak of this desktop's keys.
    static const std::vector<SendKey> keys = {
        {"Return", "enter"},
        {"Tab", "tab"},
        {"Shift + Tab", "shift+tab"},
        {"Escape", "escape"},
        {"Page Down", "pagedown"},
        {"Page Up", "pageup"},
        {"Home", "home"},
        {"End", "end"},
        {"Up", "up"},
        {"Down", "down"},
        {"Left", "left"},
        {"Right", "right"},
        {"Space", "space"},
        {"Delete (backspace)", "backspace"},
        {"Forward Delete", "delete"},
        {"Ctrl+A Select all", "cmd+a"},
        {"Ctrl+S Save", "cmd+s"},
    };
    return keys;
}

QuickAddRequest clickRequest() {
    return {"click", {}, std::nullopt};
}

QuickAddRequest typeRequest() {
    return {"type", JSONObject{{"text", ""}, {"typingMode", "instant"}}, std::nullopt};
}

QuickAddRequest waitRequest() {
    return {"delay", JSONObject{{"duration", 1000.0}}, std::nullopt};
}

QuickAddRequest sendKeyRequest(const SendKey& key) {
    return {"hotkey", JSONObject{{"keys", std::string(key.chord)}}, "Send key: " + std::string(key.label)};
}

Activity makeQuickAddStep(const ActivityCatalog& catalog, const QuickAddRequest& request) {
    Activity step = catalog.makeActivity(request.type);
    for (const auto& [key, value] : request.properties)
        step.setProperty(key, value);
    if (request.name) step.setName(*request.name);
    return step;
}

std::optional<std::string> selectedStepInWorkflow(const Workflow& workflow,
                                                  const std::optional<std::string>& selected) {
    if (!selected || !findStep(workflow.activities, *selected)) return std::nullopt;
    return selected;
}

} // namespace vantrel
