// tests/Platform/FakeDesktopTest.cpp: the fake desktop's timing, hangs, hit tests, input, workspace and log.
#include "Platform/Fake/FakeDesktop.h"

#include "Platform/Clipboard.h"
#include "Platform/Clock.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

class FakeDesktopTest : public DesktopTest {
protected:
    AccessibilityTree& tree() { return fake.desktop().accessibility; }
    Workspace& workspace() { return fake.desktop().workspace; }
    Clock& clock() { return fake.desktop().clock; }
};

TEST_F(FakeDesktopTest, ElementsAppearChangeAndDisappearInVirtualTime) {
    FakeElement& save = button(document, "Save", Rect{10, 60, 80, 20}).appearAt(1s).disappearAt(3s);
    FakeElement& inside = save.addChild("AXImage");
    save.setAt(2s, kAXTitle, std::string("Saved")).moveAt(2s, Point{50, 60});
    const auto titleNow = [&] { return tree().attribute(save.handle(), kAXTitle); };
    EXPECT_EQ(inspector.children(document.handle()).size(), 0u);
    EXPECT_EQ(titleNow(), std::nullopt);
    clock().sleep(1s, stop());
    EXPECT_EQ(inspector.children(document.handle()), (AXElementList{save.handle()}));
    EXPECT_EQ(titleNow(), AXAttributeValue("Save"));
    EXPECT_TRUE(inside.isPresent());
    clock().sleep(1s, stop());
    EXPECT_EQ(titleNow(), AXAttributeValue("Saved"));
    EXPECT_EQ(inspector.frame(save.handle()), (Rect{50, 60, 80, 20}));
    clock().sleep(1s, stop());
    EXPECT_EQ(titleNow(), std::nullopt);
    EXPECT_FALSE(inside.isPresent());
    EXPECT_TRUE(inspector.children(document.handle()).empty());
}

TEST_F(FakeDesktopTest, ComputedAttributes) {
    FakeElement& menuBar = editor.addMenuBar();
    FakeElement& field = document.addChild("AXGroup").addChild("AXTextField");
    EXPECT_EQ(inspector.windows(editor.info()), (AXElementList{document.handle()}));
    EXPECT_EQ(inspector.element(editor.element().handle(), kAXMenuBar), menuBar.handle());
    EXPECT_EQ(inspector.element(field.handle(), kAXWindow), document.handle());
    EXPECT_EQ(inspector.element(document.handle(), kAXParent), editor.element().handle());
    EXPECT_EQ(inspector.element(editor.element().handle(), kAXParent), std::nullopt);
    editor.focus(field);
    EXPECT_EQ(inspector.element(editor.element().handle(), kAXFocusedUIElement), field.handle());
    EXPECT_EQ(inspector.element(editor.element().handle(), kAXFocusedWindow), document.handle());
    field.remove(kAXWindow);
    EXPECT_EQ(inspector.element(field.handle(), kAXWindow), std::nullopt);
}

TEST_F(FakeDesktopTest, HungApplicationsCostTheirTimeOutAndCountRequests) {
    editor.hang(1s, 3s);
    EXPECT_EQ(tree().attribute(document.handle(), kAXTitle), AXAttributeValue("Doc"));
    clock().sleep(1s, stop());
    EXPECT_EQ(tree().attribute(document.handle(), kAXTitle), std::nullopt);
    EXPECT_FALSE(tree().performAction(document.handle(), kAXRaise));
    EXPECT_EQ(fake.elapsed(), 3s);
    EXPECT_EQ(tree().attribute(document.handle(), kAXTitle), AXAttributeValue("Doc"));
    EXPECT_EQ(editor.requests(), 4u);
    EXPECT_EQ(fake.requests(), 4u);
    EXPECT_EQ(fake.logLines(FakeLogEntry::Kind::desktop),
              (Lines{"AXRaise AXWindow \u201CDoc\u201D (no answer)"}));
}

TEST_F(FakeDesktopTest, AHungElementTimesOutWhileItsApplicationAnswers) {
    FakeElement& stuck = button(document, "Stuck", Rect{10, 60, 80, 20}).hang(0ms);
    EXPECT_EQ(tree().attribute(stuck.handle(), kAXTitle), std::nullopt);
    EXPECT_EQ(fake.elapsed(), 1s);
    EXPECT_EQ(tree().attribute(document.handle(), kAXTitle), AXAttributeValue("Doc"));
    EXPECT_EQ(fake.elapsed(), 1s);
}

