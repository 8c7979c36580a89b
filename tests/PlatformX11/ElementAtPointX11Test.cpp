// tests/PlatformX11/ElementAtPointX11Test.cpp: the element at a point is the deepest one there on every
// toolkit, also where the toolkit's own answer is a container (GTK 3's notebook, Qt's viewport of a text)
// or nothing (GTK 4), in the fixtures and in applications no one here wrote; on an open menu it is the
// menu's item, not what lies beneath; on a GTK 3 file chooser's row it is the file's name; and the
// search by extents that goes on below such an answer ends when its caller gives up, reading no more of
// a hung application.
#include "App/GuiLink.h"
#include "Platform/AXInspector.h"
#include "Platform/Qt/TargetPicker.h"
#include "Platform/Workspace.h"
#include "Platform/X11/ATSPIAccessibility.h"
#include "Platform/X11/ATSPIInternal.h"
#include "Platform/X11/ATSPIWorker.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/Cancellation.h"

#include "FixtureApplication.h"
#include "StartedProgram.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::isStopped;
using testsupport::StartedProgram;
using testsupport::Toolkit;
using namespace std::chrono_literals;

// The lines printed from the first one equal to `from` (excluded) up to the next one equal to `to`.
std::vector<std::string> linesBetween(const std::vector<std::string>& lines, std::string_view from,
                                      std::string_view to) {
    std::vector<std::string> between;
    auto at = std::find(lines.begin(), lines.end(), from);
    if (at == lines.end()) return between;
    for (++at; at != lines.end() && *at != to; ++at)
        between.push_back(*at);
    return between;
}

std::size_t countPrefixed(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
}

class ElementAtPointX11Test : public testing::Test {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    }
    AXInspector inspector() { return AXInspector(desktop.desktop()); }
    // A control of the process's window, as a recorded step names it.
    std::optional<FoundElement> control(pid_t pid, const std::string& window, const std::string& role,
                                        const std::string& title) {
        ElementSnapshot snapshot;
        for (const RunningApplication& running : desktop.desktop().workspace.runningApplications()) {
            if (running.pid != pid) continue;
            snapshot.bundleId = running.bundleId;
            snapshot.appName = running.name;
        }
        if (!snapshot.bundleId && !snapshot.appName) return std::nullopt;
        snapshot.windowTitle = window;
        snapshot.role = role;
        snapshot.title = title;
        return inspector().find(snapshot);
    }
    // The process's focused element once it has one of the role.
    std::optional<ElementSnapshot> focusedOf(pid_t pid, const std::string& role) {
        std::optional<ElementSnapshot> focused;
        const bool found = eventually([&] {
            focused = inspector().focusedElement();
            return focused && focused->pid == pid && focused->role == role && focused->frame;
        });
        return found ? focused : std::nullopt;
    }

    testsupport::X11TestDesktop desktop;
    // What the case under way started, ended with it.
    std::shared_ptr<FixtureApplication> keep;
    std::shared_ptr<StartedProgram> keepProgram;
};

