// tests/Platform/MacDriverApplicationsTest.cpp: activating, opening and closing applications, windows, URLs,
// the clipboard and the message box on the fake desktop.
#include "Platform/MacDriver.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Paths.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

class MacDriverApplicationsTest : public DesktopTest {
protected:
    static constexpr std::int32_t kMailPid = 202;

    FakeApplication& mail() { return fake.addApplication(application(kMailPid, "org.example.mail", "Mail")); }
    [[nodiscard]] std::size_t waits(Clock::Duration duration) const {
        const auto log = fake.log();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const FakeLogEntry& entry) {
            return entry.kind == FakeLogEntry::Kind::wait && entry.duration == duration;
        }));
    }
};

TEST_F(MacDriverApplicationsTest, ActivatePollsUntilActive) {
    struct Case {
        std::string name;
        std::optional<std::string> bundleId;
        std::optional<std::string> appName;
        std::optional<Clock::Duration> delay;
        bool alreadyActive;
        bool expected;
        std::size_t pauses;
    };
    const std::vector<Case> cases = {
        {"AtOnce", "org.example.editor", std::nullopt, 0ms, false, true, 0},
        {"AfterThreePauses", "org.example.editor", std::nullopt, 120ms, false, true, 3},
        {"NeverGivesFalseAfterTwenty", "org.example.editor", std::nullopt, std::nullopt, false, false, 20},
        {"AlreadyActiveNoRequest", "org.example.editor", std::nullopt, 0ms, true, true, 0},
        {"ByName", std::nullopt, "Editor", 0ms, false, true, 0},
        {"NameIsExact", std::nullopt, "editor", 0ms, false, false, 0},
        {"UnknownBundleIgnoresName", "org.example.other", "Editor", 0ms, false, false, 0},
        {"Neither", std::nullopt, std::nullopt, 0ms, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        fake.makeActive(c.alreadyActive ? std::optional<std::int32_t>(kEditorPid) : std::nullopt);
        editor.activationDelay(c.delay);
        EXPECT_EQ(driver.activate(c.bundleId, c.appName, stop()), c.expected);
        EXPECT_EQ(waits(50ms), c.pauses);
        const Lines desktop = fake.logLines(FakeLogEntry::Kind::desktop);
        const bool asked = std::find(desktop.begin(), desktop.end(), "activate 101") != desktop.end();
        EXPECT_EQ(asked, (c.expected && !c.alreadyActive) || c.pauses == 20);
    }
}

TEST_F(MacDriverApplicationsTest, ActivateUnhidesAndFinishesItsPollsAfterAStop) {
    editor.hidden(true).activationDelay(std::nullopt);
    stopSource.request_stop();
    EXPECT_FALSE(driver.activate("org.example.editor", std::nullopt, stop()));
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop), (Lines{"unhide 101", "activate 101"}));
}

TEST_F(MacDriverApplicationsTest, ApplicationURLLooksUpInOrder) {
    testsupport::TemporaryFolder folder;
    const std::string existing = folder.path() + "/Tool";
    { std::ofstream(existing) << "x"; }
    fake.setApplicationLocation("org.example.mail", "/apps/mail.desktop");
    fake.setApplicationNamed("Mail", "/apps/mail-by-name.desktop");
    fake.setApplicationNamed("org.example.mail", "/apps/never.desktop");
    const auto shell = ProcessTools::find("sh");
    ASSERT_TRUE(shell);
    struct Case {
        std::string name;
        std::string text;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"ExistingPath", existing, existing},
        {"MissingPathIsNotAnId", "/nowhere/org.example.mail", std::nullopt},
        {"DesktopEntryId", "org.example.mail", "/apps/mail.desktop"},
        {"EntryName", "Mail", "/apps/mail-by-name.desktop"},
        {"ProgramOnSearchPath", "sh", *shell},
        {"RelativePathNotSearched", "bin/sh", std::nullopt},
        {"Nothing", "No Such App", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driver.applicationURL(c.text), c.expected);
    }
}

TEST_F(MacDriverApplicationsTest, ApplicationURLExpandsTheTilde) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    testsupport::TemporaryFolder folder("vantrel-test-", home);
    const std::string name = lastPathComponent(folder.path());
    EXPECT_EQ(driver.applicationURL("~/" + name), folder.path());
}

