// DesktopActivities/ElementSteps.cpp: reading texts, waiting for elements and taking screenshots.
#include "VantrelCore/DesktopActivities/ElementSteps.h"

#include "VantrelCore/DesktopActivities/DesktopStepsInternal.h"
#include "VantrelCore/DesktopActivities/ScreenText.h"
#include "VantrelCore/DesktopActivities/TargetResolution.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/OCRText.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr std::int64_t kMaxPixels = 64'000'000;
constexpr std::int64_t kMaxPollMs = 3'600'000;
constexpr const char* kTooLarge =
    "Screenshot region must stay inside the screen and below 64 million pixels.";

std::optional<ElementInfo> lookOnce(WorkflowRunner& runner, const ElementSnapshot& element) {
    try {
        return runner.driver().elementInfo(element, 0, runner.stopToken());
    } catch (const StepFailure&) {
        // A look-up that fails finds nothing; Cancelled is no answer and ends the wait.
        return std::nullopt;
    }
}

ScreenshotRegion regionOf(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string region = runner.text(step, "region", scope, "fullscreen");
    if (region == "fullscreen") return ScreenshotRegion::fullscreen();
    if (region == "window") return ScreenshotRegion::activeWindow();
    if (region == "region") {
        const std::int64_t x = runner.integer(step, "x", 0, scope);
        const std::int64_t y = runner.integer(step, "y", 0, scope);
        const std::int64_t width = runner.integer(step, "width", 800, scope);
        const std::int64_t height = runner.integer(step, "height", 600, scope);
        // Both sides are at least 1 here, so the division cannot overflow where the product could.
        if (width < 1 || height < 1 || width > kMaxPixels / height) throw StepFailure(kTooLarge);
        return ScreenshotRegion::rect(Rect{static_cast<double>(x), static_cast<double>(y),
                                           static_cast<double>(width), static_cast<double>(height)});
    }
    if (region == "element") {
        const ElementInfo info = requiredElement(runner, step);
        if (!info.frame || info.isSecure || !(info.frame->width >= 1) || !(info.frame->height >= 1))
            throw StepFailure("Element cannot be captured safely or is off screen.");
        if (info.frame->width * info.frame->height > static_cast<double>(kMaxPixels))
            throw StepFailure(kTooLarge);
        return ScreenshotRegion::rect(*info.frame);
    }
    throw StepFailure("Unknown screenshot region.");
}

} // namespace

void executeReadText(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string source = lowercased(plainString(step, "source").value_or("element"));
    std::string result;
    if (source == "ocr") {
        result = OCRText::join(readOCR(runner, step, scope).words);
    } else if (source == "clipboard") {
        result = runner.driver().clipboardText();
    } else if (source == "element") {
        result = requiredElement(runner, step).attribute(plainString(step, "attribute").value_or("text"));
    } else {
        throw StepFailure("Read Text source '" + source + "' is not supported.");
    }
    runner.output(step, std::move(result), scope);
}

void executeWaitElement(WorkflowRunner& runner, const Activity& step) {
    const std::int64_t timeout = std::max<std::int64_t>(0, plainInteger(step, "timeout").value_or(30'000));
    const std::int64_t poll = std::max<std::int64_t>(50, plainInteger(step, "pollIntervalMs").value_or(200));
    const std::string waitFor = lowercased(plainString(step, "waitFor").value_or("visible"));
    const auto deadline = desktop::deadlineAfter(runner.now(), timeout);

    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element) {
        if (waitFor == "hidden") return;
        const auto x = plainNumber(step, "x");
        const auto y = plainNumber(step, "y");
        if (x && y && (*x != 0 || *y != 0)) return;
        throw StepFailure("This step has no element target. Pick the target first.");
    }
    while (true) {
        throwIfStopped(runner.stopToken());
        const std::optional<ElementInfo> info = lookOnce(runner, *element);
        const bool met = waitFor == "hidden"    ? !info
                         : waitFor == "enabled" ? info && info->enabled
                                                : info.has_value();
        if (met) return;
        runner.sleep(std::chrono::milliseconds(std::min(poll, kMaxPollMs)));
        if (runner.now() > deadline)
            throw StepFailure("Element " + element->label() + " did not become " + waitFor + " within " +
                              std::to_string(timeout) + " ms.");
    }
}

void executeScreenshot(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const ScreenshotRegion region = regionOf(runner, step, scope);
    const std::string path = expandTilde(runner.required(step, "savePath", scope));
    if (!lowercased(path).ends_with(".png")) throw StepFailure("Screenshot Save Path must end in .png.");
    const std::string destination = std::filesystem::absolute(path).string();
    runner.driver().screenshot(region, destination, runner.stopToken());
    runner.output(step, destination, scope);
}

} // namespace vantrel
