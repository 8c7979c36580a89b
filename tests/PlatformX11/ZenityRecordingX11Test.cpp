// tests/PlatformX11/ZenityRecordingX11Test.cpp: recording typing at a person's pace (100 ms per key) into
// an application no one here wrote, zenity's entry dialog: the words are one Type step with their field.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/StepText.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "FixtureApplication.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;

TEST(ZenityRecordingX11Test, WordsTypedAtAPersonsPaceAreOneTypeStepWithTheirField) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    const auto xdotool = ProcessTools::find("xdotool");
    ASSERT_TRUE(xdotool) << "xdotool is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable("zenity").isEmpty()) << "zenity is not installed";
    RecordingDesktop desktop;
    QProcess zenity;
    zenity.start("zenity", {"--entry", "--title", "Who", "--text", "Name"});
    const auto inspector = [&] { return AXInspector(desktop.real.desktop()); };
    // Typing goes to the entry once it holds the focus.
    ASSERT_TRUE(eventually([&] {
        const auto focused = inspector().focusedElement();
        return focused && focused->role == "AXTextField" && focused->windowTitle == "Who";
    }));

    GuiLink mainQueue;
    Recorder recorder(desktop.real.desktop(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());
    const auto result =
        ProcessTools::run(*xdotool, {"type", "--delay", "100", "Grace Hopper, Ada Lovelace"}, {}, {});
    ASSERT_EQ(result.status, 0) << result.error;
    // Enter ends the typing with a step of its own, which also tells that the recorder has come so far.
    ASSERT_EQ(ProcessTools::run(*xdotool, {"key", "Return"}, {}, {}).status, 0);
    EXPECT_TRUE(eventually([&] { return count == 2; }, std::chrono::seconds(30))) << count << " steps";
    const auto steps = recorder.stop();
    ASSERT_TRUE(zenity.waitForFinished(10000));
    EXPECT_EQ(zenity.readAllStandardOutput().toStdString(), "Grace Hopper, Ada Lovelace\n");

    const auto texts = testsupport::stepTexts(steps);
    ASSERT_EQ(steps.size(), 2u) << testing::PrintToString(texts);
    EXPECT_EQ(*steps[0].property("text")->asString(), "Grace Hopper, Ada Lovelace");
    EXPECT_TRUE(steps[0].enabled());
    EXPECT_EQ(*steps[0].property("windowTitle")->asString(), "Who");
    EXPECT_NE(texts[0].find("AXTextField"), std::string::npos) << texts[0];
    EXPECT_EQ(steps[1].type(), "hotkey");
}

// The entry takes the focus before this program listens to the accessibility bus at all (a person
// starts the recording over a dialog that was open already, or its toolkit's bridge connected late):
// no announcement ever names the entry, and the recording reads the focus when it begins.
TEST(ZenityRecordingX11Test, TypingIntoAnEntryFocusedBeforeTheDesktopListenedIsOneTypeStep) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    const auto xdotool = ProcessTools::find("xdotool");
    ASSERT_TRUE(xdotool) << "xdotool is not installed";
    QProcess zenity;
    zenity.start("zenity", {"--entry", "--title", "Early", "--text", "Name"});
    // Only the window system is asked until the entry is up: nothing here is on the accessibility bus.
    ASSERT_EQ(ProcessTools::run(*xdotool, {"search", "--sync", "--onlyvisible", "--name", "^Early$"}, {}, {})
                  .status,
              0);
    ASSERT_TRUE(eventually([&] {
        const auto active = ProcessTools::run(*xdotool, {"getactivewindow", "getwindowname"}, {}, {});
        return active.status == 0 && active.output == "Early\n";
    }));

    RecordingDesktop desktop;
    GuiLink mainQueue;
    Recorder recorder(desktop.real.desktop(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());
    ASSERT_EQ(ProcessTools::run(*xdotool, {"type", "--delay", "100", "Grace Hopper"}, {}, {}).status, 0);
    ASSERT_EQ(ProcessTools::run(*xdotool, {"key", "Return"}, {}, {}).status, 0);
    EXPECT_TRUE(eventually([&] { return count == 2; }, std::chrono::seconds(30))) << count << " steps";
    const auto steps = recorder.stop();
    ASSERT_TRUE(zenity.waitForFinished(10000));
    EXPECT_EQ(zenity.readAllStandardOutput().toStdString(), "Grace Hopper\n");

    const auto texts = testsupport::stepTexts(steps);
    ASSERT_EQ(steps.size(), 2u) << testing::PrintToString(texts);
    EXPECT_TRUE(steps[0].enabled()) << texts[0];
    const JSONValue* text = steps[0].property("text");
    ASSERT_TRUE(text != nullptr) << texts[0];
    EXPECT_EQ(*text->asString(), "Grace Hopper");
}

} // namespace
} // namespace vantrel
