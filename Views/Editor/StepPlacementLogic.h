// Views/Editor/StepPlacementLogic.h: where a step added from the palette or the quick-add row goes.
#pragma once

#include "VantrelCore/Document/StepTree.h"

#include <optional>
#include <string>

namespace vantrel {

class Activity;

/// Where a new step goes: the visual group it is tagged with and the step it follows. A plain value,
/// worked out from the selection when the user adds, applied later inside the model's update.
struct StepPlacement {
    /// The group written into the new step's "visualGroupId"; none removes the key.
    std::optional<std::string> visualGroupId;
    /// The step the new one is inserted right after, in that step's own list (the top level or any
    /// child list); none appends the new step to the end of the top-level list.
    std::optional<std::string> anchorId;

    friend bool operator==(const StepPlacement&, const StepPlacement&) = default;
};

/// The placement of a step added while `selectedStepId` is the focused step and `focusedGroupId` the
/// group being viewed. The selected step is searched anywhere in `steps`; when found it is the anchor,
/// and its own visual group, when it has one, is the new step's group. Otherwise (no selection, a
/// selected id no step has, or a selected step outside every group) the new step takes the viewed
/// group, or none when the top level is viewed.
[[nodiscard]] StepPlacement placeNewStep(const StepList& steps,
                                         const std::optional<std::string>& selectedStepId,
                                         const std::optional<std::string>& focusedGroupId);

/// Tags `step` with the placement's group and inserts it into `steps`: right after the anchor when a
/// step with that id is still there, else at the end of the top-level list (the anchor may have been
/// removed between placing and inserting).
void insertPlacedStep(StepList& steps, Activity step, const StepPlacement& placement);

} // namespace vantrel