TEST_F(MacDriverApplicationsTest, OpenApplicationWaitsForAWindowThenActivates) {
    RunningApplication launched = application(303, "org.example.viewer", "Viewer");
    fake.setApplicationLocation("org.example.viewer", "/apps/viewer.desktop");
    fake.installApplication("/apps/viewer.desktop", launched);
    fake.onLog = [&](const FakeLogEntry& entry) {
        // The window shows up after the third pause.
        if (entry.kind == FakeLogEntry::Kind::wait && fake.elapsed() == 200ms)
            fake.app(303).addWindow("Viewer", Rect{0, 40, 400, 300});
    };
    fake.makeActive(std::nullopt);
    driver.openApplication("org.example.viewer", {"--a", "b c"}, stop());
    EXPECT_EQ(waits(100ms), 3u);
    const Lines desktop = fake.logLines(FakeLogEntry::Kind::desktop);
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(desktop.front(), "open application /apps/viewer.desktop --a b c");
    EXPECT_TRUE(fake.app(303).info().isActive);
}

TEST_F(MacDriverApplicationsTest, OpenApplicationWithoutWindowsGivesUpWaitingAfterAHundredPauses) {
    fake.installApplication("/apps/agent", application(304, "org.example.agent", "Agent"));
    fake.setApplicationLocation("org.example.agent", "/apps/agent");
    driver.openApplication("org.example.agent", {}, stop());
    EXPECT_EQ(waits(100ms), 100u);
}

// Every failure names the application as the user wrote it, never the location it was found at.
TEST_F(MacDriverApplicationsTest, OpenApplicationFailures) {
    fake.setApplicationLocation("org.example.broken", "/apps/broken");
    fake.setApplicationNamed("Broken Editor", "/usr/share/applications/broken.desktop");
    fake.installFailingApplication("/apps/broken");
    fake.installFailingApplication("/usr/share/applications/broken.desktop");
    EXPECT_EQ(failureOf([&] { driver.openApplication("Nowhere App", {}, stop()); }),
              "Could not find the app \u201CNowhere App\u201D.");
    EXPECT_EQ(failureOf([&] { driver.openApplication("org.example.broken", {}, stop()); }),
              "The application \u201Corg.example.broken\u201D cannot be opened.");
    EXPECT_EQ(failureOf([&] { driver.openApplication("Broken Editor", {}, stop()); }),
              "The application \u201CBroken Editor\u201D cannot be opened.");
}

TEST_F(MacDriverApplicationsTest, OpenApplicationEndsAtAStop) {
    fake.installApplication("/apps/agent", application(304, "org.example.agent", "Agent"));
    fake.setApplicationLocation("org.example.agent", "/apps/agent");
    fake.stopAt(250ms, stopSource);
    EXPECT_THROW(driver.openApplication("org.example.agent", {}, stop()), Cancelled);
    EXPECT_EQ(fake.elapsed(), 250ms);
}

TEST_F(MacDriverApplicationsTest, CloseApplicationTargetsAndWaits) {
    struct Case {
        std::string name;
        std::optional<std::string> processName;
        std::optional<std::string> windowTitle;
        bool force;
        Lines requests;
    };
    const std::vector<Case> cases = {
        {"NameIgnoringCase", "mail", std::nullopt, false, {"terminate 202"}},
        {"BundleExactly", "org.example.mail", std::nullopt, false, {"terminate 202"}},
        {"ExecutableIgnoringCase", "EDITOR", std::nullopt, true, {"force terminate 101"}},
        {"WindowTitleContains", std::nullopt, "inbox", false, {"terminate 202"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor")).addWindow("Doc", {});
        desktop.addApplication(application(kMailPid, "org.example.mail", "Mail")).addWindow("Inbox (3)", {});
        MacDriver local(desktop.desktop());
        local.closeApplication(c.processName, c.windowTitle, c.force, stop());
        EXPECT_EQ(desktop.logLines(FakeLogEntry::Kind::desktop), c.requests);
        EXPECT_TRUE(desktop.logLines(FakeLogEntry::Kind::wait).empty());
    }
}

TEST_F(MacDriverApplicationsTest, CloseApplicationWaitsAtMostFiftyPauses) {
    mail().quitsWhenAsked(true, 320ms);
    driver.closeApplication("Mail", std::nullopt, false, stop());
    EXPECT_EQ(waits(100ms), 4u);
    fake.clearLog();
    editor.quitsWhenAsked(false);
    driver.closeApplication("Editor", std::nullopt, false, stop());
    EXPECT_EQ(waits(100ms), 50u);
    EXPECT_TRUE(editor.isRunning());
}

TEST_F(MacDriverApplicationsTest, CloseApplicationNeverTargetsTheProgramOrInit) {
    fake.setOwnProcessId(kEditorPid);
    fake.addApplication(application(1, "org.example.init", "Init"));
    EXPECT_EQ(failureOf([&] { driver.closeApplication("Editor", std::nullopt, true, stop()); }),
              "No running app matches \u201CEditor\u201D.");
    EXPECT_EQ(failureOf([&] { driver.closeApplication("Init", std::nullopt, true, stop()); }),
              "No running app matches \u201CInit\u201D.");
    EXPECT_EQ(failureOf([&] { driver.closeApplication(std::nullopt, "Nothing", false, stop()); }),
              "No running app matches \u201CNothing\u201D.");
    EXPECT_EQ(failureOf([&] { driver.closeApplication(std::nullopt, std::nullopt, false, stop()); }),
              "No running app matches \u201C\u201D.");
    EXPECT_TRUE(fake.logLines(FakeLogEntry::Kind::desktop).empty());
    EXPECT_TRUE(editor.isRunning());
}

TEST_F(MacDriverApplicationsTest, ActivateWindowAndWindowExists) {
    FakeApplication& other = mail();
    other.addWindow("Inbox", Rect{0, 40, 400, 300});
    other.addWindow("Drafts", Rect{0, 40, 400, 300});
    fake.makeActive(kEditorPid);
    EXPECT_TRUE(driver.windowExists("drafts", "exact", stop()));
    EXPECT_FALSE(driver.windowExists("raft", "startsWith", stop()));
    EXPECT_TRUE(driver.windowExists("raft", "contains", stop()));
    EXPECT_FALSE(driver.activateWindow("Outbox", "contains", stop()));
    fake.clearLog();
    EXPECT_TRUE(driver.activateWindow("dra", "startsWith", stop()));
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop),
              (Lines{"AXRaise AXWindow \u201CDrafts\u201D",
                     "set AXMain of AXWindow \u201CDrafts\u201D = true", "activate 202"}));
}

