// tests/PlatformX11/PasswordRoutesX11Test.cpp: the ways a password reaches a field that the recorder
// did not see as a password field when the keys came: the application moves the focus by itself while
// keys are on their way (running, or stopped meanwhile), a plain field becomes a password field in place,
// a password field shows its text for the typing and hides it after, and keys come before the recorder
// has heard of any focus at all. On the Qt, GTK 3 and GTK 4 fixtures at a person's pace; no piece of
// the password may reach any step.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "TestSupport/StepText.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "Pause.h"
#include "SecretSteps.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::Pause;
using testsupport::RecordingDesktop;
using testsupport::Toolkit;
using testsupport::user;

constexpr std::string_view kSecret = "s3c";

// Typed into the sign-in form whose focus moves by itself: distinct characters, so the fixture's lines
// tell where each went, and no two of them in a row are found in a step's words, names or numbers.
constexpr std::string_view kTyped = "q1z2x3j4k5v6";

void clickOn(const Rect& frame) {
    user({"mousemove", QString::number(std::lround(frame.midX())), QString::number(std::lround(frame.midY())),
          "click", "1"});
}

void type(std::string_view text, int delayMs) {
    user({"type", "--delay", QString::number(delayMs), QString::fromUtf8(text.data(), int(text.size()))});
}

// The text of the last line that begins with the prefix, empty when there is none.
std::string lastPrinted(const std::vector<std::string>& lines, std::string_view prefix) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->starts_with(prefix)) return line->substr(prefix.size());
    }
    return {};
}

class PasswordRoutesX11Test : public testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    }
    void TearDown() override {
        if (fixture) fixture->stop();
    }

    // Starts the fixture in the mode and waits until the field shows in the accessibility tree.
    void start(std::vector<std::string> arguments, const std::string& field) {
        fixture = std::make_unique<FixtureApplication>(GetParam(), std::move(arguments));
        ASSERT_TRUE(fixture->started());
        desktop = std::make_unique<RecordingDesktop>();
        ASSERT_TRUE(eventually([&] { return frameOf("AXTextField", field).has_value(); }))
            << "the field " << field << " never showed in the accessibility tree";
    }

    Desktop services() { return desktop->real.desktop(); }
    std::optional<Rect> frameOf(std::string role, std::string title) {
        return testsupport::controlFrame(services(), fixture->pid(), fixture->title(), std::move(role),
                                         std::move(title));
    }
    bool hasFocus(const std::string& title) { return testsupport::focusReaches(services(), title); }
    // The masking form with the focus clicked into its field; the frame of its "Show" box, nothing when
    // the form could not be got there.
    std::optional<Rect> focusMaskedField() {
        start({"--masking"}, "Secret");
        if (HasFatalFailure()) return std::nullopt;
        const auto field = frameOf("AXTextField", "Secret");
        const auto show = frameOf("AXCheckBox", "Show");
        if (!field || !show) {
            ADD_FAILURE() << "the masking form's field or box is not in the accessibility tree";
            return std::nullopt;
        }
        clickOn(*field);
        if (!hasFocus("Secret")) {
            ADD_FAILURE() << "the field never had the focus";
            return std::nullopt;
        }
        return show;
    }
    // Waits until the focused field reads as a password field, and skips the test where the toolkit
    // never says so: GTK 4.8 gives the password role to its password entry alone, and an entry that
    // hides its text still reads as plain text, so nothing tells a recorder that its keys are secret.
    void requireFocusReadsHidden() {
        if (eventually([&] {
                const auto focused = AXInspector(services()).focusedElement();
                return focused && focused->isSecure;
            }))
            return;
        if (GetParam() == Toolkit::gtk4)
            GTEST_SKIP() << "GTK 4.8 reads an entry that hides its text as plain text";
        FAIL() << "the field hides its text but does not read as a password field";
    }

    // The sign-in form moves the focus from Name to Password `moveAfterMs` after Name first got text:
    // the characters typed are typed running, then those typed stopped while the application is stopped.
    void typeWhileTheFocusMoves(int moveAfterMs, std::string_view typedRunning,
                                std::string_view typedStopped);
    // In `--masking`, "plain" typed into the field, the field made a password field by the key or a
    // click on the box, then the secret typed.
    void typeAfterMasking(const std::optional<std::string>& key);
    // In `--new-password`, the secret typed into Password and into Confirm, with the box that shows both
    // clicked first or between the two.
    void typeIntoNewPasswordForm(bool showFirst);

    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<RecordingDesktop> desktop;
};

