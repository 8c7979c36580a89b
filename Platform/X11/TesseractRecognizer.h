// Platform/X11/TesseractRecognizer.h: text recognition with Tesseract 5, words and boxes grouped by line.
#pragma once

#include "Platform/TextRecognizer.h"

#include <cstdint>
#include <string>

namespace vantrel {

/// Recognises text with Tesseract's LSTM engine and the language data installed for it. Images are
/// read by Qt; frames are in pixels of the image. Thread: any; each call has an engine of its own.
class TesseractRecognizer final : public TextRecognizer {
public:
    /// Images with more pixels than this are refused before they are decoded.
    static constexpr std::int64_t kMaxPixels = 64LL * 1000 * 1000;

    /// Uses the language data in `dataFolder`; empty: `TESSDATA_PREFIX`, else Debian's folder.
    explicit TesseractRecognizer(std::string dataFolder = {});

    bool hasLanguage(std::string_view language) override;
    /// Images whose text is smaller than the engine reads well (lower than 1000 pixels on both sides)
    /// are read at twice their size; frames are given back at the image's own scale. The stop token
    /// is checked by the engine's progress monitor.
    std::optional<std::vector<RecognizedLine>>
    recognize(const std::string& imagePath, std::string_view language, std::stop_token stop) override;

private:
    std::string m_dataFolder;
};

} // namespace vantrel
