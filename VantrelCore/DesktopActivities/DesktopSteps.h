// DesktopActivities/DesktopSteps.h: the handler of the desktop steps.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Every step whose type no other family takes, including types nothing knows, which fail with
/// "Activity type '<type>' is not available on Linux.".
void executeDesktop(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
