// WebDriver/WebDriverSession.h: one browser session, as the runner's dispatcher sees it.
#pragma once

#include "VantrelCore/Document/Activity.h"

#include <optional>
#include <string>

namespace vantrel {

class WorkflowRunner;
struct RunScope;

/// One browser session of the WebDriver protocol. An Open Browser step holds one while its child steps
/// run; the scopes of those steps share it. Thread: the run worker.
class WebDriverSession {
public:
    WebDriverSession() = default;
    WebDriverSession(const WebDriverSession&) = delete;
    WebDriverSession& operator=(const WebDriverSession&) = delete;
    virtual ~WebDriverSession();

    /// True for the step types that, inside Open Browser, belong to the session rather than to their
    /// family's handler: navigate_url, browser_action, find_elements, extract_table, upload_file and
    /// wait_download.
    [[nodiscard]] static bool isBrowserTarget(const Activity& step);

    /// Runs one browser step in the session; gives the step's output text, if any. Throws StepFailure.
    virtual std::optional<std::string> execute(const Activity& step, WorkflowRunner& runner,
                                               const RunScope& scope);
};

} // namespace vantrel