TEST_F(FakeDesktopTest, HitTestsTheFrontWindowAndItsDeepestElement) {
    FakeElement& back = button(document, "Back", Rect{10, 60, 80, 20});
    FakeApplication& grades = fake.addApplication(application(102, "org.example.grades", "Grades"));
    FakeElement& front = grades.addWindow("Grades", Rect{0, 40, 50, 50});
    EXPECT_EQ(tree().elementAt(Point{20, 70}), front.handle());
    EXPECT_EQ(workspace().processAt(Point{20, 70}), 102);
    EXPECT_EQ(tree().elementAt(Point{60, 70}), back.handle());
    front.set(kAXMinimized, true);
    EXPECT_EQ(tree().elementAt(Point{20, 70}), back.handle());
    grades.hidden(true);
    front.set(kAXMinimized, false);
    EXPECT_EQ(workspace().processAt(Point{20, 70}), kEditorPid);
    EXPECT_EQ(tree().elementAt(Point{5000, 5000}), std::nullopt);
}

TEST_F(FakeDesktopTest, WritesNeedSettableAttributes) {
    FakeElement& field = document.addChild("AXTextField").named("field");
    EXPECT_EQ(tree().isSettable(field.handle(), kAXValue), false);
    EXPECT_FALSE(tree().setAttribute(field.handle(), kAXValue, std::string("x")));
    field.settable(kAXValue);
    EXPECT_EQ(tree().isSettable(field.handle(), kAXValue), true);
    EXPECT_TRUE(tree().setAttribute(field.handle(), kAXValue, std::string("x")));
    field.failSettableQuery(kAXValue);
    EXPECT_EQ(tree().isSettable(field.handle(), kAXValue), std::nullopt);
    EXPECT_EQ(tree().isSettable(document.handle(), kAXPosition), true);
    EXPECT_EQ(fake.logLines(),
              (Lines{"set AXValue of field = \"x\" (refused)", "set AXValue of field = \"x\""}));
}

TEST_F(FakeDesktopTest, StopAtEndsAWaitThere) {
    fake.stopAt(300ms, stopSource);
    EXPECT_THROW(clock().sleep(1s, stop()), Cancelled);
    EXPECT_EQ(fake.elapsed(), 300ms);
    EXPECT_TRUE(stopSource.stop_requested());
    EXPECT_THROW(clock().sleep(1s, stop()), Cancelled);
    EXPECT_EQ(fake.logLines(), (Lines{"wait 1000ms"}));
    EXPECT_EQ(clock().now().time_since_epoch(), 300ms);
}

TEST_F(FakeDesktopTest, InputSinkKeepsWhatItHolds) {
    InputSink& sink = fake.desktop().input;
    EXPECT_EQ(sink.post(MouseButtonEvent{MouseButton::right, true, Point{1, 2}, 1}), PostResult::posted);
    EXPECT_EQ(sink.post(KeyEvent{56, true, {}}), PostResult::posted);
    EXPECT_EQ(sink.post(TextEvent{"\u00E9", true}), PostResult::posted);
    EXPECT_EQ(fake.heldInput(), (Lines{"right button", "key 56", "text \u00E9"}));
    sink.releaseAll();
    EXPECT_TRUE(fake.heldInput().empty());
    sink.releaseAll();
    fake.loseDisplay();
    EXPECT_EQ(sink.post(MouseMoveEvent{Point{3, 4}}), PostResult::lost);
    EXPECT_EQ(fake.logLines(),
              (Lines{"right down 1,2 click 1", "key down 56", "text down \u00E9", "release all"}));
}

TEST_F(FakeDesktopTest, ListeningNeedsPermissionAndEndsWithItsHandle) {
    int heard = 0;
    ObservedInput input;
    {
        auto listening = fake.desktop().inputSource.listen([&](const ObservedInput&) { ++heard; });
        fake.userInput(input);
    }
    fake.userInput(input);
    EXPECT_EQ(heard, 1);
    fake.setPermission(Permission::inputMonitoring, false);
    EXPECT_EQ(fake.desktop().inputSource.listen([](const ObservedInput&) {}), nullptr);
}