TEST_F(MacDriverApplicationsTest, WindowActions) {
    struct Case {
        std::string name;
        std::string title;
        std::string action;
        Rect frame;
        std::string failure;
        Lines requests;
    };
    const std::vector<Case> cases = {
        {"Minimize", "do", "minimize", {}, "", {"set AXMinimized of AXWindow \u201CDoc\u201D = true"}},
        {"Restore",
         "DOC",
         "restore",
         {},
         "",
         {"set AXMinimized of AXWindow \u201CDoc\u201D = false", "AXRaise AXWindow \u201CDoc\u201D",
          "set AXMain of AXWindow \u201CDoc\u201D = true", "activate 101"}},
        {"MaximizeToUsableArea",
         "Doc",
         "maximize",
         {},
         "",
         {"set AXPosition of AXWindow \u201CDoc\u201D = 0,32",
          "set AXSize of AXWindow \u201CDoc\u201D = 1920x1048"}},
        {"MoveKeepsSize",
         "Doc",
         "move",
         {5, 6, 1, 1},
         "",
         {"set AXPosition of AXWindow \u201CDoc\u201D = 5,6"}},
        {"ResizeAtLeastFifty",
         "Doc",
         "resize",
         {5, 6, 10, 300},
         "",
         {"set AXSize of AXWindow \u201CDoc\u201D = 50x300"}},
        {"CapitalisedActionIsUnknown", "Doc", "Maximize", {}, "Unknown window action.", {}},
        {"NoWindowBeforeTheAction", "Nope", "dance", {}, "No window matching \u201CNope\u201D.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        fake.makeActive(std::nullopt);
        const auto call = [&] { driver.windowAction(c.title, c.action, c.frame, stop()); };
        if (c.failure.empty()) {
            call();
        } else {
            EXPECT_EQ(failureOf(call), c.failure);
        }
        EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop), c.requests);
    }
}

TEST_F(MacDriverApplicationsTest, OpenURLSettlesOrFails) {
    fake.acceptURLScheme("https");
    driver.openURL("https://example.org/a b", stop());
    EXPECT_EQ(fake.logLines(), (Lines{"open URL https://example.org/a b", "wait 500ms"}));
    EXPECT_EQ(failureOf([&] { driver.openURL("gopher://x", stop()); }), "Could not open gopher://x.");
}

TEST_F(MacDriverApplicationsTest, Clipboard) {
    EXPECT_EQ(driver.clipboardText(), "");
    driver.setClipboardText("hello");
    EXPECT_EQ(driver.clipboardText(), "hello");
    driver.setClipboardText("");
    EXPECT_EQ(fake.clipboard(), std::optional<std::string>(""));
    EXPECT_EQ(driver.clipboardText(), "");
}

TEST_F(MacDriverApplicationsTest, ShowMessageHasOneButtonAndBringsTheProgramForward) {
    driver.showMessage("Done", "All rows copied.", stop());
    ASSERT_EQ(fake.alerts().size(), 1u);
    Alert expected;
    expected.title = "Done";
    expected.message = "All rows copied.";
    expected.buttons = {"OK"};
    EXPECT_EQ(fake.alerts().front(), expected);
    EXPECT_EQ(fake.logLines(), (Lines{"activate program", "alert \u201CDone\u201D"}));
}

} // namespace
} // namespace vantrel::platformtest
