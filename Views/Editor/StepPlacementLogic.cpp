// Views/Editor/StepPlacementLogic.cpp: the placement rule of a new step.
#include "Views/Editor/StepPlacementLogic.h"

#include "VantrelCore/Document/Activity.h"

#include <utility>

namespace vantrel {

StepPlacement placeNewStep(const StepList& steps, const std::optional<std::string>& selectedStepId,
                           const std::optional<std::string>& focusedGroupId) {
    StepPlacement placement{focusedGroupId, std::nullopt};
    if (!selectedStepId) return placement;
    const std::optional<Activity> selected = findStep(steps, *selectedStepId);
    if (!selected) return placement;
    placement.anchorId = selectedStepId;
    if (std::optional<std::string> group = selected->visualGroupId())
        placement.visualGroupId = std::move(group);
    return placement;
}

void insertPlacedStep(StepList& steps, Activity step, const StepPlacement& placement) {
    step.setVisualGroupId(placement.visualGroupId);
    if (placement.anchorId && insertStepAfter(steps, step, *placement.anchorId)) return;
    steps.push_back(std::move(step));
}

} // namespace vantrel
