// tests/PlatformX11/RecorderEndToEndTest.cpp: recording the fixture applications on the real desktop:
// xdotool plays the user (clicks, typing into a text and a password field, wheel turns), the platform
// driver posts the program's own input in the same period, and the recorder's steps are exactly the
// assembler's for the user's input alone.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/MacDriver.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/StepText.h"
#include "VantrelCore/Recording/RecordingAssembler.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "Pause.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <signal.h>

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::Pause;
using testsupport::RecordingDesktop;
using testsupport::Toolkit;

std::string centreText(const Rect& frame) {
    return std::to_string(std::lround(frame.x + frame.width / 2)) + " " +
           std::to_string(std::lround(frame.y + frame.height / 2));
}

Point centreOf(const Rect& frame) {
    return Point{std::round(frame.x + frame.width / 2), std::round(frame.y + frame.height / 2)};
}

// The user's input, the words of the command (no word holds a blank) given to xdotool.
void runXdotool(const std::string& command) {
    ASSERT_TRUE(testsupport::xdotool(QString::fromStdString(command).split(QLatin1Char(' ')))) << command;
}

class RecorderEndToEndTest : public testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        fixture = std::make_unique<FixtureApplication>(GetParam());
        ASSERT_TRUE(fixture->started());
        desktop = std::make_unique<RecordingDesktop>();
        ASSERT_TRUE(eventually([&] { return frameOf("AXButton", "Press Me").has_value(); }))
            << "the fixture's button never showed in the accessibility tree";
    }
    void TearDown() override {
        if (fixture) fixture->stop();
    }

    Desktop services() { return desktop->real.desktop(); }
    AXInspector inspector() { return AXInspector(services()); }
    std::optional<Rect> frameOf(std::string role, std::string title) {
        return testsupport::controlFrame(services(), fixture->pid(), fixture->title(), std::move(role),
                                         std::move(title));
    }

    // Waits until the field titled so has the keyboard focus, so that typing goes there.
    bool hasFocus(const std::string& title) { return testsupport::focusReaches(services(), title); }

    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<RecordingDesktop> desktop;
};

TEST_P(RecorderEndToEndTest, TheUsersInputBecomesExactlyTheAssemblersSteps) {
    const bool gtk3 = GetParam() == Toolkit::gtk;
    const auto button = frameOf("AXButton", "Press Me");
    const auto check = frameOf("AXCheckBox", "Check Me");
    const auto name = frameOf("AXTextField", "Name");
    const auto password = frameOf("AXTextField", "Password");
    const auto list = frameOf(gtk3 ? "AXTable" : "AXList", "Fruits");
    ASSERT_TRUE(button && check && name && password && list);

    // What the recorder should find for each input, read before the input changes anything.
    const AXInspector reader = inspector();
    const auto atButton = reader.snapshot(centreOf(*button));
    const auto atName = reader.snapshot(centreOf(*name));
    const auto atPassword = reader.snapshot(centreOf(*password));
    const auto atList = reader.snapshot(centreOf(*list));
    ASSERT_TRUE(atPassword && atPassword->isSecure);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());

    MacDriver driver(services());
    std::stop_source stop;
    runXdotool("mousemove " + centreText(*button) + " click 1");
    driver.click(centreOf(*check), MouseButton::left, false, stop.get_token());
    runXdotool("mousemove " + centreText(*name) + " click 1");
    ASSERT_TRUE(hasFocus("Name"));
    runXdotool("type --delay 30 hi");
    driver.type("zz", 0.01, stop.get_token());
    runXdotool("mousemove " + centreText(*password) + " click 1");
    ASSERT_TRUE(hasFocus("Password"));
    runXdotool("type --delay 30 pw");
    driver.scroll(centreOf(*list), "up", 40, stop.get_token());
    runXdotool("mousemove " + centreText(*list) + " click 5 click 5");
    EXPECT_TRUE(eventually([&] { return count == 6; }))
        << count << " steps; the fixture printed " << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    // Everything reached the fixture: the user's input and the program's own.
    EXPECT_TRUE(fixture->printed("button: pressed"));
    EXPECT_TRUE(fixture->printed("checkbox: checked"));
    EXPECT_TRUE(fixture->printed("text: hizz"));
    EXPECT_TRUE(fixture->printed("password: pw"));

    RecordingAssembler expected;
    const auto press = [&](const Rect& frame, const std::optional<ElementSnapshot>& element) {
        expected.add(MouseDownInput{centreOf(frame), MouseButton::left, 1, element, 0});
    };
    const auto key = [&](std::uint16_t code, const char* text,
                         const std::optional<ElementSnapshot>& focused) {
        expected.add(KeyDownInput{code, text, {}, focused, 0});
    };
    press(*button, atButton);
    press(*name, atName);
    key(4, "h", atName);
    key(34, "i", atName);
    press(*password, atPassword);
    key(35, "p", atPassword);
    key(13, "w", atPassword);
    for (int wheel = 0; wheel < 2; ++wheel)
        expected.add(ScrollInput{centreOf(*list), {0, -1}, {0, -40}, atList, 0});
    EXPECT_EQ(testsupport::stepTexts(steps), testsupport::stepTexts(expected.finish()));
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[4].name(), "Type securely (excluded, text not recorded)");
    EXPECT_FALSE(steps[4].enabled());
}

// How long a person takes to move the pointer from the field they typed into to the next one.
constexpr std::chrono::milliseconds kMoveToAField{600};

// Continues a stopped process when the test ends, however it ends.
struct Continue {
    pid_t pid;
    ~Continue() { ::kill(pid, SIGCONT); }
};

