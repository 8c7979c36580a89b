// DataActivities/TextSteps.cpp: string_operation and regex steps.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeText(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available yet.");
}

}  // namespace vantrel
