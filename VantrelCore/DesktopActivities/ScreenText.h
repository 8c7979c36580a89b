// DesktopActivities/ScreenText.h: recognised words of an image file or of a fresh capture of the screen.
#pragma once

#include "VantrelCore/Recording/Geometry.h"
#include "VantrelCore/Recording/OCRText.h"

#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// What `readOCR` recognised, and where on screen the top-left corner of the recognised image lies.
struct OCRReading {
    std::vector<OCRWord> words;
    Point origin;
    bool operator==(const OCRReading&) const = default;
};

/// The step's OCR region: its plain numbers "x", "y", "width" and "height" (numbers, booleans as 1 or
/// 0, numeric texts; no placeholders), each 0 when absent, not convertible or not finite. Never fails.
[[nodiscard]] Rect ocrRegion(const Activity& step);

/// Recognises the words the step asks for, in language "ocrLanguage" (resolved, default "eng"):
/// - with "imagePath" (resolved, "~" expanded) not empty, those of that image file, origin (0, 0);
/// - otherwise, after raising the scope's window (when it names one; the answer is ignored), those of
///   a capture of the OCR region when its width and height are above 0 (origin: the region's x and
///   y), else of the whole screen (origin (0, 0)).
/// A capture goes to "orvo-ocr-<UUID>.png" in the temporary folder, which is removed on every way
/// out, a stop included. Throws the driver's failures unchanged, and Cancelled when the run stops.
[[nodiscard]] OCRReading readOCR(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