// Each toolkit's own answer for these points is a container: GTK 3 stops at a notebook whose page's
// extents are those of its hidden tab, Qt at the viewport in front of a text. The element at the point is
// the control or text there all the same.
TEST_F(ElementAtPointX11Test, TheElementAtAPointIsTheDeepestOnEveryToolkit) {
    struct Case {
        std::string name;
        std::function<std::optional<ElementSnapshot>(ElementAtPointX11Test&)> target;
    };
    const auto inFixture = [](Toolkit toolkit, std::vector<std::string> options, std::string role,
                              std::string title) {
        return [=](ElementAtPointX11Test& test) -> std::optional<ElementSnapshot> {
            auto fixture = std::make_shared<FixtureApplication>(toolkit, options);
            if (!fixture->started()) return std::nullopt;
            std::optional<FoundElement> found;
            if (!eventually([&] {
                    return (found = test.control(fixture->pid(), fixture->title(), role, title)).has_value();
                }))
                return std::nullopt;
            test.keep = fixture;
            ElementSnapshot expected;
            expected.role = role;
            expected.title = title;
            expected.frame = found->frame;
            return expected;
        };
    };
    // An application no one here wrote, with the focus in its text: that text's frame.
    const auto inProgram = [](std::vector<std::string> argv, std::string role) {
        return [=](ElementAtPointX11Test& test) -> std::optional<ElementSnapshot> {
            auto program = std::make_shared<StartedProgram>(argv);
            if (program->pid() <= 0) return std::nullopt;
            test.keepProgram = program;
            auto focused = test.focusedOf(program->pid(), role);
            if (!focused) return std::nullopt;
            ElementSnapshot expected;
            expected.role = role;
            expected.title = focused->title;
            expected.frame = focused->frame;
            return expected;
        };
    };
    const std::vector<Case> cases = {
        {"GTK 3 button in a notebook", inFixture(Toolkit::gtk, {"--notebook"}, "AXButton", "Inside")},
        {"GTK 3 text in a notebook", inFixture(Toolkit::gtk, {"--notebook"}, "AXTextArea", "Notes")},
        {"Qt text behind its viewport", inFixture(Toolkit::qt, {"--editor"}, "AXTextArea", "Notes")},
        // GTK 4 answers no point: the button is found by extents, not its own label inside it.
        {"GTK 4 button over its label", inFixture(Toolkit::gtk4, {}, "AXButton", "Press Me")},
        {"GTK 4 check box over its label", inFixture(Toolkit::gtk4, {}, "AXCheckBox", "Check Me")},
        {"Mousepad's text", inProgram({"/usr/bin/mousepad", "--disable-server"}, "AXTextArea")},
        {"SpeedCrunch's input", inProgram({"/usr/bin/speedcrunch"}, "AXTextArea")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto expected = test.target(*this);
        ASSERT_TRUE(expected && expected->frame) << "the target never showed";
        const Point centre{std::round(expected->frame->midX()), std::round(expected->frame->midY())};
        const auto hit = inspector().snapshot(centre);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->role, expected->role);
        EXPECT_EQ(hit->title, expected->title);
        EXPECT_EQ(hit->frame, expected->frame);
        keep.reset();
        keepProgram.reset();
    }
}

// A menu open over the window is a window of its own that the window manager does not manage; its item
// under the pointer is the element there, on every toolkit, not the window's control beneath. Each
// toolkit places the menu's items a little differently, so the points below the menu's title are tried
// until one is on its first item.
TEST_F(ElementAtPointX11Test, TheElementAtAPointOnAnOpenMenuIsTheMenusItem) {
    struct Case {
        Toolkit toolkit;
        std::string fileRole;
    };
    for (const Case& test :
         {Case{Toolkit::qt, "AXMenuItem"}, Case{Toolkit::gtk, "AXMenu"}, Case{Toolkit::gtk4, "AXMenuItem"}}) {
        SCOPED_TRACE(testsupport::toolkitName(test.toolkit));
        FixtureApplication fixture(test.toolkit);
        ASSERT_TRUE(fixture.started());
        std::optional<FoundElement> file;
        ASSERT_TRUE(eventually([&] {
            return (file = control(fixture.pid(), fixture.title(), test.fileRole, "File")).has_value();
        }));
        const auto below = [&](double right, double down) {
            return Point{std::round(file->frame.midX() + right), std::round(file->frame.maxY() + down)};
        };
        // Closed, no point below the menu's title is on its item.
        for (double down = 4; down <= 60; down += 8) {
            const auto closed = inspector().snapshot(below(0, down));
            EXPECT_FALSE(closed && closed->title == "Say Hello") << down;
        }
        ASSERT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(file->frame.midX())),
                                                    static_cast<int>(std::lround(file->frame.midY())))));
        ASSERT_TRUE(testsupport::xdotool({"click", "1"}));
        std::optional<ElementSnapshot> item;
        const bool found = eventually([&] {
            for (double right = 0; right <= 40; right += 20) {
                for (double down = 2; down <= 60; down += 4) {
                    item = inspector().snapshot(below(right, down));
                    if (item && item->title == "Say Hello") return true;
                }
            }
            return false;
        });
        ASSERT_TRUE(found) << "no point of the open menu names its item";
        EXPECT_EQ(item->role, "AXMenuItem");
        EXPECT_EQ(item->pid, fixture.pid());
        // Its frame is where it shows, as a replay clicks it: the element at the frame's centre is the
        // item again.
        ASSERT_TRUE(item->frame);
        const auto atCentre =
            inspector().snapshot(Point{std::round(item->frame->midX()), std::round(item->frame->midY())});
        EXPECT_TRUE(atCentre && atCentre->title == "Say Hello") << "the item's frame is elsewhere";
        ASSERT_TRUE(testsupport::xdotool({"key", "Escape"}));
    }
}

