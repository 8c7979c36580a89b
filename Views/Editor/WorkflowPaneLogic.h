// Views/Editor/WorkflowPaneLogic.h: what the workflow pane shows and what its quick-add row makes.
#pragma once

#include "App/VantrelMode.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/VisualGroups.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class ActivityCatalog;
struct Workflow;

/// The group whose inside the pane shows: the focused group while the workflow still has it. A focused
/// id that names no group (the group was removed) gives nothing, so the pane falls back to the top.
[[nodiscard]] std::optional<VisualGroup> shownGroup(const Workflow& workflow,
                                                    const std::optional<std::string>& focusedGroupID);

/// The steps of the level shown: inside a shown group, the members of the list that holds the group
/// (those whose group chain contains it, so members of nested subgroups too), in order; otherwise the
/// top-level steps, unfiltered.
[[nodiscard]] std::vector<Activity> levelSteps(const Workflow& workflow,
                                               const std::optional<std::string>& focusedGroupID);

/// The steps of a level with every nested child step, and how many of them are on.
struct StepCount {
    std::size_t enabled = 0;
    std::size_t total = 0;
    friend bool operator==(const StepCount&, const StepCount&) = default;
};

/// Counts the steps in pre-order, child lists included.
[[nodiscard]] StepCount countSteps(const std::vector<Activity>& steps);
/// "3 of 5 steps on".
[[nodiscard]] std::string stepCountText(StepCount count);

/// The pane's title: "Timeline" in Lite, "Workflow" in Advanced.
[[nodiscard]] std::string_view paneTitle(VantrelMode mode);
/// The empty state's detail for the workspace.
[[nodiscard]] std::string_view emptyStateDetail(VantrelMode mode);
/// The heading's help text.
inline constexpr std::string_view kWorkflowPaneHelp =
    "Arrange and review robot steps. Groups are visual only: execution follows project order. "
    "Ctrl-click or Shift-click selects several steps; Ctrl+G groups them.";

/// One entry of the quick-add row's Send key menu: its label and the chord the hotkey step stores.
struct SendKey {
    std::string_view label;
    std::string_view chord;
};

/// The 17 keys of the Send key menu, in menu order.
[[nodiscard]] const std::vector<SendKey>& sendKeys();

/// What one quick-add item adds: a step type with properties that overwrite the catalog's defaults
/// and, when given, a name.
struct QuickAddRequest {
    std::string type;
    JSONObject properties;
    std::optional<std::string> name;
};

/// "＋ Click": a click step with the catalog's defaults (target picking follows).
[[nodiscard]] QuickAddRequest clickRequest();
/// "＋ Type": empty text typed instantly.
[[nodiscard]] QuickAddRequest typeRequest();
/// "＋ Wait": a one-second delay.
[[nodiscard]] QuickAddRequest waitRequest();
/// A Send key item: a hotkey step with the key's chord, named "Send key: " and the label.
[[nodiscard]] QuickAddRequest sendKeyRequest(const SendKey& key);

/// The new step: the catalog's step for the type (fresh id, defaults, "platform" "macos"), then each
/// given property set over the defaults, then the given name.
[[nodiscard]] Activity makeQuickAddStep(const ActivityCatalog& catalog, const QuickAddRequest& request);

/// The selected step id when it names a step anywhere in the workflow, else nothing: the anchor of
/// "＋ Record" (a selection that was just deleted records at the end).
[[nodiscard]] std::optional<std::string> selectedStepInWorkflow(const Workflow& workflow,
                                                                const std::optional<std::string>& selected);

} // namespace vantrel
