// tests/PlatformX11/ClickRecordingX11Test.cpp: a recorded click names the element that was under the
// pointer when the button went down, at a person's pace (the pointer brought there, a pause, a click):
// a button that closes its window on the press or on the release (zenity's OK and Cancel, Mousepad's
// Save As "Save", a fixture's), the control or text itself where the toolkit answers a container, and the
// row that the wheel brought under a still pointer.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/Workspace.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "Pause.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;
using testsupport::Toolkit;
using testsupport::xdotool;
using namespace std::chrono_literals;

// What a recorded click step names.
struct Clicked {
    std::optional<std::string> role;
    std::optional<std::string> title;
};

class ClickRecordingX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }
    AXInspector inspector() { return AXInspector(services()); }

    // A control of the process's window, found as a recorded step names it; waits until it shows.
    std::optional<Rect> frameOf(pid_t pid, const std::string& window, const std::string& role,
                                const std::string& title) {
        std::optional<Rect> frame;
        const bool found = eventually([&] {
            frame = testsupport::controlFrame(services(), pid, window, role, title);
            return frame.has_value();
        });
        return found ? frame : std::nullopt;
    }
    // The frame of the process's focused element once it has one of the role.
    std::optional<Rect> focusedFrame(pid_t pid, const std::string& role) {
        std::optional<Rect> frame;
        const bool found = eventually([&] {
            const auto focused = inspector().focusedElement();
            if (!focused || focused->pid != pid || focused->role != role || !focused->frame) return false;
            frame = focused->frame;
            return true;
        });
        return found ? frame : std::nullopt;
    }

    // Records `before`, which gives the frame to click, then a click on its centre as a person makes it:
    // the pointer brought there, a pause, the click; then `after` (waiting for what the click did). Gives
    // what the click step names. With `busy`, that process is stopped for a while from just before the
    // click, as a busy application takes a click late. `resting` is done after the pause, with the
    // pointer still, and is followed by another pause.
    std::optional<Clicked> recordClick(const std::function<std::optional<Rect>()>& before,
                                       const std::function<void()>& after, pid_t busy = -1,
                                       const std::function<void()>& resting = {}) {
        GuiLink mainQueue;
        Recorder recorder(services(), mainQueue);
        EXPECT_TRUE(recorder.start());
        const std::optional<Rect> frame = before();
        if (!frame) {
            (void)recorder.stop();
            return std::nullopt;
        }
        const QPoint at(static_cast<int>(std::lround(frame->midX())),
                        static_cast<int>(std::lround(frame->midY())));
        EXPECT_TRUE(testsupport::movePointer(at));
        std::this_thread::sleep_for(500ms);
        if (resting) {
            resting();
            std::this_thread::sleep_for(500ms);
        }
        {
            std::optional<testsupport::Pause> pause;
            if (busy > 0) pause.emplace(busy, 1500ms);
            // A person's click holds the button for a moment. GTK 4 may drop a press and release made
            // at once when it takes them in late: a busy list then selects nothing.
            EXPECT_TRUE(xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
        }
        after();
        const std::vector<Activity> steps = recorder.stop();
        const auto texts = testsupport::stepTexts(steps);
        std::optional<Clicked> clicked;
        for (const Activity& step : steps) {
            if (step.type() != "click") continue;
            EXPECT_FALSE(clicked) << "more than one click: " << testing::PrintToString(texts);
            const auto element = ElementSnapshot::from(step);
            clicked = element ? Clicked{element->role, element->title} : Clicked{};
        }
        EXPECT_TRUE(clicked) << "no click: " << testing::PrintToString(texts);
        return clicked;
    }

    std::unique_ptr<RecordingDesktop> desktop;
};

// zenity's buttons close the dialog on the release, and the dialog is gone before the click's turn
// among the lookups of the keys typed before it.
TEST_F(ClickRecordingX11Test, ZenitysOkAndCancelAreRecordedAsTheirButtons) {
    for (const std::string button : {"OK", "Cancel"}) {
        SCOPED_TRACE(button);
        QProcess zenity;
        zenity.start("zenity", {"--entry", "--title", "Who", "--text", "Name"});
        ASSERT_TRUE(zenity.waitForStarted());
        const auto frame = frameOf(static_cast<pid_t>(zenity.processId()), "Who", "AXButton", button);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(focusedFrame(static_cast<pid_t>(zenity.processId()), "AXTextField"));
        const auto clicked = recordClick(
            [&] {
                EXPECT_TRUE(xdotool({"type", "--delay", "100", "Grace Hopper"}));
                return frame;
            },
            [&] { EXPECT_TRUE(zenity.waitForFinished(10000)); });
        ASSERT_TRUE(clicked);
        EXPECT_EQ(clicked->role, "AXButton");
        EXPECT_EQ(clicked->title, button);
        EXPECT_EQ(zenity.exitCode(), button == "OK" ? 0 : 1);
    }
}

