// DesktopActivities/ElementSteps.h: steps that look at the screen without acting on it: read a text,
// wait for an element, take a screenshot.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// Reads a text by "source" (plain, lower-cased, default "element"): the recorded element's
/// "attribute" (default "text"), the clipboard, or the words recognised on screen ("ocr"), and stores
/// it through `WorkflowRunner::output`. Throws StepFailure "Read Text source '<source>' is not
/// supported." for any other source, and the failures of the element look-up, capture and recognition.
void executeReadText(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

/// Waits until the recorded element is "visible", "hidden" or "enabled" ("waitFor", lower-cased),
/// looking once every "pollIntervalMs" (default 200, at least 50) until "timeout" ms (default 30000,
/// below 0 counts as 0) have passed on the runner's clock. A driver failure of a look-up counts as
/// not found; a stop ends the step with Cancelled. Throws StepFailure "This step has no element
/// target. Pick the target first." and "Element <label> did not become <waitFor> within <timeout> ms.".
void executeWaitElement(WorkflowRunner& runner, const Activity& step);

/// Writes a PNG of "region" ("fullscreen", "window", "region" or "element") to "savePath" (required,
/// "~" expanded, must end in ".png" in any case) and stores the absolute path through
/// `WorkflowRunner::output`. Throws StepFailure "Screenshot region must stay inside the screen and below
/// 64 million pixels.", "Element cannot be captured safely or is off screen.", "Unknown screenshot
/// region.", "Screenshot Save Path must end in .png." and the driver's failures.
void executeScreenshot(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
