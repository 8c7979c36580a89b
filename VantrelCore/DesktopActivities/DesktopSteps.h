// DesktopActivities/DesktopSteps.h: the handler of the desktop steps.
#pragma once

namespace vantrel {

class Activity;
class StepHandlers;
class WorkflowRunner;
struct RunScope;

/// Runs one desktop step through the runner's driver: sleeps the plain "delayBefore" (whole ms, at most
/// 60000; also for types nothing knows), runs the step's handler and, when it succeeded, sleeps
/// "delayAfter" the same way. Throws StepFailure "Activity type '<type>' is not available on Linux."
/// for any type outside the desktop family, the handlers' StepFailures, and Cancelled when stopped.
void executeDesktop(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeDesktop` for the desktop family and each desktop type's own handler (with the same
/// waits) for its row, so that the dispatcher's one look-up finds it.
void registerDesktopSteps(StepHandlers& handlers);

} // namespace vantrel
