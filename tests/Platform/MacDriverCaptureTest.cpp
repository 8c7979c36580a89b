// tests/Platform/MacDriverCaptureTest.cpp: screenshot regions and files, recognition languages and words, and
// the keyring look-ups, on the fake desktop.
#include "Platform/MacDriver.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/Text.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

[[nodiscard]] std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MacDriverCaptureTest : public DesktopTest {
protected:
    testsupport::TemporaryFolder folder;
    std::string destination() const { return folder.path() + "/shot.png"; }
};

TEST_F(MacDriverCaptureTest, RegionsBecomeOneRectangle) {
    struct Case {
        std::string name;
        std::vector<ScreenInfo> screens;
        ScreenshotRegion region;
        std::string captured;
    };
    const std::vector<ScreenInfo> one = {{Rect{0, 0, 1920, 1080}, Rect{0, 32, 1920, 1048}}};
    const std::vector<ScreenInfo> two = {{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}},
                                         {Rect{-1280, 100, 1280, 1024}, Rect{-1280, 100, 1280, 1024}}};
    const std::vector<Case> cases = {
        {"Truncated", one, ScreenshotRegion::rect({10.7, 20.2, 300.9, 200.5}), "capture 10,20 300x200"},
        {"NegativeWidth", one, ScreenshotRegion::rect({500, 10, -100, 50}), "capture 400,10 100x50"},
        {"FullScreenOne", one, ScreenshotRegion::fullscreen(), "capture 0,0 1920x1080"},
        {"FullScreenTwo", two, ScreenshotRegion::fullscreen(), "capture -1280,0 3200x1124"},
        {"ActiveWindow", one, ScreenshotRegion::activeWindow(), "capture 0,40 800x600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        fake.setScreens(c.screens);
        fake.focus(document);
        editor.element().set(kAXFocusedWindow, document.handle());
        driver.screenshot(c.region, destination(), stop());
        const Lines desktop = fake.logLines(FakeLogEntry::Kind::desktop);
        ASSERT_EQ(desktop.size(), 1u);
        EXPECT_EQ(desktop[0].substr(0, c.captured.size() + 4), c.captured + " to ");
        EXPECT_EQ(testsupport::readBytes(destination()), "PNG");
        EXPECT_EQ(folderEntries(folder.path()), (Lines{"shot.png"}));
    }
}

TEST_F(MacDriverCaptureTest, HiddenTemporaryFileNextToTheDestination) {
    fake.setCaptureResult(true, "new");
    { std::ofstream(destination()) << "old"; }
    driver.screenshot(ScreenshotRegion::fullscreen(), destination(), stop());
    const std::string line = fake.logLines(FakeLogEntry::Kind::desktop).at(0);
    const std::string prefix = "capture 0,0 1920x1080 to " + folder.path() + "/.orvo-";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    const std::string uuid = line.substr(prefix.size(), 36);
    EXPECT_EQ(uuid, uppercased(uuid));
    EXPECT_EQ(line.substr(prefix.size() + 36), ".png");
    EXPECT_EQ(testsupport::readBytes(destination()), "new");
}

TEST_F(MacDriverCaptureTest, MissingFolderIsCreated) {
    const std::string nested = folder.path() + "/a/b/shot.png";
    driver.screenshot(ScreenshotRegion::fullscreen(), nested, stop());
    EXPECT_EQ(testsupport::readBytes(nested), "PNG");
}

TEST_F(MacDriverCaptureTest, FailuresLeaveNoTemporaryFile) {
    struct Case {
        std::string name;
        std::function<void()> setUp;
        ScreenshotRegion region;
        std::string destination;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"CaptureBrokeOff", [&] { fake.setCaptureResult(false, "half"); }, ScreenshotRegion::fullscreen(),
         destination(), "The screen could not be captured."},
        {"NoScreen", [&] { fake.setScreens({}); }, ScreenshotRegion::fullscreen(), destination(),
         "Screenshots and OCR need an X11 display."},
        {"NoFocusedWindow", [&] { fake.makeActive(std::nullopt); }, ScreenshotRegion::activeWindow(),
         destination(), "Active window bounds are unavailable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setCaptureResult(true);
        fake.setScreens({{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1080}}});
        c.setUp();
        EXPECT_EQ(failureOf([&] { driver.screenshot(c.region, c.destination, stop()); }), c.failure);
        EXPECT_TRUE(folderEntries(folder.path()).empty());
    }
}

TEST_F(MacDriverCaptureTest, FailedMoveLeavesNoTemporaryFile) {
    std::filesystem::create_directory(destination()); // a folder cannot be replaced by a file
    std::filesystem::create_directory(destination() + "/inside");
    EXPECT_THROW(driver.screenshot(ScreenshotRegion::fullscreen(), destination(), stop()),
                 std::filesystem::filesystem_error);
    EXPECT_EQ(folderEntries(folder.path()), (Lines{"shot.png"}));
}

