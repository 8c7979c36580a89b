// WebDriver/BrowserSteps.h: the handlers of the browser steps: the Open Browser scope, steps handed to
// an open session, and opening a web address outside one.
#pragma once

#include <string>

namespace vantrel {

class Activity;
class StepHandlers;
class WorkflowRunner;
struct RunScope;

/// open_browser: runs the child steps in a scope holding a browser session.
void executeBrowserScope(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// A browser-target step inside Open Browser: the step's delayBefore, the session's work, its output
/// stored, then delayAfter. Looks the work up by the step's type; the types the session knows are each
/// registered with their own (`registerBrowserSteps`).
void executeInBrowserSession(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// navigate_url outside Open Browser: the driver opens a valid web address.
void executeNavigateURL(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

/// Registers the browser scope, navigate_url outside it, the session's handler with each type's own work
/// inside Open Browser, and the routing of `WebDriverSession::isBrowserTarget`.
void registerBrowserSteps(StepHandlers& handlers);

/// A web address: one the URL parser accepts, with the scheme http or https, and not "https://" alone.
[[nodiscard]] bool isWebAddress(const std::string& address);

} // namespace vantrel
