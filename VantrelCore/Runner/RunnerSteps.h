// Runner/RunnerSteps.h: the steps the runner runs itself: comments, breakpoints, logs, delays, loop
// signals, variables, math, environment, control flow and workflow calls.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

void executeComment(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeBreakpoint(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeLog(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeDelay(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// "break" and "continue": fail with the LoopSignal the enclosing loop takes.
void executeBreak(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeContinue(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// A browser-only step outside Open Browser: fails with "Put browser actions inside Open Browser.".
void executeBrowserOnlyOutside(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

void executeSetVariable(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeMath(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeEnvironment(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

void executeIf(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeLoop(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeTryCatch(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

void executeInvokeWorkflow(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
