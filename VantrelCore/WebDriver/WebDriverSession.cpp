// WebDriver/WebDriverSession.cpp: which steps a browser session claims.
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "VantrelCore/Support/StepFailure.h"

#include <array>
#include <string_view>

namespace vantrel {

WebDriverSession::~WebDriverSession() = default;

bool WebDriverSession::isBrowserTarget(const Activity& step) {
    static constexpr std::array<std::string_view, 6> kBrowserTypes = {
        "navigate_url", "browser_action", "find_elements", "extract_table", "upload_file", "wait_download"};
    const std::string type = step.type();
    for (const std::string_view browserType : kBrowserTypes) {
        if (type == browserType) return true;
    }
    return false;
}

std::optional<std::string> WebDriverSession::execute(const Activity&, WorkflowRunner&, const RunScope&) {
    throw StepFailure("Browser steps are not available in this build.");
}

} // namespace vantrel
