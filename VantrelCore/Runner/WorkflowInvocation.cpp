// Runner/WorkflowInvocation.cpp: the invoke_workflow step.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeInvokeWorkflow(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available yet.");
}

}  // namespace vantrel