// Mousepad is busy when the click comes (stopped for a while): by the time it answers, it has taken the
// click and the dialog is gone.
TEST_F(ClickRecordingX11Test, MousepadsSaveAsSaveIsRecordedAsItsButton) {
    testsupport::TemporaryFolder folder{"vantrel-click-"};
    const std::string file = folder / "note1.txt";
    StartedProgram editor({"/usr/bin/mousepad", "--disable-server"});
    ASSERT_TRUE(focusedFrame(editor.pid(), "AXTextArea")) << "Mousepad's text never had the focus";
    const auto clicked = recordClick(
        [&]() -> std::optional<Rect> {
            EXPECT_TRUE(xdotool({"type", "--delay", "100", "Saved by a click"}));
            EXPECT_TRUE(xdotool({"key", "ctrl+shift+s"}));
            if (!focusedFrame(editor.pid(), "AXTextField")) {
                ADD_FAILURE() << "the Save As dialog never came";
                return std::nullopt;
            }
            // Found before the path is typed: the folders it passes through may be crowded, and a
            // search of the dialog then reads every file listed.
            const auto save = frameOf(editor.pid(), "Save As", "AXButton", "Save");
            EXPECT_TRUE(xdotool({"key", "ctrl+a"}));
            EXPECT_TRUE(xdotool({"type", "--delay", "100", QString::fromStdString(file)}));
            return save;
        },
        [&] {
            EXPECT_TRUE(eventually([&] {
                return testsupport::readBytes(file).starts_with("Saved by a click");
            })) << "the file was not saved";
        },
        editor.pid());
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->role, "AXButton");
    EXPECT_EQ(clicked->title, "Save");
}

TEST_F(ClickRecordingX11Test, AButtonThatClosesItsWindowOnThePressOrTheReleaseIsRecordedAsTheButton) {
    for (const std::string when : {"press", "release"}) {
        SCOPED_TRACE(when);
        FixtureApplication fixture(Toolkit::qt, {"--close-on", when});
        ASSERT_TRUE(fixture.started());
        const auto frame = frameOf(fixture.pid(), fixture.title(), "AXButton", "Close Me");
        ASSERT_TRUE(frame);
        const auto clicked =
            recordClick([&] { return frame; }, [&] { EXPECT_TRUE(fixture.printed("closed")); });
        ASSERT_TRUE(clicked);
        EXPECT_EQ(clicked->role, "AXButton");
        EXPECT_EQ(clicked->title, "Close Me");
    }
}

// Where the toolkit's own answer for the point is a container (GTK 3's notebook, Qt's viewport of a
// text), the click names the control or text there.
TEST_F(ClickRecordingX11Test, AClickNamesTheControlOrTextNotItsContainer) {
    struct Case {
        std::string name;
        Toolkit toolkit;
        std::string option;
        std::string role;
        std::string title;
    };
    const std::vector<Case> fixtures = {
        {"GTK 3 button in a notebook", Toolkit::gtk, "--notebook", "AXButton", "Inside"},
        {"GTK 3 text in a notebook", Toolkit::gtk, "--notebook", "AXTextArea", "Notes"},
        {"Qt text behind its viewport", Toolkit::qt, "--editor", "AXTextArea", "Notes"},
    };
    for (const Case& test : fixtures) {
        SCOPED_TRACE(test.name);
        FixtureApplication fixture(test.toolkit, {test.option});
        ASSERT_TRUE(fixture.started());
        const auto frame = frameOf(fixture.pid(), fixture.title(), test.role, test.title);
        ASSERT_TRUE(frame);
        const auto clicked = recordClick([&] { return frame; }, [] { std::this_thread::sleep_for(300ms); });
        ASSERT_TRUE(clicked);
        EXPECT_EQ(clicked->role, test.role);
        EXPECT_EQ(clicked->title, test.title);
    }
    // Applications no one here wrote, the focus in their text to begin with.
    const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
        {"Mousepad's text", {"/usr/bin/mousepad", "--disable-server"}},
        {"SpeedCrunch's input", {"/usr/bin/speedcrunch"}},
    };
    for (const auto& [name, argv] : programs) {
        SCOPED_TRACE(name);
        StartedProgram program(argv);
        const auto frame = focusedFrame(program.pid(), "AXTextArea");
        ASSERT_TRUE(frame) << "its text never had the focus";
        const auto clicked = recordClick([&] { return frame; }, [] { std::this_thread::sleep_for(300ms); });
        ASSERT_TRUE(clicked);
        EXPECT_EQ(clicked->role, "AXTextArea");
    }
}

