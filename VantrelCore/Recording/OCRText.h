// Recording/OCRText.h: recognised screen words read as text, and the one place a phrase occurs among them.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One recognised word; the frame is in points of the image, origin at its top-left, y downward.
struct OCRWord {
    std::string text;
    double confidence = 0; // 0 to 100
    Rect frame;
    bool operator==(const OCRWord&) const = default;
};

/// Pure operations on recognised words. No state; thread: any.
class OCRText {
public:
    OCRText() = delete;

    /// The longest phrase `findUnique` looks for, in characters (graphemes).
    static constexpr std::size_t kMaxPhraseLength = 512;

    /// The words as plain text in reading order: sorted top to bottom, grouped into lines (a word
    /// joins the current line when its vertical centre is less than half the smaller height from that
    /// of the line's first word), each line left to right with single spaces, lines joined by "\n".
    /// No words give "". Never fails.
    [[nodiscard]] static std::string join(const std::vector<OCRWord>& words);

    /// The screen point at the centre of the one run of consecutive words (in the order given) that
    /// spells `text`: its words split at white space, compared ignoring case, each word at least
    /// `minConfidence` confident, with a positive size, on the first word's line, inside `regionSize`
    /// (width as x, height as y) when given, and each following the one before it by an overlap of at
    /// most 2 points and a gap of at most max(4 × its height, 48) points. The centre of the run's
    /// bounding box is offset by `origin`.
    ///
    /// Throws StepFailure "OCR target text (up to 512 characters) and confidence (0–100) are required."
    /// when `text` has no words or more than 512 characters, or `minConfidence` is outside 0 to 100;
    /// "OCR text was not found above the confidence threshold; no click was sent." when no run
    /// matches; "OCR text matches multiple targets. Narrow the screen region; no click was sent." when
    /// two or more runs (overlapping ones too) match.
    [[nodiscard]] static Point findUnique(const std::vector<OCRWord>& words, std::string_view text,
                                          std::int64_t minConfidence, Point origin,
                                          const std::optional<Point>& regionSize);
};

} // namespace vantrel
