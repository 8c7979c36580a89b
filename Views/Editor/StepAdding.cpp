// Views/Editor/StepAdding.cpp: a new step placed by the selection, added in one edit.
#include "Views/Editor/StepAdding.h"

#include "App/AppModel.h"
#include "VantrelCore/Document/Activity.h"
#include "Views/Editor/StepPlacementLogic.h"

#include <utility>

namespace vantrel {

std::optional<std::string> addStepAtSelection(AppModel& model, const std::string& taskId, Activity step) {
    if (model.busy()) return std::nullopt;
    std::string id = step.id();
    // Placed inside the edit, on the workflow as it is stored at that moment.
    const std::optional<std::string> selected = model.selectedStepID();
    const std::optional<std::string> focused = model.focusedGroupID();
    model.update(taskId, [&](Workflow& workflow) {
        insertPlacedStep(workflow.activities, step, placeNewStep(workflow.activities, selected, focused));
    });
    model.setSelectedStepID(id);
    return id;
}

} // namespace vantrel
