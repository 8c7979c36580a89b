// DesktopActivities/DesktopSteps.cpp: desktop steps run through the automation driver.
#include "VantrelCore/DesktopActivities/DesktopSteps.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Support/StepFailure.h"

namespace vantrel {

void executeDesktop(WorkflowRunner&, const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available on Linux.");
}

} // namespace vantrel
