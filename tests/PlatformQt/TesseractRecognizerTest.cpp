// tests/PlatformQt/TesseractRecognizerTest.cpp: text rendered by Qt into PNG files, read back by the driver
// through Tesseract: words, their order, lines and boxes.
#include "Platform/X11/TesseractRecognizer.h"

#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

/// Where a rendered word lies in the image.
struct Placed {
    std::string text;
    Rect frame;
};

class TesseractRecognizerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!recognizer.hasLanguage("eng"))
            GTEST_SKIP() << "Tesseract's English data is missing (tesseract-ocr-eng)";
    }
    Desktop desktop() {
        const Desktop d = fake.desktop();
        return Desktop{d.accessibility, d.workspace, d.clipboard, d.screens,     d.input, d.inputSource,
                       d.capture,       recognizer,  d.secrets,   d.permissions, d.clock, d.dialogs};
    }
    /// Renders the lines (black on white, DejaVu Sans at the pixel size) into a PNG file and tells where
    /// each word went.
    std::vector<Placed> render(const std::string& file, const std::vector<std::string>& lines, int pixelSize,
                               QSize size = {640, 200}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QFont font("DejaVu Sans");
        font.setPixelSize(pixelSize);
        const QFontMetrics metrics(font);
        std::vector<Placed> placed;
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int baseline = 20 + metrics.ascent();
        for (const std::string& line : lines) {
            painter.drawText(20, baseline, QString::fromStdString(line));
            const QString text = QString::fromStdString(line);
            int start = 0;
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
                const int at = text.indexOf(word, start);
                const int x = 20 + metrics.horizontalAdvance(text.left(at));
                placed.push_back({word.toStdString(),
                                  Rect{double(x), double(baseline - metrics.ascent()),
                                       double(metrics.horizontalAdvance(word)), double(metrics.height())}});
                start = at + int(word.size());
            }
            baseline += metrics.lineSpacing() * 2;
        }
        painter.end();
        EXPECT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        return placed;
    }
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }

    testsupport::TemporaryFolder folder;
    FakeDesktop fake;
    TesseractRecognizer recognizer;
};

// A box matches when it lies on the rendered word within a few pixels.
bool near(const Rect& seen, const Rect& rendered) {
    const double slack = 4 + rendered.height * 0.3;
    return std::abs(seen.x - rendered.x) <= slack && std::abs(seen.maxX() - rendered.maxX()) <= slack &&
           seen.y >= rendered.y - slack && seen.maxY() <= rendered.maxY() + slack;
}

TEST_F(TesseractRecognizerTest, WordsOrderAndBoxesAtSeveralSizes) {
    MacDriver driver(desktop());
    for (const int size : {12, 16, 24}) {
        SCOPED_TRACE(size);
        const std::string file = path("text" + std::to_string(size) + ".png");
        const auto placed = render(file, {"Invoice total due", "Shipping address"}, size);
        const auto words = driver.recognizeText(file, "eng", {});
        ASSERT_EQ(words.size(), placed.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(placed[i].text);
            EXPECT_EQ(words[i].text, placed[i].text);
            EXPECT_TRUE(near(words[i].frame, placed[i].frame))
                << words[i].frame.x << "," << words[i].frame.y << " " << words[i].frame.width << "x"
                << words[i].frame.height;
            EXPECT_GT(words[i].confidence, 50);
            EXPECT_LE(words[i].confidence, 100);
        }
        // Words of one line share their line's confidence.
        EXPECT_EQ(words[0].confidence, words[2].confidence);
    }
}

TEST_F(TesseractRecognizerTest, RepeatedWordOnOneLine) {
    MacDriver driver(desktop());
    const auto placed = render(path("twice.png"), {"Total Total"}, 20);
    const auto words = driver.recognizeText(path("twice.png"), "ENG", {});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "Total");
    EXPECT_EQ(words[1].text, "Total");
    EXPECT_TRUE(near(words[0].frame, placed[0].frame));
    EXPECT_TRUE(near(words[1].frame, placed[1].frame));
}

TEST_F(TesseractRecognizerTest, EmptyImageAndUnreadableFiles) {
    MacDriver driver(desktop());
    render(path("blank.png"), {}, 12);
    EXPECT_TRUE(driver.recognizeText(path("blank.png"), "eng", {}).empty());
    { std::ofstream(path("notes.txt")) << "Not an image at all"; }
    for (const std::string& file : {path("notes.txt"), path("missing.png")}) {
        SCOPED_TRACE(file);
        try {
            (void)driver.recognizeText(file, "eng", {});
            ADD_FAILURE() << "no failure";
        } catch (const StepFailure& failure) {
            EXPECT_EQ(failure.message(), "The image could not be read.");
        }
    }
}

TEST_F(TesseractRecognizerTest, HugeImageIsRefusedBeforeDecoding) {
    // 8200 × 8200 is above 64 million pixels but decodes in a few megabytes (one bit per pixel), so
    // only the size check refuses it.
    QImage huge(8200, 8200, QImage::Format_Mono);
    huge.fill(1);
    ASSERT_TRUE(huge.save(QString::fromStdString(path("huge.png")), "PNG"));
    MacDriver driver(desktop());
    try {
        (void)driver.recognizeText(path("huge.png"), "eng", {});
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), "The image could not be read.");
    }
}

} // namespace
} // namespace vantrel
