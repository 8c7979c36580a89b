// The orvo-vantrel program itself on the test session's display, with a private home, data and
// settings folder: its window, the examples, the menu's shortcuts pressed through XTest, the one
// instance, and quitting by Ctrl+Q and by SIGTERM in the middle of a run.
#include "TestSupport/FileBytes.h"
#include "VantrelCore/Document/JSONValue.h"

#include "DesktopProgram.h"
#include "TestSupport/TestPaths.h"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

class ApplicationX11Test : public entrytest::ProgramTest {};

TEST_F(ApplicationX11Test, OpensSeedsMakesANewProjectKeepsOneInstanceAndQuits) {
    Program first(testsupport::kProgram, environment());
    ASSERT_GT(first.pid(), 0);
    const std::string window = waitForWindow(first);
    ASSERT_FALSE(window.empty());
    const std::vector<std::string> examples = {
        "Fruit Price List.vantrel.json", "Loops and Decisions.vantrel.json", "Write a Note.vantrel.json"};
    EXPECT_EQ(projectFiles(), examples);

    press(window, "ctrl+n");
    // The file is written aside and renamed into place: wait for its own name.
    EXPECT_TRUE(eventually([&] { return fs::exists(tasksFolder() + "/New Workflow 4.vantrel.json"); }));

    // A second launch over the same data folder opens nothing, exits 0 and brings the first back.
    (void)output({"xdotool", "windowminimize", "--sync", window});
    ASSERT_TRUE(eventually([&] { return visibleWindow(first.pid()).empty(); }));
    Program second(testsupport::kProgram, environment());
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_TRUE(eventually([&] { return !visibleWindow(first.pid()).empty(); }))
        << "the first window was not raised";

    press(window, "ctrl+q");
    EXPECT_EQ(first.waitForExit(), 0);
}

TEST_F(ApplicationX11Test, TerminatingDuringARunRecordsTheRunAsStopped) {
    fs::create_directories(tasksFolder());
    testsupport::writeBytes(
        tasksFolder() + "/Long wait.vantrel.json",
        R"({"format":"orvo-vantrel-workflow","version":1,"name":"Long wait","variables":[],"activities":[)"
        R"({"id":"W","type":"delay","name":"Wait","properties":{"duration":600000}}]})");
    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(projectFiles(),
              std::vector<std::string>{"Long wait.vantrel.json"}); // a project loads: no examples

    // The only project is selected at start; Ctrl+R runs it, and the heads-up panel shows the run.
    press(window, "ctrl+r");
    ASSERT_TRUE(eventually([&] {
        return output({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(program.pid()),
                       ""})
                   .find('\n') != std::string::npos;
    })) << "no heads-up panel came up for the run";

    ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    EXPECT_EQ(program.waitForExit(), 0);
    const JSONValue history = JSONValue::parse(testsupport::readBytes(dataFolder() + "/run-history.json"));
    ASSERT_TRUE(history.isArray());
    ASSERT_EQ(history.asArray()->size(), 1u);
    const JSONObject* record = history.asArray()->front().asObject();
    ASSERT_NE(record, nullptr);
    const JSONValue* status = record->find("status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(*status, JSONValue(std::string("Stopped")));
}

} // namespace
} // namespace vantrel
