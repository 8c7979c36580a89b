// tests/PlatformX11/SignInRecordingX11Test.cpp: recording a sign-in form whose focus moves from the name
// to the password field without a Tab (Return, a mnemonic, Shift+Tab, a field that moves on by itself
// once full) while the application is stopped, so that it names its new focus only after the password
// has been typed: no character of the password may reach any recorded step.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/StepText.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "Pause.h"
#include "SecretSteps.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::Pause;
using testsupport::RecordingDesktop;
using testsupport::Toolkit;
using testsupport::user;

constexpr std::string_view kPassword = "s3c";

// One way the form moves the focus from the name to the password field: the name typed first, at a
// person's pace with the application running; then, with it stopped, the key that moves the focus
// (none when the field moves on by itself) and what is typed after it, the password last.
struct FocusMove {
    std::string name;
    std::string typedFirst;
    std::optional<std::string> key;
    std::string typedStopped;
    std::string nameField; // the name field's text in the end
};

const FocusMove kFocusMoves[] = {
    {"Return", "ab", "Return", "s3c", "ab"},
    {"Mnemonic", "ab", "alt+p", "s3c", "ab"},
    {"ShiftTab", "ab", "shift+Tab", "s3c", "ab"},
    {"FieldFull", "ab", std::nullopt, "des3c", "abde"},
};

// Only the name in a failure's message.
void PrintTo(const FocusMove& move, std::ostream* out) {
    *out << move.name;
}

using SignInCase = std::tuple<Toolkit, FocusMove>;

class SignInRecordingX11Test : public testing::TestWithParam<SignInCase> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        fixture = std::make_unique<FixtureApplication>(std::get<0>(GetParam()),
                                                       std::vector<std::string>{"--sign-in"});
        ASSERT_TRUE(fixture->started());
        desktop = std::make_unique<RecordingDesktop>();
        ASSERT_TRUE(eventually([&] { return frameOf("AXTextField", "Name").has_value(); }))
            << "the form's name field never showed in the accessibility tree";
    }
    void TearDown() override {
        if (fixture) fixture->stop();
    }

    Desktop services() { return desktop->real.desktop(); }
    std::optional<Rect> frameOf(std::string role, std::string title) {
        return testsupport::controlFrame(services(), fixture->pid(), fixture->title(), std::move(role),
                                         std::move(title));
    }
    bool hasFocus(const std::string& title) { return testsupport::focusReaches(services(), title); }

    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<RecordingDesktop> desktop;
};

TEST_P(SignInRecordingX11Test, NoCharacterOfThePasswordReachesAStep) {
    const FocusMove& move = std::get<1>(GetParam());
    const auto name = frameOf("AXTextField", "Name");
    ASSERT_TRUE(name);
    user({"mousemove", QString::number(std::lround(name->midX())), QString::number(std::lround(name->midY())),
          "click", "1"});
    ASSERT_TRUE(hasFocus("Name"));

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    user({"type", "--delay", "100", QString::fromStdString(move.typedFirst)});
    ASSERT_TRUE(fixture->printed("text: " + move.typedFirst)) << testing::PrintToString(fixture->lines());
    {
        // Long enough that every key below comes while it is stopped.
        const Pause pause(fixture->pid(), std::chrono::milliseconds(1200));
        if (move.key) user({"key", "--delay", "100", QString::fromStdString(*move.key)});
        user({"type", "--delay", "100", QString::fromStdString(move.typedStopped)});
    }
    // The application took every key where the form sends it: the password went into its field.
    EXPECT_TRUE(fixture->printed("text: " + move.nameField)) << testing::PrintToString(fixture->lines());
    EXPECT_TRUE(fixture->printed("password: " + std::string(kPassword)))
        << testing::PrintToString(fixture->lines());
    EXPECT_TRUE(hasFocus("Password"));
    const auto steps = recorder.stop();

    // Text in the clear is only ever the name's: a key whose field is in doubt (typed while the
    // application had not yet answered for the keys before it, and the focus moved meanwhile) loses its
    // text, but never puts it where it did not go.
    testsupport::expectClearTextWithin(steps, move.nameField);
    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kPassword))
        << "the password is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
}

INSTANTIATE_TEST_SUITE_P(Forms, SignInRecordingX11Test,
                         testing::Combine(testing::Values(Toolkit::qt, Toolkit::gtk, Toolkit::gtk4),
                                          testing::ValuesIn(kFocusMoves)),
                         [](const testing::TestParamInfo<SignInCase>& info) {
                             return testsupport::toolkitName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace vantrel
