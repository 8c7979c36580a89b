// WebDriver/BrowserScope.cpp: the open_browser step: a browser session around its child steps.
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/WebDriver/BrowserSteps.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

namespace vantrel {

namespace {

/// Closes the session on every way out of the scope: children done or failed, a stop, a loop signal.
class SessionCloser {
public:
    explicit SessionCloser(WebDriverSession& session)
        : m_session(session) {}
    SessionCloser(const SessionCloser&) = delete;
    SessionCloser& operator=(const SessionCloser&) = delete;
    ~SessionCloser() { m_session.close(); }

private:
    WebDriverSession& m_session;
};

} // namespace

void executeBrowserScope(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    WebDriverSession::Options options;
    options.browser = runner.text(step, "browser", scope, "default");
    options.incognito = WorkflowRunner::flag(step, "incognito");
    options.headless = WorkflowRunner::flag(step, "headless");
    options.driverPath = runner.text(step, "driverPath", scope);
    options.browserPath = runner.text(step, "browserPath", scope);
    options.downloadDirectory = runner.text(step, "downloadDirectory", scope);

    // Shared with the child scope, whose steps use it while this step owns and closes it.
    const std::shared_ptr<WebDriverSession> session = WebDriverSession::start(
        options, [&runner](const std::string& line) { runner.log(line, LogLevel::info); },
        runner.stopToken());
    const SessionCloser closer(*session);

    const std::string url = runner.required(step, "url", scope);
    (void)session->navigate(url, runner.stopToken());

    RunScope children = scope;
    children.windowTitle.clear();
    children.browser = session;
    runner.executeList(step.scopeChildren(), children);
}

} // namespace vantrel
