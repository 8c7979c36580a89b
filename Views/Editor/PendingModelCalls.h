// Views/Editor/PendingModelCalls.h: TEMPORARY. Stand-ins for the model's recording and run operations
// that the editor calls and that the model does not offer yet; each call site switches to the model's
// own operation, and this file goes, as soon as they land.
#pragma once

#include "App/AppModel.h"
#include "VantrelCore/Runner/ActivitySupport.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::pending {

/// Stand-in for `AppModel::toggleRecording`: does nothing yet.
inline void toggleRecording(AppModel&, const std::string&) {}
/// Stand-in for `AppModel::pickTarget`: does nothing yet.
inline void pickTarget(AppModel&, const std::string&, const std::string&) {}
/// Stand-in for `AppModel::recordHere`: does nothing yet.
inline void recordHere(AppModel&, const std::string&, const std::optional<std::string>&) {}
/// Stand-in for `AppModel::issues`: the runner's findings of the workflow, which the model's operation
/// hands on.
inline std::vector<RunIssue> issues(const Workflow& workflow) {
    return ActivitySupport::issues(workflow);
}

} // namespace vantrel::pending
