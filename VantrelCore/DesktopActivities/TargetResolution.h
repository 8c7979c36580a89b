// DesktopActivities/TargetResolution.h: where a desktop step acts: its screen point, its text match on
// screen, its application and its live element.
#pragma once

#include "VantrelCore/Recording/Geometry.h"
#include "VantrelCore/Runner/AutomationDriver.h"

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// How a pointer step treats the live element it found.
enum class TargetReach {
    /// The point is taken over the element's frame as found: the wheel scrolls the list around a row
    /// that is out of view as well.
    asFound,
    /// The element is brought into view first (`ResolvedTarget::show`), and the point must be on it: a
    /// hover acts on whatever is under the point, so an element that is not there by the time-out
    /// counts as not found.
    onElement,
    /// As `onElement`, for a click: the element is brought into view by `ResolvedTarget::reveal`, which
    /// may move the focus and selection to it as the click itself would.
    clickedElement,
};

/// The screen point of a pointer step. Without a recorded element: the recorded point ("x" and "y",
/// both finite numbers, not both zero) plus "offsetX"/"offsetY"; without a recorded point (0, 0) when
/// `required` is false, else StepFailure "This step has no target.". With one: activates its
/// application, resolves it for "timeout" ms (default 5000) and keeps the recorded point's relative
/// place inside it (the centre when the point lay outside), plus the offsets. With `onElement` or
/// `clickedElement` the element is shown and its point checked (offsets not added) until that same time-out,
/// polled every 250 ms. Not found (or not reached): the recorded point with a warning when
/// "allowFallbackCoordinates" is true, else StepFailure "Could not find <label>[ in <app>]. Is the app
/// open and showing it?". Driver failures and Cancelled pass through.
[[nodiscard]] Point targetPoint(WorkflowRunner& runner, const Activity& step, bool required,
                                TargetReach reach = TargetReach::asFound);

/// The centre of the one match of "ocrText" among the words recognised in the step's region. Throws
/// StepFailure "OCR clicks require a live screen region, not an image file." when "imagePath" is set,
/// and the failures of the capture, the recognition and the match unchanged.
[[nodiscard]] Point ocrPoint(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

/// Brings the recorded element's application to the front when it has a bundle identifier, unless
/// "focusWindow" is explicitly false. The answer is ignored; never fails (Cancelled passes through).
void activateRecordedApp(WorkflowRunner& runner, const Activity& step);

/// The live information of the recorded element, looked up for "timeout" ms (default 5000). Throws
/// StepFailure "This step has no element target. Pick the target first." without one and "Could not
/// find <label>[ in <app>]." when it is not found.
[[nodiscard]] ElementInfo requiredElement(WorkflowRunner& runner, const Activity& step);

} // namespace vantrel
