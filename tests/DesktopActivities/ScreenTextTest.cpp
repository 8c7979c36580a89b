// tests/DesktopActivities/ScreenTextTest.cpp: what readOCR captures, where its words lie, and that its
// capture file never outlives it.
#include "VantrelCore/DesktopActivities/ScreenText.h"

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/OCRText.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::FakeDriver;
using testsupport::RunHarness;

// A temporary folder of its own for each test, so that "nothing left behind" can be checked exactly.
class ScreenTextTest : public testing::Test {
protected:
    testsupport::TemporaryFolder m_folder{"vantrel-ocr-"};
    testsupport::EnvironmentValue m_tmpdir{"TMPDIR", m_folder.path()};
    RunHarness m_harness;

    [[nodiscard]] std::vector<std::string> leftOver() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    OCRReading read(JSONObject properties, const RunScope& scope) {
        return readOCR(m_harness.runner, Activity("read_text", "Read", std::move(properties)), scope);
    }
    OCRReading read(JSONObject properties) { return read(std::move(properties), m_harness.scope()); }

    // The capture path the driver was given, checked for its form: the temporary folder, "orvo-ocr-",
    // an upper-case UUID and ".png".
    [[nodiscard]] std::string capturePath() const {
        for (const std::string& call : m_harness.driver.calls()) {
            if (call.rfind("screenshot(", 0) != 0) continue;
            const std::string path = call.substr(call.find(", ") + 2, call.size() - call.find(", ") - 3);
            const std::string prefix = m_folder.path() + "/orvo-ocr-";
            EXPECT_EQ(path.rfind(prefix, 0), 0u) << path;
            EXPECT_EQ(path.size(), prefix.size() + 36 + 4) << path;
            const std::string uuid = path.substr(prefix.size(), 36);
            EXPECT_EQ(uppercased(uuid), uuid);
            EXPECT_EQ(path.substr(path.size() - 4), ".png");
            return path;
        }
        ADD_FAILURE() << "no screenshot was taken";
        return {};
    }
};

const std::vector<OCRWord> kWords = {{"Save", 95, Rect{10, 20, 40, 10}}, {"As", 90, Rect{55, 20, 20, 10}}};

TEST_F(ScreenTextTest, ImageFileIsRecognisedWithoutCapture) {
    m_harness.driver.recognizedWords = kWords;
    m_harness.set("page", "invoice");
    m_harness.set("lang", "deu");
    RunScope scope = m_harness.scope();
    scope.windowTitle = "Invoice";
    const OCRReading reading = read(JSONObject{{"imagePath", "~/scans/{{page}}.png"},
                                               {"ocrLanguage", "{{lang}}"},
                                               {"x", 100},
                                               {"width", 300},
                                               {"height", 200}},
                                    scope);
    EXPECT_EQ(reading, (OCRReading{kWords, Point{0, 0}}));
    EXPECT_EQ(m_harness.driver.calls(),
              (std::vector<std::string>{"recognizeText(" + homeFolder() + "/scans/invoice.png, deu)"}));
    EXPECT_TRUE(leftOver().empty());
}

