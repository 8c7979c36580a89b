// Platform/TextRecognizer.h: recognising the text in an image as lines of words with their frames.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One recognised word and its frame in points of the image, origin at its top-left, y downward.
struct RecognizedWord {
    std::string text;
    Rect frame;
    bool operator==(const RecognizedWord&) const = default;
};

/// One recognised line: its words from left to right and the engine's confidence, 0 to 1.
struct RecognizedLine {
    std::vector<RecognizedWord> words;
    double confidence = 0;
    bool operator==(const RecognizedLine&) const = default;
};

/// A text recognition engine. Thread: any.
class TextRecognizer {
public:
    TextRecognizer() = default;
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;
    virtual ~TextRecognizer() = default;

    /// Whether the engine has the data of the language code ("eng").
    [[nodiscard]] virtual bool hasLanguage(std::string_view language) = 0;
    /// The lines of the image in reading order. `language` is one engine language code or several
    /// joined with "+" ("eng+deu"); the empty code lets the engine choose. Nothing when the image
    /// cannot be read; throws `StepFailure` with the engine's own message when recognition fails and
    /// `Cancelled` when the token is stopped while it runs.
    [[nodiscard]] virtual std::optional<std::vector<RecognizedLine>>
    recognize(const std::string& imagePath, std::string_view language, std::stop_token stop) = 0;
};

} // namespace vantrel
