// WebDriver/BrowserScope.cpp: the open_browser step.
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeBrowserScope(const Activity&, const RunScope&) {
    throw StepFailure("Open Browser is not available in this build.");
}

} // namespace vantrel
