// tests/PlatformX11/XCBScreenCaptureTest.cpp: screenshots of a known pattern shown in a window of the test,
// read back from the PNG files the driver writes through the XCB capture.
#include "Platform/X11/XCBScreenCapture.h"

#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr QRect kPatternFrame{200, 150, 64, 48};

// Left half red, right half blue, a green pixel at (5, 7).
class PatternWindow final : public QWidget {
public:
    PatternWindow()
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint) {
        setGeometry(kPatternFrame);
    }
    static QColor expected(int x, int y) {
        if (x == 5 && y == 7) return Qt::green;
        return x < kPatternFrame.width() / 2 ? Qt::red : Qt::blue;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                painter.fillRect(x, y, 1, 1, expected(x, y));
    }
};

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class XCBScreenCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        window.show();
        // The window is on the screen once a capture of it shows the pattern's pixels; the X server
        // draws it after our own flushes, which a capture on another connection cannot order itself after.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            QApplication::processEvents();
            QImage shot;
            if (capture.capture(Rect{200, 150, 64, 48}, path("probe.png")) &&
                shot.load(QString::fromStdString(path("probe.png"))) &&
                shot.pixelColor(5, 7) == QColor(Qt::green) && shot.pixelColor(60, 40) == QColor(Qt::blue))
                break;
        }
        std::filesystem::remove(path("probe.png"));
    }
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    Desktop desktop() {
        const Desktop d = fake.desktop();
        return Desktop{d.accessibility, d.workspace,       d.clipboard, d.screens,     d.input, d.inputSource,
                       capture,         d.textRecognition, d.secrets,   d.permissions, d.clock, d.dialogs};
    }
    static QImage load(const std::string& file) {
        QImage image;
        EXPECT_TRUE(image.load(QString::fromStdString(file), "PNG")) << file;
        return image;
    }

    testsupport::TemporaryFolder folder;
    PatternWindow window;
    XCBScreenCapture capture;
    FakeDesktop fake;
};

TEST_F(XCBScreenCaptureTest, RectangleHoldsThePattern) {
    MacDriver driver(desktop());
    const std::string file = path("shot.png");
    { std::ofstream(file) << "old"; }
    driver.screenshot(ScreenshotRegion::rect({200.6, 150.2, 64.9, 48.1}), file, {});
    const QImage image = load(file);
    ASSERT_EQ(image.size(), QSize(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(image.pixelColor(x, y), PatternWindow::expected(x, y)) << x << "," << y;
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"shot.png"}));
}

TEST_F(XCBScreenCaptureTest, FullScreenAndActiveWindow) {
    RunningApplication pattern;
    pattern.pid = 50;
    pattern.name = "Pattern";
    pattern.isRegular = true;
    FakeApplication& app = fake.addApplication(pattern);
    FakeElement& window = app.addWindow("Pattern", Rect{200, 150, 64, 48});
    app.element().set(kAXFocusedWindow, window.handle());
    fake.makeActive(50);
    MacDriver driver(desktop());
    const std::string full = path("new/folder/full.png");
    driver.screenshot(ScreenshotRegion::fullscreen(), full, {});
    const QImage screen = load(full);
    ASSERT_EQ(screen.size(), QSize(1920, 1080));
    EXPECT_EQ(screen.pixelColor(200 + 5, 150 + 7), QColor(Qt::green));
    EXPECT_EQ(screen.pixelColor(200 + 40, 150 + 20), QColor(Qt::blue));
    driver.screenshot(ScreenshotRegion::activeWindow(), path("active.png"), {});
    const QImage active = load(path("active.png"));
    ASSERT_EQ(active.size(), QSize(64, 48));
    EXPECT_EQ(active.pixelColor(5, 7), QColor(Qt::green));
    EXPECT_EQ(active.pixelColor(10, 40), QColor(Qt::red));
}

TEST_F(XCBScreenCaptureTest, OffScreenPartIsTransparent) {
    MacDriver driver(desktop());
    driver.screenshot(ScreenshotRegion::rect({1900, -10, 40, 30}), path("edge.png"), {});
    const QImage image = load(path("edge.png"));
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(0, 9).alpha(), 0);   // above the screen
    EXPECT_EQ(image.pixelColor(25, 20).alpha(), 0); // right of it
    EXPECT_EQ(image.pixelColor(19, 10).alpha(), 255);
    EXPECT_EQ(image.pixelColor(0, 29).alpha(), 255);
}

TEST_F(XCBScreenCaptureTest, WhollyOffScreenFailsAndLeavesNothing) {
    MacDriver driver(desktop());
    try {
        driver.screenshot(ScreenshotRegion::rect({3000, 10, 40, 30}), path("off.png"), {});
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), "The screen could not be captured.");
    }
    EXPECT_TRUE(entries(folder.path()).empty());
}

} // namespace
} // namespace vantrel