void PasswordRoutesX11Test::typeWhileTheFocusMoves(int moveAfterMs, std::string_view typedRunning,
                                                   std::string_view typedStopped) {
    start({"--sign-in", "--move-focus-after", std::to_string(moveAfterMs)}, "Name");
    if (HasFatalFailure()) return;
    const auto name = frameOf("AXTextField", "Name");
    ASSERT_TRUE(name);
    clickOn(*name);
    ASSERT_TRUE(hasFocus("Name"));

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    type(typedRunning, 40);
    if (!typedStopped.empty()) {
        // Once Name has text the form's timer runs; it comes due while the application is stopped, and
        // when it runs again the move of the focus and the keys that came meanwhile are taken in together.
        ASSERT_TRUE(fixture->printed("text: " + std::string(typedRunning.substr(0, 1))))
            << testing::PrintToString(fixture->lines());
        const Pause pause(fixture->pid(), std::chrono::milliseconds(1200));
        type(typedStopped, 40);
    }
    // Where each key went, once the application took every one in.
    const std::size_t typed = typedRunning.size() + typedStopped.size();
    std::string nameText;
    std::string passwordText;
    EXPECT_TRUE(eventually([&] {
        const auto lines = fixture->lines();
        nameText = lastPrinted(lines, "text: ");
        passwordText = lastPrinted(lines, "password: ");
        return nameText.size() + passwordText.size() == typed;
    })) << testing::PrintToString(fixture->lines());
    EXPECT_TRUE(fixture->printed("focus: password")) << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    const bool secure = testsupport::expectSecretKeptOut(steps, passwordText);
    testsupport::expectClearTextWithin(steps, nameText);
    if (!passwordText.empty()) {
        EXPECT_TRUE(secure) << "the keys that went into Password (" << passwordText
                            << ") are typing of their own: "
                            << testing::PrintToString(testsupport::stepTexts(steps));
    }
}

TEST_P(PasswordRoutesX11Test, TheApplicationMovesTheFocusWhileKeysArrive) {
    typeWhileTheFocusMoves(90, kTyped, "");
}

TEST_P(PasswordRoutesX11Test, TheApplicationMovesTheFocusWhileStoppedAsKeysArrive) {
    typeWhileTheFocusMoves(300, kTyped.substr(0, 1), kTyped.substr(1));
}

void PasswordRoutesX11Test::typeAfterMasking(const std::optional<std::string>& key) {
    const auto show = focusMaskedField();
    ASSERT_TRUE(show);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    type("plain", 100);
    ASSERT_TRUE(fixture->printed("secret: plain")) << testing::PrintToString(fixture->lines());
    if (key) {
        user({"key", QString::fromStdString(*key)});
    } else {
        clickOn(*show);
    }
    ASSERT_TRUE(fixture->printed("masked: yes")) << testing::PrintToString(fixture->lines());
    EXPECT_TRUE(hasFocus("Secret"));
    requireFocusReadsHidden();
    if (IsSkipped() || HasFatalFailure()) return;
    type(kSecret, 100);
    EXPECT_TRUE(fixture->printed("secret: plain" + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kSecret))
        << "the secret is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
    testsupport::expectClearTextWithin(steps, "plain");
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(),
                            [](const Activity& step) {
                                const JSONValue* text = step.property("text");
                                return step.enabled() && text != nullptr && text->asString() &&
                                       *text->asString() == "plain";
                            }))
        << "the name is not typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
}

TEST_P(PasswordRoutesX11Test, ReturnMakesThePlainFieldAPasswordField) {
    typeAfterMasking("Return");
}

TEST_P(PasswordRoutesX11Test, UncheckingShowMakesThePlainFieldAPasswordField) {
    typeAfterMasking(std::nullopt);
}

// A password field that shows its text while the secret is typed and hides it again after: shown, it
// is read as a plain field, but it was a password field before and is one after.
TEST_P(PasswordRoutesX11Test, APasswordFieldShownForTheTypingAndHiddenAfter) {
    const auto show = focusMaskedField();
    ASSERT_TRUE(show);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    user({"key", "Return"});
    ASSERT_TRUE(fixture->printed("masked: yes")) << testing::PrintToString(fixture->lines());
    requireFocusReadsHidden();
    if (IsSkipped() || HasFatalFailure()) return;
    clickOn(*show);
    ASSERT_TRUE(fixture->printed("masked: no")) << testing::PrintToString(fixture->lines());
    EXPECT_TRUE(hasFocus("Secret"));
    type(kSecret, 100);
    EXPECT_TRUE(fixture->printed("secret: " + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    clickOn(*show);
    EXPECT_TRUE(eventually([&] { return lastPrinted(fixture->lines(), "masked: ") == "yes"; }))
        << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kSecret))
        << "the secret is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
}