// A person turns the wheel over a list and clicks without moving the mouse: the click names the row the
// list scrolled under the pointer (the one the list selects), not the one that was there when the
// pointer came to rest.
TEST_F(ClickRecordingX11Test, AClickAfterTheWheelNamesTheRowScrolledUnderThePointer) {
    struct Case {
        Toolkit toolkit;
        std::string listRole;
    };
    for (const Case& test :
         {Case{Toolkit::qt, "AXList"}, Case{Toolkit::gtk, "AXTable"}, Case{Toolkit::gtk4, "AXList"}}) {
        SCOPED_TRACE(testsupport::toolkitName(test.toolkit));
        FixtureApplication fixture(test.toolkit, {"--scroll-list"});
        ASSERT_TRUE(fixture.started());
        const auto list = frameOf(fixture.pid(), fixture.title(), test.listRole, "Items");
        ASSERT_TRUE(list);
        // On the second row or so, clear of the list's edge.
        const Rect point{std::round(list->midX()) - 1, std::round(list->y + 30) - 1, 2, 2};
        const auto before = inspector().snapshot(Point{point.midX(), point.midY()});
        ASSERT_TRUE(before && before->title) << "no row under the point";
        std::string selected;
        // A list may select its first row when it shows: only what the click selected counts.
        std::size_t printedBefore = 0;
        const auto clicked = recordClick(
            [&] {
                printedBefore = fixture.lines().size();
                return std::optional<Rect>(point);
            },
            [&] {
                EXPECT_TRUE(eventually([&] {
                    const auto lines = fixture.lines();
                    for (std::size_t index = printedBefore; index < lines.size(); ++index) {
                        if (lines[index].starts_with("list: ")) selected = lines[index].substr(6);
                    }
                    return !selected.empty();
                })) << "the click selected nothing";
            },
            -1,
            [] {
                EXPECT_TRUE(xdotool({"click", "--repeat", "6", "--delay", "120", "5"}));
            });
        ASSERT_TRUE(clicked);
        EXPECT_NE(selected, *before->title) << "the wheel did not scroll the list";
        EXPECT_EQ(clicked->title, selected) << testing::PrintToString(fixture.lines());
    }
}

// The application scrolls its list by itself under the still pointer, with no input at all; a person
// clicks after it: the click names the row now under the pointer.
TEST_F(ClickRecordingX11Test, AClickAfterTheApplicationScrolledUnderTheStillPointerNamesTheNewRow) {
    struct Case {
        Toolkit toolkit;
        std::string listRole;
    };
    for (const Case& test : {Case{Toolkit::qt, "AXList"}, Case{Toolkit::gtk, "AXTable"}}) {
        SCOPED_TRACE(testsupport::toolkitName(test.toolkit));
        FixtureApplication fixture(test.toolkit, {"--scroll-list", "--scroll-later"});
        ASSERT_TRUE(fixture.started());
        const auto list = frameOf(fixture.pid(), fixture.title(), test.listRole, "Items");
        ASSERT_TRUE(list);
        const Rect point{std::round(list->midX()) - 1, std::round(list->y + 30) - 1, 2, 2};
        const auto before = inspector().snapshot(Point{point.midX(), point.midY()});
        ASSERT_TRUE(before && before->title) << "no row under the point";
        std::string selected;
        const auto clicked = recordClick([&] { return std::optional<Rect>(point); },
                                         [&] {
                                             EXPECT_TRUE(eventually([&] {
                                                 for (const std::string& line : fixture.lines()) {
                                                     if (line.starts_with("list: "))
                                                         selected = line.substr(6);
                                                 }
                                                 return !selected.empty();
                                             })) << "the click selected nothing";
                                         },
                                         -1, [&] { EXPECT_TRUE(fixture.printed("scrolled")); });
        ASSERT_TRUE(clicked);
        EXPECT_NE(selected, *before->title) << "the list did not scroll";
        EXPECT_EQ(clicked->title, selected);
    }
}

} // namespace
} // namespace vantrel
