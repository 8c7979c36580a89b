// WebDriver/BrowserScope.cpp: the open_browser step.
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/BrowserSteps.h"

namespace vantrel {

void executeBrowserScope(WorkflowRunner&, const Activity&, const RunScope&) {
    throw StepFailure("Open Browser is not available in this build.");
}

} // namespace vantrel