// A new-password form whose "Show" box shows Password and Confirm both and takes the focus: Confirm is
// never read hidden, nor is Password read shown, yet both were password fields when the recording met
// the window. The box clicked after Password was typed, or before either field was.
void PasswordRoutesX11Test::typeIntoNewPasswordForm(bool showFirst) {
    if (GetParam() == Toolkit::gtk4) GTEST_SKIP() << "the new-password form is Qt's and GTK 3's";
    start({"--new-password"}, "Confirm");
    if (HasFatalFailure()) return;
    const auto password = frameOf("AXTextField", "Password");
    const auto confirm = frameOf("AXTextField", "Confirm");
    const auto show = frameOf("AXCheckBox", "Show");
    ASSERT_TRUE(password && confirm && show);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    // A person takes a moment to reach for the form.
    recorder.awaitInputTaken();
    const auto clickShow = [&] {
        clickOn(*show);
        ASSERT_TRUE(fixture->printed("masked: no")) << testing::PrintToString(fixture->lines());
        ASSERT_TRUE(fixture->printed("focus: show")) << testing::PrintToString(fixture->lines());
    };
    if (showFirst) clickShow();
    if (HasFatalFailure()) return;
    clickOn(*password);
    ASSERT_TRUE(fixture->printed("focus: password")) << testing::PrintToString(fixture->lines());
    type(kSecret, 100);
    ASSERT_TRUE(fixture->printed("password: " + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    if (!showFirst) clickShow();
    if (HasFatalFailure()) return;
    clickOn(*confirm);
    ASSERT_TRUE(fixture->printed("focus: confirm")) << testing::PrintToString(fixture->lines());
    type(kSecret, 100);
    EXPECT_TRUE(fixture->printed("confirm: " + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kSecret))
        << "the secret is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
}

TEST_P(PasswordRoutesX11Test, AConfirmationShownByASwitchThatTakesTheFocus) {
    typeIntoNewPasswordForm(false);
}

TEST_P(PasswordRoutesX11Test, BothFieldsShownByASwitchClickedFirst) {
    typeIntoNewPasswordForm(true);
}

// The focus is in the password field before the recorder's connection to the accessibility bus is made,
// so it has heard of no focus when the keys come: they cannot be known to go into a plain field.
TEST_P(PasswordRoutesX11Test, KeysBeforeAnyFocusWasHeardAreSecure) {
    fixture = std::make_unique<FixtureApplication>(GetParam(), std::vector<std::string>{"--sign-in"});
    ASSERT_TRUE(fixture->started());
    {
        // A desktop of its own to find the field, gone before the recorder's.
        testsupport::X11TestDesktop finder;
        std::optional<Rect> password;
        ASSERT_TRUE(eventually([&] {
            password = testsupport::controlFrame(finder.desktop(), fixture->pid(), fixture->title(),
                                                 "AXTextField", "Password");
            return password.has_value();
        })) << "the password field never showed in the accessibility tree";
        clickOn(*password);
        // Its own word: the form may have given the field the focus before this desktop could hear it.
        ASSERT_TRUE(fixture->printed("focus: password")) << testing::PrintToString(fixture->lines());
    }
    desktop = std::make_unique<RecordingDesktop>();

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    type(kSecret, 100);
    EXPECT_TRUE(fixture->printed("password: " + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kSecret))
        << "the keys are typing of their own: " << testing::PrintToString(testsupport::stepTexts(steps));
    for (const Activity& step : steps)
        EXPECT_FALSE(step.enabled() && step.property("text") != nullptr) << testsupport::stepText(step);
}

// The application asks for the password in a window it opens, whose password field takes the focus as
// it shows: the keys go there whether or not the toolkit tells of the new focus, and the name typed
// before stays the person's text.
TEST_P(PasswordRoutesX11Test, APasswordAskedInAWindowTheApplicationOpens) {
    start({"--unlock"}, "Name");
    if (HasFatalFailure()) return;
    const auto name = frameOf("AXTextField", "Name");
    const auto unlock = frameOf("AXButton", "Unlock…");
    ASSERT_TRUE(name && unlock);

    GuiLink mainQueue;
    Recorder recorder(services(), mainQueue);
    ASSERT_TRUE(recorder.start());
    recorder.awaitInputTaken();
    clickOn(*name);
    type("plain", 100);
    ASSERT_TRUE(fixture->printed("text: plain")) << testing::PrintToString(fixture->lines());
    user({"mousemove", QString::number(std::lround(unlock->midX())),
          QString::number(std::lround(unlock->midY())), "sleep", "0.3", "click", "1"});
    ASSERT_TRUE(fixture->printed("dialog: shown")) << testing::PrintToString(fixture->lines());
    // A person reads the dialog before typing into it.
    ASSERT_TRUE(eventually([] {
        return !testsupport::xdotoolOutput({"search", "--onlyvisible", "--name", "^Unlock$"}).isEmpty();
    })) << "the dialog never showed";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    type(kSecret, 100);
    EXPECT_TRUE(fixture->printed("password: " + std::string(kSecret)))
        << testing::PrintToString(fixture->lines());
    const auto steps = recorder.stop();

    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kSecret))
        << "the secret is typing of its own: " << testing::PrintToString(testsupport::stepTexts(steps));
    testsupport::expectClearTextWithin(steps, "plain");
}

INSTANTIATE_TEST_SUITE_P(PasswordRoutes, PasswordRoutesX11Test,
                         testing::Values(Toolkit::qt, Toolkit::gtk, Toolkit::gtk4),
                         [](const testing::TestParamInfo<Toolkit>& info) {
                             return testsupport::toolkitName(info.param);
                         });

} // namespace
} // namespace vantrel
