// DesktopActivities/ScreenText.cpp: screen text recognition through the driver's capture and recognition.
#include "VantrelCore/DesktopActivities/ScreenText.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/TemporaryFile.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <unistd.h>

#include <string>
#include <string_view>

namespace vantrel {

namespace {

double regionNumber(const Activity& step, std::string_view key) {
    return plainNumber(step, key).value_or(0);
}

// The capture file the driver writes: removed when the reading ends, however it ends. Removing a file
// that was never written, or fails to go, is not worth a failure of its own.
class CaptureFile {
public:
    CaptureFile()
        : m_path(temporaryFolder() + "/orvo-ocr-" + uppercased(makeUUID()) + ".png") {}
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;
    ~CaptureFile() { ::unlink(m_path.c_str()); }

    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

Rect ocrRegion(const Activity& step) {
    return Rect{regionNumber(step, "x"), regionNumber(step, "y"), regionNumber(step, "width"),
                regionNumber(step, "height")};
}

OCRReading readOCR(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string language = runner.text(step, "ocrLanguage", scope, "eng");
    const std::string imagePath = runner.text(step, "imagePath", scope);
    AutomationDriver& driver = runner.driver();
    if (!imagePath.empty())
        return {driver.recognizeText(resolvedPath(imagePath), language, runner.stopToken()), Point{}};

    if (!scope.windowTitle.empty())
        (void)driver.activateWindow(scope.windowTitle, "contains", runner.stopToken());
    const Rect region = ocrRegion(step);
    const bool captureRect = region.width > 0 && region.height > 0;
    const CaptureFile capture;
    driver.screenshot(captureRect ? ScreenshotRegion::rect(region) : ScreenshotRegion::fullscreen(),
                      capture.path(), runner.stopToken());
    std::vector<OCRWord> words = driver.recognizeText(capture.path(), language, runner.stopToken());
    return {std::move(words), captureRect ? Point{region.x, region.y} : Point{}};
}

} // namespace vantrel
