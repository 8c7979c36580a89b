// End to end on an application nobody here wrote (zenity), at a person's pace: the program records
// typing at 100 ms a key into a zenity entry, the saved project is read back, and the headless runner
// replays it into a fresh dialog, which prints what it was given. A workflow that moves the focus
// between two dialogs types into the one it focused. And a row clicked once the wheel brought it under
// the pointer, in zenity's list and in its GTK file chooser, is the row chosen in a fresh dialog.
#include "TestSupport/FileBytes.h"
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "DesktopProgram.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

class RealApplicationsX11Test : public entrytest::ProgramTest {
protected:
    /// A `zenity --entry` dialog with the title; what it prints when closed goes to `printed`.
    std::unique_ptr<Program> entryDialog(const std::string& title, const std::string& printed) {
        auto dialog = std::make_unique<Program>(
            "/usr/bin/zenity", environment(),
            std::vector<std::string>{"--entry", "--title", title, "--text", "Your name:"}, printed);
        EXPECT_TRUE(eventually([&] { return !visibleWindow(dialog->pid(), title).empty(); }))
            << "the dialog " << title << " did not show";
        return dialog;
    }

    /// A zenity dialog with the title and the further arguments, 600 × 400 pixels so that a list shows
    /// few of its rows at once; what it prints when closed goes to `printed`.
    std::unique_ptr<Program> dialog(const std::string& title, std::vector<std::string> arguments,
                                    const std::string& printed) {
        arguments.insert(arguments.begin(), {"--title", title});
        auto dialog =
            std::make_unique<Program>("/usr/bin/zenity", environment(), std::move(arguments), printed);
        EXPECT_TRUE(eventually([&] { return !visibleWindow(dialog->pid(), title).empty(); }))
            << "the dialog " << title << " did not show";
        (void)output({"xdotool", "windowsize", "--sync", visibleWindow(dialog->pid(), title), "600", "400"});
        return dialog;
    }

