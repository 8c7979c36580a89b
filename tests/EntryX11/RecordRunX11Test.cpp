// End to end, as a person: record a click and typing into the Qt fixture application with the
// orvo-vantrel program, stop, find the steps in the project, run them, and see the fixture's state
// change and the run's record in the history. Screenshots of the editor after recording and of Home
// after the run go to build/test-screens/.
#include "TestSupport/FileBytes.h"
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Document/JSONValue.h"

#include "DesktopProgram.h"
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using entrytest::eventually;
using entrytest::output;
using entrytest::Program;

/// Saves the whole screen as "<build>/test-screens/<name>.png" for people to look at.
void screenshot(const std::string& name) {
    QDir().mkpath(QString::fromUtf8(testsupport::kTestScreens));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->grabWindow(0).save(QString::fromUtf8(testsupport::kTestScreens) +
                                           QStringLiteral("/") + QString::fromStdString(name) +
                                           QStringLiteral(".png")));
}

class RecordRunX11Test : public entrytest::ProgramTest {
protected:
    /// The fixture's output lines so far.
    [[nodiscard]] std::vector<std::string> fixtureLines() const {
        return testsupport::readLines(fixtureOutput);
    }
    [[nodiscard]] int count(const std::string& line) const {
        const std::vector<std::string> lines = fixtureLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    /// A click of the person at a place the fixture printed, inside the fixture's window.
    void clickFixture(const std::string& place) {
        const std::vector<int>& at = places.at(place);
        (void)output({"xdotool", "mousemove", "--window", fixtureWindow, "--sync", std::to_string(at[0]),
                      std::to_string(at[1]), "click", "1"});
    }

    [[nodiscard]] JSONValue history() const {
        const std::string path = dataFolder() + "/run-history.json";
        if (!std::filesystem::exists(path)) return JSONValue::Array{};
        return JSONValue::parse(testsupport::readBytes(path));
    }

    std::string fixtureOutput = folder_ / "fixture.txt";
    std::string fixtureWindow;
    std::map<std::string, std::vector<int>> places;
};

TEST_F(RecordRunX11Test, RecordedClickAndTypingRunAgain) {
    Program fixture(testsupport::kQtFixture, environment(), {"--places"}, fixtureOutput);
    ASSERT_TRUE(eventually([&] { return count("ready") == 1; })) << "the fixture did not start";
    for (const std::string& line : fixtureLines()) {
        std::istringstream words(line);
        std::string kind, name;
        int x = 0, y = 0;
        if (words >> kind >> name >> x >> y && kind == "place:") places[name] = {x, y};
    }
    ASSERT_EQ(places.size(), 2u);
    fixtureWindow = waitForWindow(fixture, "Vantrel Qt Fixture");
    ASSERT_FALSE(fixtureWindow.empty());

    Program program(testsupport::kProgram, environment());
    const std::string window = waitForWindow(program);
    ASSERT_FALSE(window.empty());
    const std::vector<std::string> before = projectFiles();
    press(window, "ctrl+n");
    // The file is written aside and renamed into place: wait for a new project file by its suffix.
    const auto newProjects = [&] {
        std::vector<std::string> names;
        for (const std::string& name : projectFiles())
            if (name.ends_with(".vantrel.json") &&
                std::find(before.begin(), before.end(), name) == before.end())
                names.push_back(name);
        return names;
    };
    ASSERT_TRUE(eventually([&] { return newProjects().size() == 1; }));
    const std::string project = tasksFolder() + "/" + newProjects().front();

    // Recording puts the window away and shows the recording bar.
    ASSERT_NO_FATAL_FAILURE(startRecording(program, window));
    clickFixture("button");
    ASSERT_TRUE(eventually([&] { return count("button: pressed") == 1; }));
    clickFixture("name");
    (void)output({"xdotool", "type", "--delay", "60", "hello"});
    ASSERT_TRUE(eventually([&] { return count("text: hello") == 1; }));
    // F6 is the recorder's stop key; the window comes back with the steps in the editor.
    (void)output({"xdotool", "key", "F6"});
    ASSERT_TRUE(eventually([&] { return !visibleWindow(program.pid()).empty(); }))
        << "the window did not come back after the recording";
    ASSERT_TRUE(eventually([&] {
        const std::string text = testsupport::readBytes(project);
        return text.find("\"click\"") != std::string::npos && text.find("hello") != std::string::npos;
    })) << testsupport::readBytes(project);
    screenshot("entry-editor-after-recording");

    // The run clicks and types again: the fixture sees a second press and the text typed once more.
    press(window, "ctrl+r");
    ASSERT_TRUE(eventually([&] { return history().isArray() && history().asArray()->size() == 1; }))
        << "no run record";
    EXPECT_EQ(count("button: pressed"), 2);
    EXPECT_EQ(count("text: hellohello"), 1);
    const JSONValue records = history();
    const JSONObject* record = records.asArray()->front().asObject();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record->find("status"), JSONValue("Completed"));

    ASSERT_TRUE(eventually([&] { return !visibleWindow(program.pid()).empty(); }));
    press(visibleWindow(program.pid()), "ctrl+1");
    screenshot("entry-home-after-run");
    press(visibleWindow(program.pid()), "ctrl+q");
    EXPECT_EQ(program.waitForExit(), 0);
}

} // namespace
} // namespace vantrel