TEST_P(RecorderEndToEndTest, KeysForAnApplicationThatDoesNotAnswerAreRecordedAsSecureTyping) {
    const auto password = frameOf("AXTextField", "Password");
    ASSERT_TRUE(password);
    runXdotool("mousemove " + centreText(*password) + " click 1");
    ASSERT_TRUE(hasFocus("Password"));

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    ASSERT_EQ(::kill(fixture->pid(), SIGSTOP), 0);
    const Continue resume{fixture->pid()};
    const FocusLookup lookup = inspector().lookUpFocusedElement();
    EXPECT_TRUE(lookup.failed || (lookup.element && lookup.element->isSecure));
    runXdotool("type --delay 30 ab");
    const auto steps = recorder.stop();
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(testsupport::stepTexts(steps));
    EXPECT_EQ(steps[0].name(), "Type securely (excluded, text not recorded)");
    EXPECT_FALSE(steps[0].enabled());
}

// At a person's pace into an application that stops answering for a while: the words typed into the
// plain field are one step with their text, and nothing typed into the password field is kept. The
// stall leaves the recorder one answer behind for each display event the application took in at once
// when it ran again; it makes them up while the person moves to the next field, before the click there
// can move the focus.
TEST_P(RecorderEndToEndTest, AnApplicationThatPausesWhileTypedIntoKeepsOneStepPerField) {
    const auto button = frameOf("AXButton", "Press Me");
    const auto name = frameOf("AXTextField", "Name");
    const auto password = frameOf("AXTextField", "Password");
    ASSERT_TRUE(button && name && password);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());

    runXdotool("mousemove " + centreText(*name) + " click 1");
    ASSERT_TRUE(hasFocus("Name"));
    runXdotool("type --delay 100 Grace");
    {
        const Pause pause(fixture->pid(), std::chrono::milliseconds(300));
        runXdotool("type --delay 100 _Hopper");
    }
    EXPECT_TRUE(fixture->printed("text: Grace_Hopper")) << testing::PrintToString(fixture->lines());
    std::this_thread::sleep_for(kMoveToAField);
    runXdotool("mousemove " + centreText(*password) + " click 1");
    ASSERT_TRUE(hasFocus("Password"));
    {
        const Pause pause(fixture->pid(), std::chrono::milliseconds(300));
        runXdotool("type --delay 100 s3cret");
    }
    EXPECT_TRUE(fixture->printed("password: s3cret")) << testing::PrintToString(fixture->lines());
    // A click ends the typing; its step is the last one.
    runXdotool("mousemove " + centreText(*button) + " click 1");
    EXPECT_TRUE(eventually([&] { return count == 5; }, std::chrono::seconds(30))) << count << " steps";
    const auto steps = recorder.stop();

    const auto texts = testsupport::stepTexts(steps);
    ASSERT_EQ(steps.size(), 5u) << testing::PrintToString(texts);
    EXPECT_EQ(*steps[1].property("text")->asString(), "Grace_Hopper") << texts[1];
    EXPECT_TRUE(steps[1].enabled());
    EXPECT_NE(texts[1].find("AXTextField"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("Name"), std::string::npos) << texts[1];
    EXPECT_EQ(steps[3].name(), "Type securely (excluded, text not recorded)");
    EXPECT_EQ(*steps[3].property("text")->asString(), "");
    // No other step could hold a piece of the password.
    for (const std::size_t click : {0, 2, 4})
        EXPECT_EQ(steps[click].type(), "click") << texts[click];
}

// A Tab into the password field while the application is stopped: it names its new focus only once it
// runs again, and the keys typed meanwhile must not go into the plain field's step in the clear.
TEST_P(RecorderEndToEndTest, KeysAfterATabIntoAStoppedApplicationWaitForItsFocus) {
    const auto button = frameOf("AXButton", "Press Me");
    const auto name = frameOf("AXTextField", "Name");
    ASSERT_TRUE(button && name);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());

    runXdotool("mousemove " + centreText(*name) + " click 1");
    ASSERT_TRUE(hasFocus("Name"));
    runXdotool("type --delay 100 ab");
    EXPECT_TRUE(fixture->printed("text: ab")) << testing::PrintToString(fixture->lines());
    // The name's keys are kept in the clear only once the application has answered for them; one that
    // stalls before it does, and then takes the Tab in, leaves them in doubt (secure typing). The stall
    // under test begins after those answers.
    recorder.awaitInputTaken();
    {
        // Long enough that every key below comes while it is stopped.
        const Pause pause(fixture->pid(), std::chrono::milliseconds(600));
        runXdotool("key --delay 100 Tab");
        runXdotool("type --delay 100 s3c");
    }
    EXPECT_TRUE(fixture->printed("password: s3c")) << testing::PrintToString(fixture->lines());
    ASSERT_TRUE(hasFocus("Password"));
    runXdotool("mousemove " + centreText(*button) + " click 1");
    EXPECT_TRUE(eventually([&] { return count == 5; }, std::chrono::seconds(30))) << count << " steps";
    const auto steps = recorder.stop();

    const auto texts = testsupport::stepTexts(steps);
    ASSERT_EQ(steps.size(), 5u) << testing::PrintToString(texts);
    EXPECT_EQ(*steps[1].property("text")->asString(), "ab") << texts[1];
    EXPECT_EQ(steps[2].type(), "hotkey") << texts[2];
    EXPECT_EQ(steps[3].name(), "Type securely (excluded, text not recorded)") << texts[3];
    EXPECT_EQ(*steps[3].property("text")->asString(), "");
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("s3c"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecorderEndToEndTest,
                         testing::Values(Toolkit::qt, Toolkit::gtk, Toolkit::gtk4),
                         [](const testing::TestParamInfo<Toolkit>& info) {
                             return testsupport::toolkitName(info.param);
                         });

} // namespace
} // namespace vantrel