    /// Closes the dialog with the title by Return, as a person would, and gives what it printed.
    std::string accept(Program& dialog, const std::string& title, const std::string& printed) {
        const std::string window = visibleWindow(dialog.pid(), title);
        EXPECT_FALSE(window.empty());
        press(window, "Return");
        EXPECT_EQ(dialog.waitForExit(), 0) << title << " was not accepted";
        std::string text = testsupport::readBytes(printed);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
};

TEST_F(RealApplicationsX11Test, TypingIntoZenityIsOneStepThatReplays) {
    const std::string title = "Vantrel Name Prompt";
    const std::string typed = "Grace Hopper";
    auto dialog = entryDialog(title, folder_ / "recorded.txt");
    ASSERT_FALSE(HasFailure());

    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    const std::string project = newProject(window);
    ASSERT_FALSE(project.empty());
    const std::string created = testsupport::readBytes(project);

    ASSERT_NO_FATAL_FAILURE(startRecording(program, window));
    (void)output({"xdotool", "windowactivate", "--sync", visibleWindow(dialog->pid(), title)});
    (void)output({"xdotool", "type", "--delay", "100", typed});
    ASSERT_NO_FATAL_FAILURE(stopRecording(program, project, created));
    press(visibleWindow(program.pid()), "ctrl+q");
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_EQ(accept(*dialog, title, folder_ / "recorded.txt"), typed) << "the typing did not reach zenity";

    // One Type step with the whole text and the entry it went to.
    const Workflow recorded = Workflow::decode(testsupport::readBytes(project));
    std::vector<Activity> typing;
    std::copy_if(recorded.activities.begin(), recorded.activities.end(), std::back_inserter(typing),
                 [](const Activity& step) { return step.type() == "type"; });
    ASSERT_EQ(typing.size(), 1u) << testsupport::readBytes(project);
    const Activity& step = typing.front();
    EXPECT_TRUE(step.enabled());
    ASSERT_NE(step.property("text"), nullptr);
    EXPECT_EQ(step.property("text")->stringValue(), typed);
    const auto field = ElementSnapshot::from(step);
    ASSERT_TRUE(field) << "the Type step carries no field";
    EXPECT_EQ(field->role, "AXTextField");
    EXPECT_EQ(field->windowTitle, title);

    // The replay gives a fresh dialog the same text.
    auto replayed = entryDialog(title, folder_ / "replayed.txt");
    ASSERT_FALSE(HasFailure());
    Program run(testsupport::kRunTool, environment(), {"--desktop", project}, folder_ / "run.txt");
    EXPECT_EQ(run.waitForExit(), 0) << testsupport::readBytes(folder_ / "run.txt");
    EXPECT_EQ(accept(*replayed, title, folder_ / "replayed.txt"), typed)
        << testsupport::readBytes(folder_ / "run.txt");
}

TEST_F(RealApplicationsX11Test, FocusWindowThenTypingLandsInTheFocusedDialog) {
    const std::string first = "First Vantrel Dialog";
    const std::string second = "Second Vantrel Dialog";
    auto one = entryDialog(first, folder_ / "first.txt");
    auto two = entryDialog(second, folder_ / "second.txt");
    ASSERT_FALSE(HasFailure());
    // Back and forth, each focus followed at once by the keys meant for that window.
    const auto focus = [](const std::string& title) {
        return R"({"type":"focus_window","properties":{"windowTitle":")" + title + R"("}})";
    };
    const auto type = [](const std::string& text) {
        return R"({"type":"type","properties":{"text":")" + text + R"("}})";
    };
    const std::string workflow = R"({"format":"orvo-vantrel-workflow","version":1,"name":"Two dialogs",)"
                                 R"("activities":[)" +
                                 focus(first) + "," + type("alpha") + "," + focus(second) + "," +
                                 type("beta") + "," + focus(first) + "," + type(" one") + "," +
                                 focus(second) + "," + type(" two") + "]}";
    const std::string file = folder_ / "two-dialogs.vantrel.json";
    testsupport::writeBytes(file, workflow);
    Program run(testsupport::kRunTool, environment(), {"--desktop", file}, folder_ / "run.txt");
    EXPECT_EQ(run.waitForExit(), 0) << testsupport::readBytes(folder_ / "run.txt");
    EXPECT_EQ(accept(*one, first, folder_ / "first.txt"), "alpha one");
    EXPECT_EQ(accept(*two, second, folder_ / "second.txt"), "beta two");
}

// The wheel brings a row under the still pointer, which is clicked. In a fresh dialog that row is out
// of view: the replayed click must bring it into view and choose it, as zenity prints once accepted.
TEST_F(RealApplicationsX11Test, ARowClickedAfterTheWheelIsChosenOnReplay) {
    using namespace std::chrono_literals;
    const std::string files = folder_ / "files";
    std::filesystem::create_directories(files);
    for (int number = 1; number <= 40; ++number) {
        const std::string name = (number < 10 ? "file-0" : "file-") + std::to_string(number) + ".txt";
        std::ofstream(files + "/" + name) << name << "\n";
    }
    std::vector<std::string> rows{"--list", "--column=Name"};
    for (int number = 1; number <= 60; ++number)
        rows.push_back("Row " + std::to_string(number));
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"List", rows},
        {"FileChooser", {"--file-selection", "--filename=" + files + "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string title = "Vantrel " + c.name;
        auto recorded = dialog(title, c.arguments, folder_ / "recorded.txt");
        ASSERT_FALSE(visibleWindow(recorded->pid(), title).empty());

        Program program(testsupport::kProgram, environment());
        const std::string window = waitForWindow(program);
        ASSERT_FALSE(window.empty());
        const std::string project = newProject(window);
        ASSERT_FALSE(project.empty());
        const std::string created = testsupport::readBytes(project);

        ASSERT_NO_FATAL_FAILURE(startRecording(program, window));
        const std::string shown = visibleWindow(recorded->pid(), title);
        (void)output({"xdotool", "windowactivate", "--sync", shown});
        // The middle of the dialog lies on its list, in the file chooser right of its places.
        std::istringstream geometry(output({"xdotool", "getwindowgeometry", "--shell", shown}));
        int x = 0, y = 0, width = 0, height = 0;
        for (std::string line; std::getline(geometry, line);) {
            const auto value = [&] { return std::stoi(line.substr(line.find('=') + 1)); };
            if (line.starts_with("X=")) x = value();
            if (line.starts_with("Y=")) y = value();
            if (line.starts_with("WIDTH=")) width = value();
            if (line.starts_with("HEIGHT=")) height = value();
        }
        (void)output(
            {"xdotool", "mousemove", std::to_string(x + width * 3 / 5), std::to_string(y + height / 2)});
        std::this_thread::sleep_for(300ms);
        (void)output({"xdotool", "click", "--repeat", "15", "--delay", "200", "5"});
        std::this_thread::sleep_for(300ms);
        (void)output({"xdotool", "mousedown", "1", "sleep", "0.1", "mouseup", "1"});
        std::this_thread::sleep_for(300ms);
        ASSERT_NO_FATAL_FAILURE(stopRecording(program, project, created));
        press(visibleWindow(program.pid()), "ctrl+q");
        EXPECT_EQ(program.waitForExit(), 0);
        const std::string chosen = accept(*recorded, title, folder_ / "recorded.txt");
        ASSERT_FALSE(chosen.empty()) << "the click chose nothing";

        // Only the click: replayed, the recorded wheel would scroll the fresh list as well.
        Workflow clicks = Workflow::decode(testsupport::readBytes(project));
        std::erase_if(clicks.activities, [](const Activity& step) { return step.type() != "click"; });
        ASSERT_EQ(clicks.activities.size(), 1u) << testsupport::readBytes(project);
        const std::string replayedProject = folder_ / "clicks.vantrel.json";
        testsupport::writeBytes(replayedProject, clicks.encoded());

        auto replayed = dialog(title, c.arguments, folder_ / "replayed.txt");
        ASSERT_FALSE(visibleWindow(replayed->pid(), title).empty());
        Program run(testsupport::kRunTool, environment(), {"--desktop", replayedProject},
                    folder_ / "run.txt");
        EXPECT_EQ(run.waitForExit(), 0) << testsupport::readBytes(folder_ / "run.txt");
        EXPECT_EQ(accept(*replayed, title, folder_ / "replayed.txt"), chosen)
            << testsupport::readBytes(folder_ / "run.txt");
    }
}

} // namespace
} // namespace vantrel
