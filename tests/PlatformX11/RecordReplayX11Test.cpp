// tests/PlatformX11/RecordReplayX11Test.cpp: record and replay at a person's pace on the real desktop.
// xdotool types at 100 ms a key while the recorder listens; each typing run must come out as one Type
// step carrying its field, and the headless runner's replay must leave the application as the recording
// did: the file Mousepad saved, the text the Qt fixture printed, the row a fixture's list selected.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordInputSource.h"
#include "Platform/X11Desktop/X11Desktop.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/TestPaths.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "RecordAndReplay.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <signal.h>

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;
using testsupport::Toolkit;
using testsupport::xdotool;

std::vector<Activity> typeSteps(const std::vector<Activity>& steps) {
    std::vector<Activity> typing;
    std::copy_if(steps.begin(), steps.end(), std::back_inserter(typing),
                 [](const Activity& step) { return step.type() == "type"; });
    return typing;
}

// The field of the recording's one Type step, which must carry the whole typed text and be enabled;
// nothing (and a failure) otherwise.
std::optional<ElementSnapshot> typedField(const std::vector<Activity>& steps, const std::string& typed) {
    const auto typing = typeSteps(steps);
    EXPECT_EQ(typing.size(), 1u) << testing::PrintToString(testsupport::stepTexts(steps));
    if (typing.size() != 1) return std::nullopt;
    EXPECT_TRUE(typing[0].enabled());
    EXPECT_EQ(typing[0].property("text")->stringValue(), typed);
    auto field = ElementSnapshot::from(typing[0]);
    EXPECT_TRUE(field) << "the Type step carries no field";
    return field;
}

class RecordReplayX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }
    AXInspector inspector() { return AXInspector(services()); }

    /// Waits until the process's focused element has the role, so that typing goes there.
    bool focusedIn(pid_t pid, const std::string& role) {
        return eventually([&] {
            const AXInspector reader = inspector();
            const auto focused = reader.focusedElement();
            return reader.focusedApplicationPid() == pid && focused && focused->role == role;
        });
    }

    /// Records what `act` does as a person, ended by the stop key like a person ends it: every key
    /// typed before F6 has been taken in when the stop key is seen.
    std::vector<Activity> record(const std::function<void()>& act) {
        return testsupport::recordUntilStopKey(services(), act);
    }

    /// Replays the steps with the headless runner on this display.
    testsupport::ToolProcessResult replay(const std::vector<Activity>& steps) {
        return testsupport::replayOnDesktop(steps, folder.path());
    }

    testsupport::TemporaryFolder folder{"vantrel-replay-"};
    std::unique_ptr<RecordingDesktop> desktop;
};

/// The file's text without the one line break an editor may add at the end.
std::string savedText(const std::string& path) {
    std::string text = testsupport::readBytes(path);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST_F(RecordReplayX11Test, MousepadTypingIsOneStepAndTheReplaySavesTheSameFile) {
    const std::string typed = "Hello from the newcomer";
    const std::string note = folder / "note.txt";
    testsupport::writeBytes(note, "");
    std::vector<Activity> steps;
    {
        StartedProgram editor({"/usr/bin/mousepad", note});
        ASSERT_TRUE(focusedIn(editor.pid(), "AXTextArea")) << "Mousepad's text never had the focus";
        steps = record([&] {
            EXPECT_TRUE(xdotool({"type", "--delay", "100", QString::fromStdString(typed)}));
            EXPECT_TRUE(xdotool({"key", "ctrl+s"}));
            EXPECT_TRUE(eventually([&] { return savedText(note) == typed; })) << savedText(note);
        });
    }
    const auto field = typedField(steps, typed);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->role, "AXTextArea");

    // The same file, empty again, in a fresh editor: the replay types and saves it.
    testsupport::writeBytes(note, "");
    StartedProgram editor({"/usr/bin/mousepad", note});
    ASSERT_TRUE(focusedIn(editor.pid(), "AXTextArea"));
    const auto result = replay(steps);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(eventually([&] { return savedText(note) == typed; }))
        << testing::PrintToString(savedText(note)) << "\n"
        << result.output;
}

