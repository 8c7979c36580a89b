// WebDriver/BrowserSteps.h: the handlers of the browser steps: the Open Browser scope, steps handed to
// an open session, and opening a web address outside one.
#pragma once

#include <string>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// open_browser: runs the child steps in a scope holding a browser session.
void executeBrowserScope(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// A browser-target step inside Open Browser: the step's delayBefore, the session's work, its output
/// stored, then delayAfter.
void executeInBrowserSession(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// navigate_url outside Open Browser: the driver opens a valid web address.
void executeNavigateURL(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

/// A web address: one the URL parser accepts, with the scheme http or https, and not "https://" alone.
[[nodiscard]] bool isWebAddress(const std::string& address);

} // namespace vantrel
