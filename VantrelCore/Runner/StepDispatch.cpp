// Runner/StepDispatch.cpp: hands a step to the handler of its type, and the runner's simplest steps.
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr std::int64_t kLongestDelayStepMs = 3600000;
constexpr std::int64_t kDefaultDelayStepMs = 1000;

} // namespace

void WorkflowRunner::execute(const Activity& step, const RunScope& scope) {
    dispatch(step, scope, StepTypes::of(step.type()));
}

void WorkflowRunner::dispatch(const Activity& step, const RunScope& scope, const StepType& type) {
    // Inside Open Browser the session claims its steps before any test on the type.
    if (scope.browser && m_handlers.isBrowserTarget(step, type)) {
        m_handlers.inBrowser(type)(*this, step, scope);
        return;
    }
    m_handlers.of(type)(*this, step, scope);
}

void executeComment(WorkflowRunner&, const Activity&, const RunScope&) {}

void executeBreakpoint(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string prompt = runner.text(step, "prompt", scope, "Paused at a breakpoint.");
    if (!runner.driver().pause(step.name(), prompt, runner.visibleVariables(scope), runner.stopToken())) {
        runner.requestStop();
        throw Cancelled{};
    }
}

void executeLog(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const auto level = logLevelFromText(lowercased(runner.text(step, "level", scope, "info")));
    if (!level) throw StepFailure("Unknown log level.");
    runner.log(runner.text(step, "message", scope), *level);
}

void executeDelay(WorkflowRunner& runner, const Activity& step, const RunScope&) {
    std::int64_t wait = kDefaultDelayStepMs;
    if (const auto duration = plainInteger(step, "duration")) {
        wait = *duration;
    } else if (const auto milliseconds = plainInteger(step, "milliseconds")) {
        wait = *milliseconds;
    }
    if (wait > 0) runner.sleep(std::chrono::milliseconds(std::min(wait, kLongestDelayStepMs)));
}

void executeBreak(WorkflowRunner&, const Activity&, const RunScope&) {
    throw LoopSignal{false};
}

void executeContinue(WorkflowRunner&, const Activity&, const RunScope&) {
    throw LoopSignal{true};
}

void executeBrowserOnlyOutside(WorkflowRunner&, const Activity&, const RunScope&) {
    throw StepFailure("Put browser actions inside Open Browser.");
}

} // namespace vantrel