// GTK 3's file chooser shows a file's icon and name as one cell holding a cell for each, and its list
// takes the pixel above a row's cells as the row's. A point anywhere on the row across the name is on
// the name's cell, which a replay can find and bring into view again, not on the unnamed outer one.
TEST_F(ElementAtPointX11Test, APointOnAFileChoosersRowIsOnTheNameOfTheFile) {
    testsupport::TemporaryFolder files("vantrel-files-");
    for (const char* name : {"file-01.txt", "file-02.txt", "file-03.txt"})
        std::ofstream(files / name) << name << "\n";
    const std::string title = "Vantrel Files";
    StartedProgram chooser(
        {"/usr/bin/zenity", "--file-selection", "--title", title, "--filename=" + files / ""});
    ASSERT_GT(chooser.pid(), 0);
    std::optional<FoundElement> name;
    ASSERT_TRUE(eventually([&] {
        return (name = control(chooser.pid(), title, "AXCell", "file-02.txt")).has_value();
    })) << "the chooser never listed the file";
    const double x = std::round(name->frame.midX());
    for (const double y : {name->frame.y - 1, std::round(name->frame.midY())}) {
        SCOPED_TRACE(y - name->frame.y);
        const auto hit = inspector().snapshot(Point{x, y});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->role, "AXCell");
        EXPECT_EQ(hit->title, "file-02.txt");
    }
}

// The target picker points at the same deepest element: the text, not the notebook or the viewport.
TEST_F(ElementAtPointX11Test, ThePickerPicksTheTextNotItsContainer) {
    for (const auto& [toolkit, option] :
         {std::pair{Toolkit::gtk, "--notebook"}, std::pair{Toolkit::qt, "--editor"}}) {
        SCOPED_TRACE(option);
        FixtureApplication fixture(toolkit, {option});
        ASSERT_TRUE(fixture.started());
        std::optional<FoundElement> notes;
        ASSERT_TRUE(eventually([&] {
            return (notes = control(fixture.pid(), fixture.title(), "AXTextArea", "Notes")).has_value();
        }));
        GuiLink mainQueue;
        TargetPicker picker(inspector(), mainQueue);
        std::vector<std::optional<ElementSnapshot>> results;
        picker.pick([&](std::optional<ElementSnapshot> result) { results.push_back(std::move(result)); });
        ASSERT_TRUE(picker.isPicking());
        ASSERT_TRUE(testsupport::movePointer(QPoint(static_cast<int>(std::lround(notes->frame.midX())),
                                                    static_cast<int>(std::lround(notes->frame.midY())))));
        ASSERT_TRUE(eventually([&] { return picker.current() && picker.current()->frame == notes->frame; }));
        ASSERT_TRUE(testsupport::xdotool({"key", "space"}));
        ASSERT_TRUE(eventually([&] { return !results.empty(); }));
        ASSERT_TRUE(results.front());
        EXPECT_EQ(results.front()->role, "AXTextArea");
        EXPECT_EQ(results.front()->title, "Notes");
    }
}

