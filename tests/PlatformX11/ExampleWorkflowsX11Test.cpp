// tests/PlatformX11/ExampleWorkflowsX11Test.cpp: every example project the program copies in for a new
// user runs on this desktop as shipped: the headless runner runs it on the test session's display, and
// the test reads what it made where a person would see it (the editor's text, the file, the log).
#include "Platform/AXInspector.h"
#include "Platform/MacDriver.h"
#include "Platform/X11/DesktopEntry.h"
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/TestPaths.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"

#include "FixtureApplication.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>
#include <signal.h>

#include <QtGlobal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;

const std::string kExamples = std::string(testsupport::kSourceDir) + "/Resources/Examples";

struct ExampleRun {
    testsupport::ToolProcessResult result;
    std::vector<std::string> logs; // the texts of the run's log events, in order
    std::string outcome;           // "completed", "failed" or "stopped"
};

ExampleRun runExample(const std::string& name) {
    ExampleRun run;
    testsupport::ToolProcessOptions options;
    options.onDesktop = true;
    run.result = testsupport::runToolProcess(kExamples + "/" + name, options);
    for (const std::string& line : run.result.lines) {
        const JSONValue event = JSONValue::parse(line);
        const JSONValue* type = event["type"];
        if (type == nullptr) continue;
        if (*type == JSONValue("log")) run.logs.push_back(event["text"]->stringValue().value_or(""));
        if (*type == JSONValue("outcome")) run.outcome = event["outcome"]->stringValue().value_or("");
    }
    return run;
}

class ExampleWorkflowsX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    }
    void TearDown() override {
        // The applications an example opened are ended with it, unsaved work and all.
        for (const std::int32_t pid : opened)
            ::kill(pid, SIGKILL);
    }

    Desktop services() { return desktop.desktop(); }

    /// The running application whose program is `executable`; remembered to be ended with the test.
    std::optional<RunningApplication> application(const std::string& executable) {
        for (RunningApplication& running : services().workspace.runningApplications()) {
            if (running.executableName == executable) {
                opened.push_back(running.pid);
                return running;
            }
        }
        return std::nullopt;
    }

    /// The executable of the application that an Open Application step of this name starts, by the
    /// step's own lookup: a desktop's "Text Editor" is whichever editor comes first in its entries.
    std::optional<std::string> executableChosenFor(std::string_view name) {
        const auto location = MacDriver(services()).applicationURL(name);
        if (!location) return std::nullopt;
        std::optional<std::string> program = *location;
        if (location->ends_with(".desktop")) {
            const auto entry = DesktopEntry::read(*location, "chosen");
            const auto argv = entry ? entry->launchArguments({}) : std::nullopt;
            if (!argv) return std::nullopt;
            program = argv->front().find('/') == std::string::npos ? ProcessTools::find(argv->front())
                                                                   : std::optional(argv->front());
        }
        if (!program) return std::nullopt;
        // The process names the file its program links to, as the running applications do.
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(*program, error);
        return (error ? std::filesystem::path(*program) : real).filename().string();
    }

    /// The whole text of the element with the keyboard focus, when it belongs to the process.
    std::optional<std::string> focusedText(std::int32_t pid) {
        AccessibilityTree& tree = services().accessibility;
        const auto focused = tree.attribute(tree.systemWide(), kAXFocusedUIElement);
        if (!focused) return std::nullopt;
        const auto* element = std::get_if<AXElement>(&*focused);
        if (element == nullptr || AXInspector(services()).pid(*element) != pid) return std::nullopt;
        const auto value = tree.attribute(*element, kAXValue);
        if (!value) return std::nullopt;
        const auto* text = std::get_if<std::string>(&*value);
        return text != nullptr ? std::optional(*text) : std::nullopt;
    }

    testsupport::X11TestDesktop desktop;
    std::vector<std::int32_t> opened;
};

// Each shipped example with what it leaves behind. A new example without a row here fails the test.
TEST_F(ExampleWorkflowsX11Test, EveryShippedExampleRunsGreenOnThisDesktop) {
    testsupport::TemporaryFolder temporary;
    const testsupport::EnvironmentValue tmpdir("TMPDIR", temporary.path());
    const std::map<std::string, std::function<void(const ExampleRun&)>> checks = {
        {"Write a Note.vantrel.json",
         [&](const ExampleRun&) {
             // "Text Editor" is the kind of application: the desktop's first of that kind.
             const auto chosen = executableChosenFor("Text Editor");
             ASSERT_TRUE(chosen) << "this desktop has no text editor";
             const auto editor = application(*chosen);
             ASSERT_TRUE(editor) << "the example opened no " << *chosen;
             std::optional<std::string> text;
             EXPECT_TRUE(eventually([&] {
                 text = focusedText(editor->pid);
                 return text == "Hello from Orvo Vantrel!\n\nThis note was typed by a workflow.";
             })) << "the editor holds "
                 << testing::PrintToString(text);
         }},
        {"Fruit Price List.vantrel.json",
         [](const ExampleRun& run) {
             EXPECT_EQ(run.logs, (std::vector<std::string>{"1. Cherry costs 4.8", "2. Plum costs 2.3",
                                                           "3. Apple costs 1.2",
                                                           "Listed the fruit that costs more than 1."}));
         }},
        {"Loops and Decisions.vantrel.json",
         [&](const ExampleRun& run) {
             EXPECT_EQ(testsupport::readBytes(temporary.path() + "/Orvo Vantrel example/summary.txt"),
                       "The numbers 1 to 5 add up to 15.");
             ASSERT_FALSE(run.logs.empty());
             EXPECT_EQ(run.logs.back(), "Summary: The numbers 1 to 5 add up to 15.");
         }},
    };
    std::vector<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(kExamples))
        shipped.push_back(entry.path().filename().string());
    ASSERT_FALSE(shipped.empty());
    for (const std::string& name : shipped) {
        SCOPED_TRACE(name);
        const auto check = checks.find(name);
        ASSERT_NE(check, checks.end()) << "no check for this example";
        const ExampleRun run = runExample(name);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
        EXPECT_EQ(run.outcome, "completed") << run.result.output;
        check->second(run);
    }
}

} // namespace
} // namespace vantrel
