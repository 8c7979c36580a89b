// tests/PlatformX11/TerminalRecordingX11Test.cpp: recording a program in a terminal nobody here wrote
// (LXTerminal) that reads a password without echo, then a command line, typed at a person's pace: the
// password is secure typing and nowhere in a step, the command line a Type step of its own.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"

#include "FixtureApplication.h"
#include "SecretSteps.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;

// No character of it is in the command line, nor in the program's own texts.
constexpr std::string_view kTerminalPassword = "QZJ7X9";
constexpr std::string_view kTerminalCommand = "make all";

TEST(TerminalRecordingX11Test, APasswordReadWithoutEchoIsSecureAndTheCommandLineIsKept) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    const auto xdotool = ProcessTools::find("xdotool");
    ASSERT_TRUE(xdotool) << "xdotool is not installed";
    ASSERT_FALSE(QStandardPaths::findExecutable("lxterminal").isEmpty()) << "lxterminal is not installed";
    const testsupport::TemporaryFolder folder("vantrel-terminal-");
    const std::string script = folder / "ask.sh";
    const std::string result = folder / "result";
    {
        std::ofstream out(script);
        out << "#!/bin/bash\nread -s -p 'Password: ' p; echo; read -p 'Command: ' c\n"
               "printf '%s|%s\\n' \"$p\" \"$c\" > '"
            << result << ".part' && mv '" << result << ".part' '" << result << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    RecordingDesktop desktop;
    QProcess terminal;
    // Its own process, not a window of a terminal server another session started.
    terminal.start("lxterminal", {"--no-remote", "-e", QString::fromStdString(script)});
    AccessibilityTree& accessibility = desktop.real.desktop().accessibility;
    // What was seen last, for a failure's message.
    std::string seen;
    const auto lineShown = [&](std::string_view line) {
        return eventually([&] {
            const auto focused = AXInspector(desktop.real.desktop()).focusedElement();
            if (!focused || focused->subrole != kAXTerminalSubrole) {
                seen = focused
                           ? "focus on " + focused->role.value_or("?") + "/" + focused->subrole.value_or("")
                           : "no focused element";
                return false;
            }
            const auto identity = accessibility.focusIdentity();
            const auto shown = identity ? accessibility.lineBeforeCaret(*identity) : std::nullopt;
            seen = !identity ? "no focus name" : shown ? "line '" + *shown + "'" : "no line";
            return shown == line;
        });
    };
    ASSERT_TRUE(lineShown("Password: ")) << "the terminal never asked for the password: " << seen;

    GuiLink mainQueue;
    Recorder recorder(desktop.real.desktop(), mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());
    const auto type = [&](std::string_view text) {
        const auto typed = ProcessTools::run(*xdotool, {"type", "--delay", "100", std::string(text)}, {}, {});
        ASSERT_EQ(typed.status, 0) << typed.error;
        ASSERT_EQ(ProcessTools::run(*xdotool, {"key", "Return"}, {}, {}).status, 0);
    };
    type(kTerminalPassword);
    // As a person does, the command line is typed once its prompt shows.
    ASSERT_TRUE(lineShown("Command: ")) << "the terminal never asked for the command: " << seen;
    type(kTerminalCommand);
    EXPECT_TRUE(eventually([&] { return count == 4; }, std::chrono::seconds(30))) << count << " steps";
    const auto steps = recorder.stop();
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(result); }));
    EXPECT_EQ(testsupport::readBytes(result),
              std::string(kTerminalPassword) + "|" + std::string(kTerminalCommand) + "\n");
    if (terminal.state() != QProcess::NotRunning) {
        terminal.kill();
        terminal.waitForFinished(10000);
    }

    const auto texts = testsupport::stepTexts(steps);
    EXPECT_TRUE(testsupport::expectSecretKeptOut(steps, kTerminalPassword)) << testing::PrintToString(texts);
    ASSERT_EQ(steps.size(), 4u) << testing::PrintToString(texts);
    EXPECT_EQ(steps[1].name(), "Press Return");
    const JSONValue* command = steps[2].property("text");
    ASSERT_TRUE(command && command->asString()) << testing::PrintToString(texts);
    EXPECT_EQ(*command->asString(), kTerminalCommand);
    EXPECT_TRUE(steps[2].enabled());
    EXPECT_NE(texts[2].find("AXTerminal"), std::string::npos) << texts[2];
    EXPECT_EQ(steps[3].name(), "Press Return");
}

} // namespace
} // namespace vantrel
