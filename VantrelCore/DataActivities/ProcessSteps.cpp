// DataActivities/ProcessSteps.cpp: run_command and run_script steps.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeProcess(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available yet.");
}

}  // namespace vantrel
