// bench/CaptureOCRBench.cpp: a full-screen screenshot to PNG, text recognition of a rendered page, and a
// keyring look-up, through the driver over the real services. Run it inside
// tests/TestSupport/desktop-session.sh (a 1920 × 1080 Xvfb and an unlocked keyring).
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "Platform/X11/SecretServiceStore.h"
#include "Platform/X11/TesseractRecognizer.h"
#include "Platform/X11/XCBScreenCapture.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "BenchRun.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

// The real capture, recognizer and keyring in place of the fake desktop's.
struct RealServices {
    FakeDesktop fake;
    XCBScreenCapture capture;
    TesseractRecognizer recognizer;
    SecretServiceStore secrets;
    Desktop desktop() {
        const Desktop d = fake.desktop();
        return Desktop{d.accessibility, d.workspace, d.clipboard, d.screens,     d.input, d.inputSource,
                       capture,         recognizer,  secrets,     d.permissions, d.clock, d.dialogs};
    }
};

void BM_ScreenshotFullScreen(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    RealServices services;
    MacDriver driver(services.desktop());
    testsupport::TemporaryFolder folder;
    const std::string file = folder.path() + "/screen.png";
    for (auto _ : state) {
        driver.screenshot(ScreenshotRegion::fullscreen(), file, {});
    }
    QImage written;
    if (!written.load(QString::fromStdString(file)) || written.size() != QSize(1920, 1080))
        state.SkipWithError("the screenshot is not a 1920 x 1080 PNG");
}
BENCHMARK(BM_ScreenshotFullScreen)->Unit(benchmark::kMillisecond);

// About 150 words of ordinary vocabulary in lines of 12 to 20 pixel text on a 1280 × 800 page.
std::vector<std::string> renderPage(const std::string& file) {
    static const std::vector<std::string> vocabulary = {
        "invoice", "total",   "customer", "address", "payment",  "order",  "shipping", "account", "balance",
        "report",  "monthly", "status",   "pending", "approved", "number", "amount",   "window",  "settings",
        "open",    "close",   "save",     "export",  "import",   "search", "filter",   "summary", "details"};
    std::mt19937 random(7);
    QImage page(1280, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    std::vector<std::string> words;
    int y = 20;
    int line = 0;
    while (words.size() < 150) {
        QFont font("DejaVu Sans");
        font.setPixelSize(12 + (line * 2) % 10);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        std::string text;
        for (int i = 0; i < 10 && words.size() < 150; ++i) {
            const std::string& word = vocabulary[random() % vocabulary.size()];
            words.push_back(word);
            text += (text.empty() ? "" : " ") + word;
        }
        y += metrics.lineSpacing() + 14;
        painter.drawText(30, y, QString::fromStdString(text));
        ++line;
    }
    painter.end();
    page.save(QString::fromStdString(file), "PNG");
    return words;
}

void BM_RecognizeText(benchmark::State& state) {
    RealServices services;
    if (!services.recognizer.hasLanguage("eng")) {
        state.SkipWithError("Tesseract's English data is missing");
        return;
    }
    MacDriver driver(services.desktop());
    testsupport::TemporaryFolder folder;
    const std::string file = folder.path() + "/page.png";
    const std::vector<std::string> rendered = renderPage(file);
    std::vector<OCRWord> words;
    for (auto _ : state) {
        words = driver.recognizeText(file, "eng", {});
        benchmark::DoNotOptimize(words.data());
    }
    // Words right: rendered words matched in order (a longest common subsequence).
    std::vector<std::vector<int>> table(rendered.size() + 1, std::vector<int>(words.size() + 1, 0));
    for (std::size_t i = 1; i <= rendered.size(); ++i)
        for (std::size_t j = 1; j <= words.size(); ++j)
            table[i][j] = rendered[i - 1] == words[j - 1].text ? table[i - 1][j - 1] + 1
                                                               : std::max(table[i - 1][j], table[i][j - 1]);
    state.counters["words"] = static_cast<double>(rendered.size());
    state.counters["right_percent"] = 100.0 * table[rendered.size()][words.size()] / rendered.size();
}
BENCHMARK(BM_RecognizeText)->Unit(benchmark::kMillisecond);

void BM_Credential(benchmark::State& state) {
    const auto tool = ProcessTools::find("secret-tool");
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr || !tool) {
        state.SkipWithError("needs the keyring of tests/TestSupport/desktop-session.sh and secret-tool");
        return;
    }
    const auto stored =
        ProcessTools::run(*tool, {"store", "--label=bench", "service", "bench-mail", "account", "ada"},
                          {.input = "pw", .timeout = 20}, {});
    if (stored.status != 0) {
        state.SkipWithError("secret-tool could not store the item");
        return;
    }
    RealServices services;
    MacDriver driver(services.desktop());
    Credential found;
    for (auto _ : state) {
        found = driver.credential("bench-mail", {});
        benchmark::DoNotOptimize(found.password.data());
    }
    if (found != Credential{"ada", "pw"}) state.SkipWithError("the item was not found");
}
BENCHMARK(BM_Credential)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    vantrel::runWithSingleThreadedOpenMP(argv);
    if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
