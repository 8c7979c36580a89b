// Platform/X11/TesseractRecognizer.h: text recognition with Tesseract 5, words and boxes grouped by line.
#pragma once

#include "Platform/TextRecognizer.h"

#include <cstdint>
#include <string>

namespace vantrel {

/// Recognises text with Tesseract's LSTM engine and the language data installed for it. Images are
/// read by Qt; frames are in pixels of the image. Thread: any; each call has an engine of its own.
///
/// The engine's OpenMP loops spin while they wait, which on a busy machine makes a recognition many
/// times slower; OpenMP reads its settings when it is loaded, so a program that recognizes text runs
/// with `OMP_THREAD_LIMIT=1` in its environment (`runWithSingleThreadedOpenMP`).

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

/// Starts the program again with `OMP_THREAD_LIMIT=1` unless it is set already; returns only then (or
/// when the program cannot be started again). Call it first thing in `main`.
void runWithSingleThreadedOpenMP(char** argv);

} // namespace vantrel
