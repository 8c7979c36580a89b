// The orvo-vantrel program keeps F5 and F6 from the application a person records in, and a program that
// is killed in the middle of a recording leaves them to the applications again: the Qt fixture prints
// every key it gets.
#include "TestSupport/FileBytes.h"
#include "TestSupport/FixtureKeys.h"
#include "TestSupport/TestPaths.h"

#include "DesktopProgram.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

class RecordingKeysProgramX11Test : public entrytest::ProgramTest {
protected:
    // The keys the fixture printed, without the modifier and lock keys themselves.
    [[nodiscard]] std::vector<std::string> keysPrinted() const {
        return testsupport::keysAmong(testsupport::readLines(fixtureOutput));
    }
    [[nodiscard]] bool printed(const std::string& key) const {
        const std::vector<std::string> keys = keysPrinted();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    std::string fixtureOutput = folder_ / "fixture.txt";
};

TEST_F(RecordingKeysProgramX11Test, F5NeverReachesTheRecordedApplicationAndAKilledProgramGivesTheKeysBack) {
    Program fixture(testsupport::kQtFixture, environment(), {"--keys"}, fixtureOutput);
    ASSERT_TRUE(eventually([&] {
        return testsupport::readBytes(fixtureOutput).find("ready\n") != std::string::npos;
    })) << "the fixture did not start";
    const std::string fixtureWindow = waitForWindow(fixture, "Vantrel Qt Fixture");
    ASSERT_FALSE(fixtureWindow.empty());

    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    // A new project is the selected one, which a recording is made for.
    const std::vector<std::string> before = projectFiles();
    press(window, "ctrl+n");
    ASSERT_TRUE(eventually([&] { return projectFiles().size() == before.size() + 1; }));
    ASSERT_NO_FATAL_FAILURE(startRecording(program, window));

    (void)output({"xdotool", "windowactivate", "--sync", fixtureWindow});
    (void)output({"xdotool", "key", "--delay", "100", "a", "F5", "F5", "b"});
    ASSERT_TRUE(eventually([&] { return printed("B"); })) << "the fixture did not get the typing";
    EXPECT_EQ(keysPrinted(), (std::vector<std::string>{"A", "B"}));

    // Killed, the program can let nothing go itself: the X server drops the grabs of its connection.
    ASSERT_EQ(::kill(program.pid(), SIGKILL), 0);
    EXPECT_TRUE(program.waitForExit().has_value());
    (void)output({"xdotool", "windowactivate", "--sync", fixtureWindow});
    (void)output({"xdotool", "key", "--delay", "100", "F5", "F6", "c"});
    ASSERT_TRUE(eventually([&] { return printed("C"); })) << "the fixture did not get the typing";
    EXPECT_EQ(keysPrinted(), (std::vector<std::string>{"A", "B", "F5", "F6", "C"}));
}

} // namespace
} // namespace vantrel