TEST_F(RecordReplayX11Test, QtFixtureTypingIsOneStepAndReplaysIntoTheMovedWindow) {
    const std::string typed = "Grace Hopper";
    // The fixture's Name field, found live once its window is listed with its application.
    const auto nameField = [&](const FixtureApplication& fixture) {
        const auto find = [&]() -> std::optional<FoundElement> {
            ElementSnapshot name;
            for (const RunningApplication& running : services().workspace.runningApplications()) {
                if (running.pid == fixture.pid()) {
                    name.bundleId = running.bundleId;
                    name.appName = running.name;
                }
            }
            if (!name.bundleId) return std::nullopt;
            name.windowTitle = fixture.title();
            name.role = "AXTextField";
            name.title = "Name";
            return inspector().find(name);
        };
        std::optional<FoundElement> found;
        EXPECT_TRUE(eventually([&] { return (found = find()).has_value(); }));
        return found;
    };
    std::vector<Activity> steps;
    {
        FixtureApplication fixture(Toolkit::qt);
        ASSERT_TRUE(fixture.started());
        const auto found = nameField(fixture);
        ASSERT_TRUE(found);
        const Rect& frame = found->frame;
        steps = record([&] {
            EXPECT_TRUE(xdotool({"mousemove", QString::number(std::lround(frame.x + frame.width / 2)),
                                 QString::number(std::lround(frame.y + frame.height / 2)), "click", "1"}));
            EXPECT_TRUE(focusedIn(fixture.pid(), "AXTextField"));
            EXPECT_TRUE(xdotool({"type", "--delay", "100", QString::fromStdString(typed)}));
            EXPECT_TRUE(fixture.printed("text: " + typed));
        });
    }
    const auto field = typedField(steps, typed);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->role, "AXTextField");
    EXPECT_EQ(field->title, "Name");
    ASSERT_TRUE(field->frame);

    // A fresh fixture whose window stands elsewhere: the recorded points would miss the field.
    FixtureApplication fixture(Toolkit::qt);
    ASSERT_TRUE(fixture.started());
    const Rect recorded = *field->frame;
    const int x = recorded.x < 700 ? 900 : 100;
    ASSERT_TRUE(xdotool({"search", "--name", QString::fromStdString("^" + fixture.title() + "$"),
                         "windowmove", QString::number(x), "500"}));
    ASSERT_TRUE(eventually([&] {
        const auto moved = nameField(fixture);
        return moved && std::abs(moved->frame.x - recorded.x) > 300 &&
               std::abs(moved->frame.y - recorded.y) > 100;
    })) << "the window did not move";
    const auto result = replay(steps);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(fixture.printed("text: " + typed))
        << testing::PrintToString(fixture.lines()) << result.output;
}

// A text typed into an editor and saved under a new name through GTK 3's Save As dialog, by Ctrl+S, the
// name and Return, each at a person's pace. The replay, into a fresh editor without the file, must save
// it again: the dialog takes the Return only once it has taken in the typed name. A person may type the
// whole path instead of the name, which has the dialog's field look into every folder on the way.
TEST_F(RecordReplayX11Test, ASaveAsRecordedInAGtkEditorSavesTheFileOnReplay) {
    struct Case {
        std::string name;
        std::function<std::unique_ptr<StartedProgram>(const std::string& folder)> start;
    };
    const std::vector<Case> cases = {
        {"Mousepad",
         [](const std::string& folder) {
             return std::make_unique<StartedProgram>(std::vector<std::string>{"/usr/bin/mousepad"}, folder);
         }},
        {"GtkFixture",
         [](const std::string& folder) {
             return std::make_unique<StartedProgram>(
                 std::vector<std::string>{testsupport::kGtkFixture, "--file-dialog", folder});
         }},
    };
    // What the person types into the dialog for the note's path.
    struct Naming {
        std::string name;
        std::function<std::string(const std::string& note)> typedFor;
    };
    const std::vector<Naming> namings = {
        {"name", [](const std::string& note) { return std::filesystem::path(note).filename().string(); }},
        {"path", [](const std::string& note) { return note; }},
    };
    std::vector<std::pair<Case, Naming>> runs;
    for (const Case& c : cases)
        for (const Naming& naming : namings)
            runs.emplace_back(c, naming);
    // A person's pause before the next key, while this program goes on handling its events.
    const auto personPause = [] { (void)eventually([] { return false; }, std::chrono::milliseconds(600)); };
    const std::string typed = "Notes of the day";
    for (const auto& [c, naming] : runs) {
        SCOPED_TRACE(c.name + ", typing the " + naming.name);
        const std::string place = folder / (c.name + "-" + naming.name);
        ASSERT_TRUE(std::filesystem::create_directories(place));
        const std::string note = place + "/note1.txt";
        const auto saveAsField = [&](pid_t pid) {
            return eventually([&] {
                const AXInspector reader = inspector();
                const auto focused = reader.focusedElement();
                return reader.focusedApplicationPid() == pid && focused && focused->role == "AXTextField" &&
                       focused->windowTitle == "Save As";
            });
        };
        std::vector<Activity> steps;
        {
            const auto editor = c.start(place);
            ASSERT_TRUE(focusedIn(editor->pid(), "AXTextArea")) << "the editor's text never had the focus";
            steps = record([&] {
                EXPECT_TRUE(xdotool({"type", "--delay", "100", QString::fromStdString(typed)}));
                personPause();
                EXPECT_TRUE(xdotool({"key", "ctrl+s"}));
                EXPECT_TRUE(saveAsField(editor->pid())) << "the Save As dialog's name never had the focus";
                EXPECT_TRUE(
                    xdotool({"type", "--delay", "100", QString::fromStdString(naming.typedFor(note))}));
                personPause();
                EXPECT_TRUE(xdotool({"key", "Return"}));
                EXPECT_TRUE(eventually([&] { return savedText(note) == typed; })) << savedText(note);
            });
        }
        const auto texts = testsupport::stepTexts(steps);
        const auto typing = typeSteps(steps);
        ASSERT_EQ(typing.size(), 2u) << testing::PrintToString(texts);
        // The name is no secret: the dialog's step types it in the clear when replayed.
        EXPECT_TRUE(typing[1].enabled()) << testing::PrintToString(texts);
        EXPECT_EQ(typing[1].property("text")->stringValue(), naming.typedFor(note));

        std::filesystem::remove(note);
        const auto editor = c.start(place);
        ASSERT_TRUE(focusedIn(editor->pid(), "AXTextArea"));
        const auto result = replay(steps);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(eventually([&] { return savedText(note) == typed; }))
            << "nothing saved: " << testing::PrintToString(texts) << "\n"
            << result.output;
    }
}

