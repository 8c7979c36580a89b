// DesktopActivities/DesktopSteps.cpp: desktop steps run through the automation driver.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeDesktop(const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available on Mac.");
}

} // namespace vantrel
