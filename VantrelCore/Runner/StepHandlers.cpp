// Runner/StepHandlers.cpp: the handler set, made with the runner's own steps.
#include "VantrelCore/Runner/StepHandlers.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Support/StepFailure.h"

#include <utility>

namespace vantrel {

namespace {

// A family no layer has registered: its steps cannot run in this program.
void notAvailable(WorkflowRunner&, const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available on Linux.");
}

} // namespace

StepHandlers::StepHandlers() {
    m_handlers.fill(notAvailable);
    set(StepFamily::comment, executeComment);
    set(StepFamily::breakpoint, executeBreakpoint);
    set(StepFamily::log, executeLog);
    set(StepFamily::delay, executeDelay);
    set(StepFamily::setVariable, executeSetVariable);
    set(StepFamily::math, executeMath);
    set(StepFamily::environment, executeEnvironment);
    set(StepFamily::condition, executeIf);
    set(StepFamily::loop, executeLoop);
    set(StepFamily::tryCatch, executeTryCatch);
    set(StepFamily::loopBreak, executeBreak);
    set(StepFamily::loopContinue, executeContinue);
    set(StepFamily::invokeWorkflow, executeInvokeWorkflow);
    set(StepFamily::browserOnly, executeBrowserOnlyOutside);
}

void StepHandlers::set(StepFamily family, StepHandler handler) {
    m_handlers[static_cast<std::size_t>(family)] = std::move(handler);
}

void StepHandlers::setBrowserRouting(BrowserRouting routing) {
    m_browserRouting = std::move(routing);
}

} // namespace vantrel
