// DesktopActivities/DialogSteps.h: message boxes and input dialogs shown to the user at the machine.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Runs a `message_box`, `input_dialog` or `wait_for_input` step: builds the dialog from the step's
/// resolved texts, asks the driver, checks the answer and stores it ("saveToVariable", or "outputVar"
/// with default "wait_result" for `wait_for_input`). A password answer's variable is marked sensitive
/// first. With "timeoutMs" above 0 the prompt is stopped at the limit and the step fails with
/// "Waiting for input timed out." once the prompt has returned.
///
/// Throws StepFailure "Unknown dialog input type.", "Dropdown needs at least one option.", "Unknown
/// message buttons.", "Input timeout must be between zero (no timeout) and one hour.", "Invalid dialog
/// choice.", "Select a declared dropdown option.", "Input must be a finite number.", the driver's
/// failures, and Cancelled when the user or the run stops.
void executeDialog(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
