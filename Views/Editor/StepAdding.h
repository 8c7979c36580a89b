// Views/Editor/StepAdding.h: adding a new step where the selection says, through the model.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

class Activity;
class AppModel;

/// Adds the step to the project where the selection says (`placeNewStep` on the project's current
/// workflow, then `insertPlacedStep`), as one `AppModel::update` (undoable and saved), and selects it.
/// Gives the new step's id; nothing, with nothing changed, while the model is busy. Used by the
/// activity palette and the quick-add row.
std::optional<std::string> addStepAtSelection(AppModel& model, const std::string& taskId, Activity step);

} // namespace vantrel
