// Views/Shell/PendingModelCommands.h: the run and recording commands the views call, until the model's
// run and recording roads provide them.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

class AppModel;
struct RunRecord;

// Temporary: each forwards to the model operation of the same meaning once that exists; until then
// they do nothing, and the controls that call them keep their enabled states from the model's flags.

/// Runs the project's workflow.
void runTask(AppModel& model, const std::string& taskId);
/// Stops the run under way.
void stopRun(AppModel& model);
/// Starts recording into a new project.
void recordNewTask(AppModel& model);
/// Starts recording into the project, after the step (none: at the end).
void recordHere(AppModel& model, const std::string& taskId, const std::optional<std::string>& afterStepId);
/// Runs the workflow copy kept in the record again.
void repeatRun(AppModel& model, const RunRecord& record);

} // namespace vantrel