// A person opens Mousepad's File menu and chooses Save As…, each click after the pointer came to rest.
// The click on the menu's item names that item, not the text area beneath the open menu; so the replay,
// into an editor whose window stands elsewhere, opens the Save As dialog.
TEST_F(RecordReplayX11Test, AMenuItemChosenInMousepadIsRecordedAsItselfAndReplaysIntoTheMovedWindow) {
    // A person's pause, while this program goes on handling its events.
    const auto personPause = [] { (void)eventually([] { return false; }, std::chrono::milliseconds(500)); };
    const auto menuFrame = [&](pid_t pid, const std::string& role, const std::string& title) {
        std::optional<Rect> frame;
        // A closed menu's items are listed all the same, far off the screen.
        EXPECT_TRUE(eventually([&] {
            frame = testsupport::controlFrame(services(), pid, "", role, title);
            return frame && frame->x >= 0 && frame->y >= 0;
        })) << title
            << " never showed";
        return frame;
    };
    const auto clickOn = [&](const Rect& frame) {
        EXPECT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(frame.midX())),
                                                    static_cast<int>(std::lround(frame.midY())))));
        personPause();
        EXPECT_TRUE(xdotool({"click", "1"}));
    };
    const auto saveAsOpen = [&](pid_t pid) {
        return eventually([&] {
            const AXInspector reader = inspector();
            const auto focused = reader.focusedElement();
            return reader.focusedApplicationPid() == pid && focused && focused->windowTitle == "Save As";
        });
    };
    std::vector<Activity> steps;
    {
        StartedProgram editor({"/usr/bin/mousepad", "--disable-server"}, folder.path());
        ASSERT_TRUE(focusedIn(editor.pid(), "AXTextArea")) << "Mousepad's text never had the focus";
        steps = record([&] {
            const auto file = menuFrame(editor.pid(), "AXMenu", "File");
            if (!file) return;
            clickOn(*file);
            const auto saveAs = menuFrame(editor.pid(), "AXMenuItem", "Save As...");
            if (!saveAs) return;
            clickOn(*saveAs);
            EXPECT_TRUE(saveAsOpen(editor.pid())) << "the Save As dialog never came";
        });
    }
    std::vector<ElementSnapshot> clicked;
    for (const Activity& step : steps) {
        if (step.type() != "click") continue;
        const auto element = ElementSnapshot::from(step);
        ASSERT_TRUE(element) << testing::PrintToString(testsupport::stepTexts(steps));
        clicked.push_back(*element);
    }
    ASSERT_EQ(clicked.size(), 2u) << testing::PrintToString(testsupport::stepTexts(steps));
    EXPECT_EQ(clicked[0].title, "File");
    EXPECT_EQ(clicked[1].role, "AXMenuItem");
    EXPECT_EQ(clicked[1].title, "Save As...");
    ASSERT_TRUE(clicked[0].frame);

    // A fresh editor whose window stands elsewhere: the recorded points would miss the menu.
    StartedProgram editor({"/usr/bin/mousepad", "--disable-server"}, folder.path());
    ASSERT_TRUE(focusedIn(editor.pid(), "AXTextArea"));
    const Rect recorded = *clicked[0].frame;
    const int x = static_cast<int>(recorded.x < 700 ? recorded.x + 400 : recorded.x - 400);
    ASSERT_TRUE(xdotool(
        {"search", "--onlyvisible", "--name", " - Mousepad$", "windowmove", QString::number(x), "400"}));
    ASSERT_TRUE(eventually([&] {
        const auto moved = testsupport::controlFrame(services(), editor.pid(), "", "AXMenu", "File");
        return moved && std::abs(moved->x - recorded.x) > 300;
    })) << "the window did not move";
    const auto result = replay(steps);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(saveAsOpen(editor.pid())) << "the replay opened no Save As dialog\n"
                                          << testing::PrintToString(testsupport::stepTexts(steps)) << "\n"
                                          << result.output;
}

