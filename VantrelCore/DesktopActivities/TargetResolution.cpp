// DesktopActivities/TargetResolution.cpp: recorded targets turned into points and live elements.
#include "VantrelCore/DesktopActivities/TargetResolution.h"

#include "VantrelCore/DesktopActivities/DesktopStepsInternal.h"
#include "VantrelCore/DesktopActivities/ScreenText.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/OCRText.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr std::int64_t kDefaultTimeoutMs = 5000;
constexpr auto kReachPoll = std::chrono::milliseconds(250);

// (0, 0) is what a recorder writes when it saw no point, so it never counts as one.
std::optional<Point> recordedPoint(const Activity& step) {
    const auto x = plainNumber(step, "x");
    const auto y = plainNumber(step, "y");
    if (!x || !y || (*x == 0 && *y == 0)) return std::nullopt;
    return Point{*x, *y};
}

std::string place(const ElementSnapshot& element) {
    return element.appName ? " in " + *element.appName : std::string();
}

std::int64_t timeoutMs(const Activity& step) {
    return plainInteger(step, "timeout").value_or(kDefaultTimeoutMs);
}

double timeoutSeconds(const Activity& step) {
    return desktop::seconds(timeoutMs(step));
}

// The point at the same relative place inside the frame.
Point placed(const Rect& frame, Point relative) {
    return Point{frame.x + frame.width * relative.x, frame.y + frame.height * relative.y};
}

// The element's point once the element is shown and under it; nothing when it has gone or is still
// not there at the deadline. A list may take a moment to scroll, and a window just brought forward
// to be stacked over the one that hid it, so a miss is tried again until the step's time-out.
std::optional<Point> reachedPoint(WorkflowRunner& runner, const ResolvedTarget& found, Point relative,
                                  TargetReach reach, std::chrono::steady_clock::time_point deadline) {
    const auto& show = reach == TargetReach::clickedElement && found.reveal ? found.reveal : found.show;
    while (true) {
        const std::optional<Rect> shown = show ? show() : std::optional<Rect>(found.frame);
        if (!shown) return std::nullopt;
        const Point point = placed(*shown, relative);
        if (!found.isAt || found.isAt(point)) return point;
        if (!(runner.now() < deadline)) return std::nullopt;
        runner.sleep(kReachPoll);
    }
}

} // namespace

Point targetPoint(WorkflowRunner& runner, const Activity& step, bool required, TargetReach reach) {
    const double offsetX = plainNumber(step, "offsetX").value_or(0);
    const double offsetY = plainNumber(step, "offsetY").value_or(0);
    const std::optional<Point> point = recordedPoint(step);
    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element) {
        if (point) return Point{point->x + offsetX, point->y + offsetY};
        if (required) throw StepFailure("This step has no target.");
        return Point{};
    }

    activateRecordedApp(runner, step);
    // A negative time-out is one try, as the driver counts it.
    const auto deadline = desktop::deadlineAfter(runner.now(), std::max<std::int64_t>(timeoutMs(step), 0));
    const std::optional<ResolvedTarget> found =
        runner.driver().resolve(*element, timeoutSeconds(step), runner.stopToken());
    if (found) {
        Point relative{0.5, 0.5};
        const std::optional<Rect>& frame = element->frame;
        if (point && frame && frame->width > 0 && frame->height > 0 && frame->contains(*point))
            relative = Point{(point->x - frame->x) / frame->width, (point->y - frame->y) / frame->height};
        // The offsets are left out of the check: they move the pointer off the element on purpose.
        const std::optional<Point> at = reach != TargetReach::asFound
                                            ? reachedPoint(runner, *found, relative, reach, deadline)
                                            : std::optional<Point>(placed(found->frame, relative));
        if (at) return Point{at->x + offsetX, at->y + offsetY};
    }
    if (point && isTruthy(step, "allowFallbackCoordinates")) {
        runner.log("Target " + element->label() + " not found; using recorded position.", LogLevel::warning);
        return Point{point->x + offsetX, point->y + offsetY};
    }
    throw StepFailure("Could not find " + element->label() + place(*element) +
                      ". Is the app open and showing it?");
}

Point ocrPoint(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    if (!runner.text(step, "imagePath", scope).empty())
        throw StepFailure("OCR clicks require a live screen region, not an image file.");
    const OCRReading reading = readOCR(runner, step, scope);
    const Rect region = ocrRegion(step);
    const std::string text = runner.text(step, "ocrText", scope);
    const std::int64_t minConfidence = plainInteger(step, "ocrMinConfidence").value_or(70);
    const std::optional<Point> regionSize =
        region.width > 0 ? std::optional<Point>(Point{region.width, region.height}) : std::nullopt;
    return OCRText::findUnique(reading.words, text, minConfidence, reading.origin, regionSize);
}

void activateRecordedApp(WorkflowRunner& runner, const Activity& step) {
    if (const JSONValue* focus = step.property("focusWindow")) {
        if (focus->boolValue() == std::optional<bool>(false)) return;
    }
    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element || !element->bundleId) return;
    (void)runner.driver().activate(element->bundleId, element->appName, runner.stopToken());
}

ElementInfo requiredElement(WorkflowRunner& runner, const Activity& step) {
    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element) throw StepFailure("This step has no element target. Pick the target first.");
    activateRecordedApp(runner, step);
    std::optional<ElementInfo> info =
        runner.driver().elementInfo(*element, timeoutSeconds(step), runner.stopToken());
    if (!info) throw StepFailure("Could not find " + element->label() + place(*element) + ".");
    return std::move(*info);
}

} // namespace vantrel
