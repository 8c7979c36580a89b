// DataActivities/TableSteps.cpp: datatable_ steps.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeTable(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available yet.");
}

}  // namespace vantrel
