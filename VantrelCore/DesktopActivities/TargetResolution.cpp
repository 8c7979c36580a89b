// DesktopActivities/TargetResolution.cpp: recorded targets turned into points and live elements.
#include "VantrelCore/DesktopActivities/TargetResolution.h"

#include "VantrelCore/DesktopActivities/DesktopStepsInternal.h"
#include "VantrelCore/DesktopActivities/ScreenText.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/OCRText.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"

#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr std::int64_t kDefaultTimeoutMs = 5000;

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

double timeoutSeconds(const Activity& step) {
    return desktop::seconds(plainInteger(step, "timeout").value_or(kDefaultTimeoutMs));
}

} // namespace

Point targetPoint(WorkflowRunner& runner, const Activity& step, bool required) {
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
    const std::optional<ResolvedTarget> found =
        runner.driver().resolve(*element, timeoutSeconds(step), runner.stopToken());
    if (found) {
        double relX = 0.5;
        double relY = 0.5;
        const std::optional<Rect>& frame = element->frame;
        if (point && frame && frame->width > 0 && frame->height > 0 && frame->contains(*point)) {
            relX = (point->x - frame->x) / frame->width;
            relY = (point->y - frame->y) / frame->height;
        }
        const Rect& live = found->frame;
        return Point{live.x + live.width * relX + offsetX, live.y + live.height * relY + offsetY};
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