TEST_F(MacDriverCaptureTest, RecognitionLanguages) {
    fake.installLanguage("deu");
    fake.installLanguage("jpn");
    fake.addRecognizedImage("/img.png", {});
    struct Case {
        std::string name;
        std::string code;
        std::string engine; // empty: fails with `failure`
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"TableCode", "deu", "deu", ""},
        {"Capitals", "ENG", "eng", ""},
        {"NotInstalled", "fra", "", "Text recognition for \u201Cfra\u201D is not installed."},
        {"OtherCodeIsEveryInstalled", "en-US", "eng+deu+jpn", ""},
        {"EmptyCode", "", "eng+deu+jpn", ""},
        {"PathNeverReachesEngine", "../../tmp/evil", "eng+deu+jpn", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        if (c.engine.empty()) {
            EXPECT_EQ(failureOf([&] { (void)driver.recognizeText("/img.png", c.code, stop()); }), c.failure);
            EXPECT_TRUE(fake.logLines(FakeLogEntry::Kind::desktop).empty());
        } else {
            EXPECT_TRUE(driver.recognizeText("/img.png", c.code, stop()).empty());
            EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop), (Lines{"recognize /img.png " + c.engine}));
        }
    }
}

TEST_F(MacDriverCaptureTest, RecognizedWordsInLineOrder) {
    fake.addRecognizedImage("/img.png", {{{{"Total", {10, 5, 40, 12}}, {"Total", {60, 5, 40, 12}}}, 0.87},
                                         {{{"due now", {10, 30, 70, 12}}}, 0.5}});
    EXPECT_EQ(driver.recognizeText("/img.png", "eng", stop()),
              (std::vector<OCRWord>{{"Total", 87, {10, 5, 40, 12}},
                                    {"Total", 87, {60, 5, 40, 12}},
                                    {"due", 50, {10, 30, 70, 12}},
                                    {"now", 50, {10, 30, 70, 12}}}));
    EXPECT_EQ(failureOf([&] { (void)driver.recognizeText("/missing.png", "eng", stop()); }),
              "The image could not be read.");
}

TEST_F(MacDriverCaptureTest, CredentialLookupOrder) {
    const SecretResult found{SecretResult::Status::found, "ada", "pw-service"};
    struct Case {
        std::string name;
        std::vector<std::pair<SecretLookup, SecretResult>> items;
        std::optional<Credential> expected;
        std::string failure;
        std::size_t lookups;
    };
    const std::string notFound =
        "Credential \u201Cmail\u201D was not found in the keyring. Add it in your keyring "
        "manager (for example Passwords and Keys) with \u201Cmail\u201D as its name.";
    const std::vector<Case> cases = {
        {"ServiceFirst",
         {{SecretLookup::service, found},
          {SecretLookup::server, {SecretResult::Status::found, "bob", "pw-server"}}},
         Credential{"ada", "pw-service"},
         "",
         1},
        {"Server",
         {{SecretLookup::server, {SecretResult::Status::found, "bob", "pw"}}},
         Credential{"bob", "pw"},
         "",
         2},
        {"LabelNoAccount",
         {{SecretLookup::label, {SecretResult::Status::found, std::nullopt, "pw"}}},
         Credential{"", "pw"},
         "",
         3},
        {"NotUTF8Skipped",
         {{SecretLookup::service, {SecretResult::Status::found, "a", "\xff\xfe"}},
          {SecretLookup::label, {SecretResult::Status::found, "c", "ok"}}},
         Credential{"c", "ok"},
         "",
         3},
        {"NotUTF8Only",
         {{SecretLookup::service, {SecretResult::Status::found, "a", "\xff"}}},
         std::nullopt,
         notFound,
         3},
        {"DeniedStops",
         {{SecretLookup::service, {SecretResult::Status::denied, std::nullopt, ""}},
          {SecretLookup::server, found}},
         std::nullopt,
         "Access to the keyring item was not allowed.",
         1},
        {"Nothing", {}, std::nullopt, notFound, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        MacDriver local(desktop.desktop());
        for (const auto& [lookup, result] : c.items)
            desktop.addSecret(lookup, "mail", result);
        if (c.expected) {
            EXPECT_EQ(local.credential("mail", stop()), *c.expected);
        } else {
            EXPECT_EQ(failureOf([&] { (void)local.credential("mail", stop()); }), c.failure);
        }
        EXPECT_EQ(desktop.logLines(FakeLogEntry::Kind::desktop).size(), c.lookups);
    }
}

} // namespace
} // namespace vantrel::platformtest
