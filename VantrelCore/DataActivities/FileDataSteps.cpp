// DataActivities/FileDataSteps.cpp: file, JSON, CSV and XML steps.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeFileData(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available yet.");
}

}  // namespace vantrel
