// DesktopActivities/Typing.h: the type step: focus the recorded field, maybe empty it, enter the text.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Types the step's text ("text", else "value", else "keys"; resolved) into its recorded field: focuses
/// it (a click at its centre when it does not take the focus; without an element a click at the
/// recorded point of a step recorded on "macos"), waits "focusDelayMs", empties it when "clearBefore",
/// "emptyField" or "clearBeforeType" is set, enters the text by "typingMode" ("instant", "type", "slow",
/// "clipboard"), then presses "hotkeyAfter" and, with "deselectAfter", Escape.
///
/// A field that is not found is typed into whatever has the focus, with a warning, unless the step is
/// "sensitive": then StepFailure "Could not find <label>[ in <app>]. Is the app open and showing it?"
/// before anything is typed. Also throws "Secure text was not recorded." for a sensitive step whose
/// text is empty as written, "Paste is disabled for secure text." for a sensitive clipboard step, the
/// driver's failures and Cancelled. Paste puts the user's clipboard text back on every way out once the
/// typed text was put there.
void typeText(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