// A row that the wheel brought under the pointer, then clicked, is recorded as itself. Replayed alone in a
// fresh window, where that row is out of view again, the click must select it (GTK 3 scrolls to the row
// given the focus, Qt and GTK 4 lists are turned with the wheel) or, where `selects` is false, fail as not
// found: a click on whatever lies where the row would be, reported as done, is the fault.
TEST_F(RecordReplayX11Test, ARowClickedAfterTheWheelIsSelectedOnReplayOrTheRunFails) {
    using namespace std::chrono_literals;
    struct Case {
        Toolkit toolkit;
        std::string listRole;
        bool selects;
    };
    for (const Case& test : {Case{Toolkit::qt, "AXList", true}, Case{Toolkit::gtk, "AXTable", true},
                             Case{Toolkit::gtk4, "AXList", true}}) {
        SCOPED_TRACE(testsupport::toolkitName(test.toolkit));
        std::string selected;
        std::vector<Activity> clicks;
        {
            FixtureApplication fixture(test.toolkit, {"--scroll-list"});
            ASSERT_TRUE(fixture.started());
            std::optional<Rect> list;
            ASSERT_TRUE(eventually([&] {
                list = testsupport::controlFrame(services(), fixture.pid(), fixture.title(), test.listRole,
                                                 "Items");
                return list.has_value();
            }));
            const std::vector<Activity> steps = record([&] {
                // On the second row or so, clear of the list's edge.
                EXPECT_TRUE(xdotool({"mousemove", QString::number(std::lround(list->midX())),
                                     QString::number(std::lround(list->y + 30))}));
                std::this_thread::sleep_for(300ms);
                EXPECT_TRUE(xdotool({"click", "--repeat", "6", "--delay", "200", "5"}));
                std::this_thread::sleep_for(500ms);
                // A list may select its first row when it shows: only what the click selected counts.
                const std::size_t printedBefore = fixture.lines().size();
                EXPECT_TRUE(xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
                EXPECT_TRUE(eventually([&] {
                    const auto lines = fixture.lines();
                    for (std::size_t index = printedBefore; index < lines.size(); ++index) {
                        if (lines[index].starts_with("list: ")) selected = lines[index].substr(6);
                    }
                    return !selected.empty();
                })) << "the click selected nothing";
            });
            std::copy_if(steps.begin(), steps.end(), std::back_inserter(clicks),
                         [](const Activity& step) { return step.type() == "click"; });
        }
        ASSERT_EQ(clicks.size(), 1u) << testing::PrintToString(testsupport::stepTexts(clicks));
        const auto row = ElementSnapshot::from(clicks[0]);
        ASSERT_TRUE(row && row->title == selected) << testing::PrintToString(testsupport::stepTexts(clicks));

        FixtureApplication fixture(test.toolkit, {"--scroll-list"});
        ASSERT_TRUE(fixture.started());
        ASSERT_TRUE(eventually([&] {
            return testsupport::controlFrame(services(), fixture.pid(), fixture.title(), test.listRole,
                                             "Items")
                .has_value();
        }));
        const auto result = replay(clicks);
        if (test.selects) {
            EXPECT_EQ(result.exitCode, 0) << result.output;
        }
        if (result.exitCode == 0) {
            EXPECT_TRUE(fixture.printed("list: " + selected))
                << "the run completed without selecting the row: " << testing::PrintToString(fixture.lines())
                << "\n"
                << result.output;
        } else {
            EXPECT_NE(result.output.find("Could not find "), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(selected), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(". Is the app open and showing it?"), std::string::npos)
                << result.output;
            const auto lines = fixture.lines();
            EXPECT_EQ(std::find(lines.begin(), lines.end(), "list: " + selected), lines.end());
        }
    }
}

// A person who knows where the button is moves there and clicks at once, with no rest before the press:
// the button opens a window of its own over the point, before the press's element is looked up. The click
// names the button, not the window that came over it; replayed alone into a fresh window that stands
// elsewhere, it opens that window again.
TEST_F(RecordReplayX11Test, AQuickClickOnAButtonThatOpensAWindowOverItNamesTheButton) {
    using namespace std::chrono_literals;
    const std::string button = "Unlock…";
    for (const Toolkit toolkit : {Toolkit::qt, Toolkit::gtk, Toolkit::gtk4}) {
        SCOPED_TRACE(testsupport::toolkitName(toolkit));
        const auto buttonFrame = [&](const FixtureApplication& fixture) {
            std::optional<Rect> frame;
            EXPECT_TRUE(eventually([&] {
                frame =
                    testsupport::controlFrame(services(), fixture.pid(), fixture.title(), "AXButton", button);
                return frame.has_value();
            })) << "the button never showed";
            return frame;
        };
        std::vector<Activity> clicks;
        Rect recorded;
        {
            FixtureApplication fixture(toolkit, {"--unlock"});
            ASSERT_TRUE(fixture.started());
            const auto frame = buttonFrame(fixture);
            ASSERT_TRUE(frame);
            recorded = *frame;
            // The pointer rests clear of the window first, so that no lookup made while it rested can name
            // the button.
            ASSERT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(frame->maxX())) + 200,
                                                        static_cast<int>(std::lround(frame->maxY())) + 200)));
            const std::vector<Activity> steps = record([&] {
                std::this_thread::sleep_for(300ms);
                EXPECT_TRUE(xdotool({"mousemove", QString::number(std::lround(frame->midX())),
                                     QString::number(std::lround(frame->midY())), "click", "1"}));
                EXPECT_TRUE(fixture.printed("dialog: shown")) << testing::PrintToString(fixture.lines());
            });
            std::copy_if(steps.begin(), steps.end(), std::back_inserter(clicks),
                         [](const Activity& step) { return step.type() == "click"; });
        }
        const auto texts = testsupport::stepTexts(clicks);
        ASSERT_EQ(clicks.size(), 1u) << testing::PrintToString(texts);
        const auto clicked = ElementSnapshot::from(clicks[0]);
        ASSERT_TRUE(clicked) << testing::PrintToString(texts);
        EXPECT_EQ(clicked->role, "AXButton") << testing::PrintToString(texts);
        EXPECT_EQ(clicked->title, button) << testing::PrintToString(texts);

        FixtureApplication fixture(toolkit, {"--unlock"});
        ASSERT_TRUE(fixture.started());
        ASSERT_TRUE(buttonFrame(fixture));
        // The window manager may have placed it anywhere (GTK 4's in the middle of the screen).
        const int x = recorded.x < 700 ? 900 : 100;
        const int y = recorded.y < 400 ? 600 : 100;
        ASSERT_TRUE(xdotool({"search", "--name", QString::fromStdString("^" + fixture.title() + "$"),
                             "windowmove", QString::number(x), QString::number(y)}));
        ASSERT_TRUE(eventually([&] {
            const auto moved =
                testsupport::controlFrame(services(), fixture.pid(), fixture.title(), "AXButton", button);
            return moved && std::abs(moved->x - recorded.x) > 300 && std::abs(moved->y - recorded.y) > 100;
        })) << "the window did not move";
        const auto result = replay(clicks);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(fixture.printed("dialog: shown")) << testing::PrintToString(fixture.lines()) << "\n"
                                                      << result.output;
    }
}

} // namespace
} // namespace vantrel
