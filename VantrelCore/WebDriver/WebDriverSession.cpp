// WebDriver/WebDriverSession.cpp: which steps a browser session claims.
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/StepFailure.h"

namespace vantrel {

WebDriverSession::~WebDriverSession() = default;

bool WebDriverSession::isBrowserTarget(const Activity& step) {
    return StepTypes::isBrowserTarget(step.type());
}

std::optional<std::string> WebDriverSession::execute(const Activity&, WorkflowRunner&, const RunScope&) {
    throw StepFailure("Browser steps are not available in this build.");
}

} // namespace vantrel