TEST_F(ScreenTextTest, RegionIsCapturedAndItsCornerIsTheOrigin) {
    m_harness.driver.recognizedWords = kWords;
    bool captured = false;
    m_harness.driver.onCall = [&](std::string_view operation) {
        if (operation != "recognizeText") return;
        std::ifstream file(capturePath(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        captured = bytes == FakeDriver::kScreenshotBytes;
    };
    const OCRReading reading = read(JSONObject{{"x", 100}, {"y", 50}, {"width", 300}, {"height", 200}});

    EXPECT_TRUE(captured) << "the capture is there while the words are recognised";
    const std::string path = capturePath();
    EXPECT_EQ(m_harness.driver.calls(),
              (std::vector<std::string>{"screenshot(rect 100 50 300 200, " + path + ")",
                                        "recognizeText(" + path + ", eng)"}));
    EXPECT_EQ(reading, (OCRReading{kWords, Point{100, 50}}));
    EXPECT_TRUE(leftOver().empty());

    // A match in the captured image lies at the same place on screen, offset by the region's corner.
    const Point point = OCRText::findUnique(reading.words, "save as", 70, reading.origin, Point{300, 200});
    EXPECT_EQ(point, (Point{142.5, 75}));
}

TEST_F(ScreenTextTest, NoRegionCapturesTheWholeScreen) {
    const OCRReading reading = read(JSONObject{{"x", 100}, {"y", 50}, {"width", 0}, {"height", 200}});
    const std::string path = capturePath();
    EXPECT_EQ(m_harness.driver.calls(), (std::vector<std::string>{"screenshot(fullscreen, " + path + ")",
                                                                  "recognizeText(" + path + ", eng)"}));
    EXPECT_EQ(reading.origin, (Point{0, 0}));
    EXPECT_TRUE(leftOver().empty());
}

TEST_F(ScreenTextTest, ScopeWindowIsRaisedFirstWhateverItAnswers) {
    m_harness.driver.activateWindowAnswers = {false};
    RunScope scope = m_harness.scope();
    scope.windowTitle = "Invoice";
    (void)read(JSONObject{}, scope);
    const std::vector<std::string> calls = m_harness.driver.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "activateWindow(Invoice, contains)");
    EXPECT_EQ(calls[1].rfind("screenshot(fullscreen, ", 0), 0u);
}

TEST_F(ScreenTextTest, CaptureFileIsRemovedOnEveryWayOut) {
    struct Case {
        std::string name;
        std::function<void(RunHarness&)> script;
        std::string expectedFailure; // empty: the reading is stopped
    };
    const std::vector<Case> cases = {
        {"CaptureFails",
         [](RunHarness& harness) {
             harness.driver.failures["screenshot"] = "The screen could not be captured.";
         },
         "The screen could not be captured."},
        {"RecognitionFails",
         [](RunHarness& harness) { harness.driver.failures["recognizeText"] = "Text recognition failed."; },
         "Text recognition failed."},
        {"StoppedDuringRecognition",
         [](RunHarness& harness) {
             harness.driver.blockUntilStopped.insert("recognizeText");
             harness.driver.onCall = [&harness](std::string_view operation) {
                 if (operation == "recognizeText") harness.runner.requestStop();
             };
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHarness harness;
        c.script(harness);
        const Activity step("read_text", "Read", JSONObject{{"width", 300}, {"height", 200}});
        if (c.expectedFailure.empty()) {
            EXPECT_THROW((void)readOCR(harness.runner, step, harness.scope()), Cancelled);
        } else {
            try {
                (void)readOCR(harness.runner, step, harness.scope());
                ADD_FAILURE() << "the reading did not fail";
            } catch (const StepFailure& failure) {
                EXPECT_EQ(std::string(failure.what()), c.expectedFailure);
            }
        }
        EXPECT_TRUE(leftOver().empty());
    }
}

TEST(ScreenTextRegionTest, ReadsPlainNumbers) {
    struct Case {
        std::string name;
        JSONObject properties;
        Rect expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"Numbers", {{"x", 1.5}, {"y", -2}, {"width", 300}, {"height", 200}}, {1.5, -2, 300, 200}},
        {"NumericTextAndBooleans",
         {{"x", " 12.5 "}, {"y", true}, {"width", false}, {"height", "+7"}},
         {12.5, 1, 0, 7}},
        {"AbsentAndUnreadable", {{"x", "abc"}, {"y", JSONValue()}, {"width", JSONObject{}}}, {0, 0, 0, 0}},
        {"PlaceholdersNotResolved", {{"x", "{{left}}"}, {"width", "{{width}}"}}, {0, 0, 0, 0}},
        {"NonFiniteTextCountsAsZero",
         {{"x", "inf"}, {"y", "-inf"}, {"width", "nan"}, {"height", "5"}},
         {0, 0, 0, 5}},
        {"NonFiniteNumberCountsAsZero", {{"x", infinity}, {"height", 5}}, {0, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ocrRegion(Activity("read_text", "", c.properties)), c.expected);
    }
    JSONObject topLevel{
        {"id", "step"}, {"type", "read_text"}, {"width", 30}, {"properties", JSONObject{{"x", 4}}}};
    EXPECT_EQ(ocrRegion(Activity(std::move(topLevel))), (Rect{4, 0, 30, 0})) << "a top-level key is read too";
}

} // namespace
} // namespace vantrel