TEST_F(FakeDesktopTest, WorkspaceActivationAndQuitting) {
    FakeApplication& grades =
        fake.addApplication(application(102, "org.example.grades", "Grades")).activationDelay(120ms);
    EXPECT_TRUE(workspace().activate(102));
    EXPECT_FALSE(workspace().application(102)->isActive);
    clock().sleep(100ms, stop());
    EXPECT_FALSE(workspace().application(102)->isActive);
    clock().sleep(20ms, stop());
    EXPECT_TRUE(workspace().application(102)->isActive);
    EXPECT_EQ(workspace().focusedProcess(), 102);

    grades.quitsWhenAsked(true, 200ms);
    EXPECT_TRUE(workspace().terminate(102));
    EXPECT_EQ(workspace().runningApplications().size(), 2u);
    clock().sleep(200ms, stop());
    EXPECT_EQ(workspace().runningApplications().size(), 1u);
    EXPECT_TRUE(workspace().application(102)->isTerminated);
    EXPECT_EQ(workspace().focusedProcess(), std::nullopt);

    editor.quitsWhenAsked(false);
    EXPECT_TRUE(workspace().terminate(kEditorPid));
    EXPECT_FALSE(workspace().application(kEditorPid)->isTerminated);
    EXPECT_TRUE(workspace().forceTerminate(kEditorPid));
    EXPECT_TRUE(workspace().runningApplications().empty());
    EXPECT_EQ(tree().attribute(document.handle(), kAXTitle), std::nullopt);
}

TEST_F(FakeDesktopTest, WorkspaceOpensInstalledApplicationsAndAcceptedURLs) {
    fake.installApplication("/usr/share/applications/notes.desktop",
                            application(300, "org.example.notes", "Notes"));
    fake.installFailingApplication("/opt/broken");
    fake.setApplicationLocation("org.example.notes", "/usr/share/applications/notes.desktop");
    fake.acceptURLScheme("https");
    EXPECT_EQ(workspace().applicationLocation("org.example.notes"), "/usr/share/applications/notes.desktop");
    EXPECT_EQ(workspace().applicationLocation("org.example.none"), std::nullopt);
    const auto notes = workspace().openApplication("/usr/share/applications/notes.desktop", {"a.txt"}, true);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->pid, 300);
    EXPECT_TRUE(notes->isActive);
    EXPECT_EQ(workspace().openApplication("/opt/broken", {}, true), std::nullopt);
    EXPECT_TRUE(workspace().openURL("https://example.org"));
    EXPECT_FALSE(workspace().openURL("ftp://example.org"));
    EXPECT_FALSE(workspace().openURL("https"));
    EXPECT_EQ(fake.logLines(), (Lines{"open application /usr/share/applications/notes.desktop a.txt",
                                      "open application /opt/broken", "open URL https://example.org",
                                      "open URL ftp://example.org", "open URL https"}));
}

TEST_F(FakeDesktopTest, ClipboardAndScreens) {
    Clipboard& clipboard = fake.desktop().clipboard;
    EXPECT_EQ(clipboard.text(), std::nullopt);
    clipboard.setText("");
    EXPECT_EQ(clipboard.text(), "");
    const std::vector<ScreenInfo> screens = {{Rect{0, 0, 100, 100}, Rect{0, 10, 100, 90}},
                                             {Rect{100, 0, 50, 50}, Rect{100, 0, 50, 50}}};
    fake.setScreens(screens, 1);
    EXPECT_EQ(fake.desktop().screens.screens(), screens);
    EXPECT_EQ(fake.desktop().screens.mainScreen(), screens[1]);
    fake.setScreens({}, std::nullopt);
    EXPECT_EQ(fake.desktop().screens.mainScreen(), std::nullopt);
}

TEST(ClockTest, SecondsBecomeSaturatedDurations) {
    EXPECT_EQ(durationFromSeconds(0.25), 250ms);
    EXPECT_EQ(durationFromSeconds(-1), -1s);
    EXPECT_EQ(durationFromSeconds(std::numeric_limits<double>::quiet_NaN()), 0ns);
    const Clock::Duration longest = durationFromSeconds(std::numeric_limits<double>::infinity());
    EXPECT_GT(longest, std::chrono::hours(24 * 365 * 99));
    EXPECT_EQ(durationFromSeconds(1e300), longest);
    const Clock::TimePoint late = Clock::TimePoint::max() - 1s;
    EXPECT_EQ(deadlineAfter(late, longest), Clock::TimePoint::max());
    EXPECT_EQ(deadlineAfter(late, -5s), late);
}

} // namespace
} // namespace vantrel::platformtest