// The crowd panel gives no answer for a point and states three thousand items, none under the point, so
// the search by extents reads the extents of each; the fixture stops itself while telling those of one.
TEST_F(ElementAtPointX11Test, AStopEndsTheSearchByExtentsAndTheNextRequestIsAnswered) {
    constexpr int kItems = 3000;
    constexpr int kStall = kItems - 10;
    FixtureApplication fixture(
        Toolkit::crowd, {"--panel", std::to_string(kItems), "--stall-extents-at", std::to_string(kStall)});
    ASSERT_TRUE(fixture.started());
    std::optional<FoundElement> panel;
    ASSERT_TRUE(eventually(
        [&] { return (panel = control(fixture.pid(), fixture.title(), "AXGroup", "Crowd")).has_value(); }));
    AccessibilityTree& tree = desktop.desktop().accessibility;
    const Point centre{std::round(panel->frame.midX()), std::round(panel->frame.midY())};

    std::stop_source stop;
    auto hit = std::async(std::launch::async, [&] {
        const StopBinding bound(stop.get_token());
        return tree.elementAt(centre);
    });
    const std::string stalled = "extents: " + std::to_string(kStall);
    ASSERT_TRUE(fixture.printed(stalled));
    ASSERT_TRUE(eventually([&] { return isStopped(fixture.pid()); }));
    const auto stopped = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(hit.wait_for(2s), std::future_status::ready);
    RecordProperty("stopMilliseconds", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - stopped)
                                                          .count()));
    EXPECT_EQ(hit.get(), std::nullopt);

    // The next request waits only for the one in flight (AT-SPI's 1 s time-out), not for a second per
    // item left: it is answered while the application still stalls.
    EXPECT_EQ(ATSPIWorker::shared()->call([] { return true; }, 3s), std::optional<bool>(true));
    EXPECT_TRUE(isStopped(fixture.pid()));

    // Once the application runs again it answers what was asked of it meanwhile, then the press asked
    // after: nothing was asked after the stop.
    ASSERT_EQ(::kill(fixture.pid(), SIGCONT), 0);
    ASSERT_TRUE(tree.performAction(panel->element, kAXPress));
    ASSERT_TRUE(fixture.printed("action: 0"));
    const auto after = linesBetween(fixture.lines(), stalled, "action: 0");
    EXPECT_EQ(countPrefixed(after, "extents: "), 0u) << testing::PrintToString(after);
}

// The search reads the children of each element only as far as its budget of elements goes.
TEST_F(ElementAtPointX11Test, TheSearchFetchesNoMoreChildrenThanItsBudgetLeaves) {
    FixtureApplication fixture(Toolkit::crowd, {"--panel", "3000"});
    ASSERT_TRUE(fixture.started());
    std::optional<FoundElement> panel;
    ASSERT_TRUE(eventually(
        [&] { return (panel = control(fixture.pid(), fixture.title(), "AXGroup", "Crowd")).has_value(); }));
    AccessibilityTree& tree = desktop.desktop().accessibility;
    ASSERT_TRUE(tree.performAction(panel->element, kAXPress));
    ASSERT_TRUE(fixture.printed("action: 0"));
    constexpr int kBudget = 50;
    const Point centre{std::round(panel->frame.midX()), std::round(panel->frame.midY())};
    const auto searched = ATSPIWorker::shared()->call(
        [keep = panel->element, centre] {
            AtspiAccessible* object = static_cast<const ATSPIElement&>(keep.data()).object;
            const AXElement found = atspi::adopt(
                ATSPIWorker::shared(), atspi::searchAt(object, centre, Point{}, SearchLimits{kBudget, 60}));
            return static_cast<const ATSPIElement&>(found.data()).object == object;
        },
        10s);
    EXPECT_EQ(searched, std::optional<bool>(true)) << "no item is under the point";
    ASSERT_TRUE(tree.performAction(panel->element, kAXPress));
    ASSERT_TRUE(eventually([&] { return countPrefixed(fixture.lines(), "action: ") == 2; }));
    const auto during = linesBetween(fixture.lines(), "action: 0", "action: 0");
    EXPECT_EQ(countPrefixed(during, "item: "), std::size_t(kBudget));
    EXPECT_EQ(countPrefixed(during, "extents: "), std::size_t(kBudget));
}

} // namespace
} // namespace vantrel
