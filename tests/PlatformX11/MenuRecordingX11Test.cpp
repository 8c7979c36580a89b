// tests/PlatformX11/MenuRecordingX11Test.cpp: a menu's item chosen at a person's pace is recorded as the
// item and replayed by it, judged by what the application did: GNOME Text Editor's main menu (a GTK 4
// popover, which GTK places in its parent window's coordinates) opens its Save As dialog from a window
// that moved.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Recorder.h"
#include "Platform/X11/X11Windows.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include "ControlFrame.h"
#include "RecordAndReplay.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::RecordingDesktop;
using testsupport::StartedProgram;
using testsupport::xdotool;
using namespace std::chrono_literals;

// A person's pace: the pointer rests this long before the click.
constexpr auto kPersonsPace = 500ms;

// The role and title of each recorded click, in order.
std::vector<std::pair<std::string, std::string>> clicked(const std::vector<Activity>& steps) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const Activity& step : steps) {
        if (step.type() != "click") continue;
        const auto element = ElementSnapshot::from(step);
        named.emplace_back(element && element->role ? *element->role : "",
                           element && element->title ? *element->title : "");
    }
    return named;
}

class MenuRecordingX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        desktop = std::make_unique<RecordingDesktop>();
    }

    Desktop services() { return desktop->real.desktop(); }

    /// The frame of the process's control, once it shows on the screen (a closed menu's items may be
    /// listed far off it).
    std::optional<Rect> shownFrame(pid_t pid, const std::string& role, const std::string& title) {
        std::optional<Rect> frame;
        const bool shown = eventually([&] {
            frame = testsupport::controlFrame(services(), pid, "", role, title);
            return frame && frame->x >= 0 && frame->y >= 0;
        });
        EXPECT_TRUE(shown) << role << " " << title << " never showed";
        return shown ? frame : std::nullopt;
    }

    /// Waits until a menu (a window the window manager does not manage) lies over the frame's centre, as
    /// a person waits to see it, asking the window system alone.
    bool menuShowsOver(const Rect& frame) {
        return eventually([&] {
            return windows && windows->popupAt(Point{frame.midX(), frame.midY()}).has_value();
        });
    }

    /// A person's click on the frame's centre: the pointer brought there, a moment, the button held a
    /// moment.
    static void clickOn(const Rect& frame) {
        EXPECT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(frame.midX())),
                                                    static_cast<int>(std::lround(frame.midY())))));
        std::this_thread::sleep_for(kPersonsPace);
        EXPECT_TRUE(xdotool({"mousedown", "1", "sleep", "0.1", "mouseup", "1"}));
    }

    /// Records what `act` does, ended by the stop key as a person ends it.
    std::vector<Activity> record(const std::function<void()>& act) {
        return testsupport::recordUntilStopKey(services(), act, testsupport::StopPace::afterInputTaken);
    }

    /// Replays the steps with the headless runner on this display.
    testsupport::ToolProcessResult replay(const std::vector<Activity>& steps) {
        return testsupport::replayOnDesktop(steps, folder.path());
    }

    /// Moves the process's window by 300 pixels, away from where the recording saw it.
    bool moveWindow(pid_t pid, const Rect& seen) {
        const QString window =
            testsupport::xdotoolOutput({"search", "--onlyvisible", "--pid", QString::number(pid)})
                .split('\n')
                .last();
        const int x = static_cast<int>(seen.x < 800 ? seen.x + 300 : seen.x - 300);
        return !window.isEmpty() && xdotool({"windowmove", "--sync", window, QString::number(x), "150"});
    }

    testsupport::TemporaryFolder folder{"vantrel-menus-"};
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<X11Windows> windows = X11Windows::connect();
};

// GNOME Text Editor's main menu is a popover, which GTK 4 places in its parent window's coordinates: the
// item chosen is recorded as itself, and the replay finds it, not the point, in a window that moved.
TEST_F(MenuRecordingX11Test, SaveAsFromGnomeTextEditorsPopoverIsItsItemAndOpensTheDialogFromTheMovedWindow) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/gnome-text-editor"))
        << "GNOME Text Editor is missing: scripts/install-deps.sh test installs it";
    const std::string note = folder / "note.txt";
    const auto editorWith = [&] {
        testsupport::writeBytes(note, "menus\n");
        return std::make_unique<StartedProgram>(
            std::vector<std::string>{"/usr/bin/gnome-text-editor", "--standalone", note}, folder.path(),
            testsupport::Settings::inMemory);
    };
    // Where the menu button and the item show, read in an editor of its own before the recording: the
    // searches of this test would otherwise ask the editor along with the recorder. A new editor's window
    // opens in the same place.
    struct Places {
        Rect menu;
        Rect item;
    };
    const auto places = [&]() -> std::optional<Places> {
        const auto editor = editorWith();
        const auto menu = shownFrame(editor->pid(), "AXButton", "Menu");
        if (!menu) return std::nullopt;
        clickOn(*menu);
        const auto item = shownFrame(editor->pid(), "AXMenuItem", "Save As…");
        if (!item) return std::nullopt;
        return Places{*menu, *item};
    };
    // The item's own result: the editor's Save As dialog. What is typed into it is not this test's: GTK 4
    // tells accessibility of no focus inside that dialog, so its keys cannot be told from a password's.
    const auto dialogShows = [] {
        return eventually([] {
            return !testsupport::xdotoolOutput({"search", "--onlyvisible", "--name", "^Save As$"}).isEmpty();
        });
    };
    std::vector<Activity> steps;
    std::optional<Places> recorded;
    {
        recorded = places();
        ASSERT_TRUE(recorded);
        const auto editor = editorWith();
        ASSERT_TRUE(shownFrame(editor->pid(), "AXButton", "Menu"));
        steps = record([&] {
            clickOn(recorded->menu);
            EXPECT_TRUE(menuShowsOver(recorded->item)) << "the menu never showed";
            clickOn(recorded->item);
            EXPECT_TRUE(dialogShows()) << "the Save As dialog never showed";
        });
    }
    const auto texts = testing::PrintToString(testsupport::stepTexts(steps));
    const auto named = clicked(steps);
    ASSERT_EQ(named.size(), 2u) << texts;
    EXPECT_EQ(named[0], (std::pair<std::string, std::string>{"AXButton", "Menu"})) << texts;
    EXPECT_EQ(named[1], (std::pair<std::string, std::string>{"AXMenuItem", "Save As…"})) << texts;

    // A fresh editor whose window stands elsewhere: the recorded points would miss the menu's item.
    const auto editor = editorWith();
    ASSERT_TRUE(shownFrame(editor->pid(), "AXButton", "Menu"));
    ASSERT_TRUE(moveWindow(editor->pid(), recorded->menu));
    const auto result = replay(steps);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(dialogShows()) << "the replay opened no Save As dialog\n" << texts << "\n" << result.output;
}

} // namespace
} // namespace vantrel
