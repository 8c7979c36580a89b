// Platform/X11/TesseractRecognizer.cpp: reading an image with Qt and its words with Tesseract's iterator.
#include "Platform/X11/TesseractRecognizer.h"

#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace vantrel {

namespace {

constexpr const char* kDebianDataFolder = "/usr/share/tesseract-ocr/5/tessdata";
// Below this many pixels on both sides an image is read at twice its size: the engine reads text of
// 20 pixels and more best, and user-interface text is often half that.
constexpr int kSmallImageSide = 1000;
constexpr int kScaleUp = 2;

bool isStopped(void* stop, int) {
    return static_cast<const std::stop_token*>(stop)->stop_requested();
}

} // namespace

void runWithSingleThreadedOpenMP(char** argv) {
    if (std::getenv("OMP_THREAD_LIMIT") != nullptr) return;
    if (setenv("OMP_THREAD_LIMIT", "1", 1) != 0) return;
    execv("/proc/self/exe", argv);
}

TesseractRecognizer::TesseractRecognizer(std::string dataFolder)
    : m_dataFolder(std::move(dataFolder)) {
    if (m_dataFolder.empty()) {
        const char* prefix = std::getenv("TESSDATA_PREFIX");
        m_dataFolder = prefix != nullptr && *prefix != '\0' ? prefix : kDebianDataFolder;
    }
}

bool TesseractRecognizer::hasLanguage(std::string_view language) {
    std::error_code ignored;
    return !language.empty() && language.find('/') == std::string_view::npos &&
           std::filesystem::is_regular_file(m_dataFolder + "/" + std::string(language) + ".traineddata",
                                            ignored);
}

std::optional<std::vector<RecognizedLine>> TesseractRecognizer::recognize(const std::string& imagePath,
                                                                          std::string_view language,
                                                                          std::stop_token stop) {
    throwIfStopped(stop);
    QImageReader reader(QString::fromStdString(imagePath));
    const QSize size = reader.size();
    // The size comes from the header; a huge image is refused before any memory is taken for it.
    if (!size.isValid() || static_cast<std::int64_t>(size.width()) * size.height() > kMaxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    int scale = 1;
    if (image.width() < kSmallImageSide && image.height() < kSmallImageSide) {
        scale = kScaleUp;
        image = image.scaled(image.width() * scale, image.height() * scale, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }

    const std::string languages = language.empty() ? std::string("eng") : std::string(language);
    tesseract::TessBaseAPI engine;
    if (engine.Init(m_dataFolder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0)
        throw StepFailure("Text recognition for \u201C" + languages + "\u201D is not installed.");
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    engine.SetImage(image.constBits(), image.width(), image.height(), 1,
                    static_cast<int>(image.bytesPerLine()));
    engine.SetSourceResolution(96 * scale);

    tesseract::ETEXT_DESC monitor;
    std::stop_token watched = stop;
    monitor.cancel = &isStopped;
    monitor.cancel_this = &watched;
    const int status = engine.Recognize(&monitor);
    throwIfStopped(stop);
    if (status != 0) throw StepFailure("The image could not be read.");

    std::vector<RecognizedLine> lines;
    std::unique_ptr<tesseract::ResultIterator> words(engine.GetIterator());
    if (!words) return lines;
    const double back = 1.0 / scale;
    do {
        if (words->Empty(tesseract::RIL_WORD)) continue;
        if (lines.empty() || words->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            lines.emplace_back();
            lines.back().confidence = words->Confidence(tesseract::RIL_TEXTLINE) / 100.0;
        }
        const std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (!text || !words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        lines.back().words.push_back(RecognizedWord{
            text.get(), Rect{left * back, top * back, (right - left) * back, (bottom - top) * back}});
    } while (words->Next(tesseract::RIL_WORD));
    std::erase_if(lines, [](const RecognizedLine& line) { return line.words.empty(); });
    return lines;
}

} // namespace vantrel
