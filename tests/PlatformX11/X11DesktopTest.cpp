// tests/PlatformX11/X11DesktopTest.cpp: the real X11 desktop (AT-SPI tree, EWMH workspace, XTEST input)
// driven by the platform driver against the Qt, GTK 3 and GTK 4 fixture applications.
#include "Platform/AXInspector.h"
#include "Platform/MacDriver.h"
#include "Platform/Screens.h"
#include "Platform/Workspace.h"
#include "Platform/X11/XTestInputSink.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Files.h"

#include "FixtureApplication.h"
#include "Pause.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::Pause;
using testsupport::Toolkit;

std::string toolkitName(const testing::TestParamInfo<Toolkit>& info) {
    return testsupport::toolkitName(info.param);
}

// The role of the fixture's list: GTK 3's is a tree view, which is a table.
std::string listRole(Toolkit toolkit) {
    return toolkit == Toolkit::gtk ? "AXTable" : "AXList";
}
// GTK 4's column view is a tree table.
std::string tableRole(Toolkit toolkit) {
    return toolkit == Toolkit::gtk4 ? "AXOutline" : "AXTable";
}

// A step of a recorded session on the fixture and the line the fixture prints when it took effect.
struct ReplayedStep {
    JSONValue step;
    std::string printed;
};

class X11DesktopTest : public testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        fixture = std::make_unique<FixtureApplication>(GetParam());
        ASSERT_TRUE(fixture->started());
        desktop = std::make_unique<testsupport::X11TestDesktop>();
        // The fixture is ready for the tests once its window shows in the accessibility tree.
        ASSERT_TRUE(eventually([&] { return element("AXButton", "Press Me").has_value(); }))
            << "the fixture's button never showed in the accessibility tree";
        // The window manager places and activates a new window after it is shown; clicks made before
        // that may land where the window no longer is.
        ASSERT_TRUE(eventually([&] { return application().isActive; })) << "the fixture never became active";
    }
    void TearDown() override {
        if (fixture) fixture->stop();
    }

    AXInspector inspector() { return AXInspector(desktop->desktop()); }
    RunningApplication application() {
        for (RunningApplication& running : desktop->desktop().workspace.runningApplications()) {
            if (running.pid == fixture->pid()) return running;
        }
        return {};
    }
    // The recorded form of a control of the fixture: its application, window, role and title.
    ElementSnapshot target(std::string role, std::optional<std::string> title) {
        const RunningApplication app = application();
        ElementSnapshot snapshot;
        snapshot.bundleId = app.bundleId;
        snapshot.appName = app.name;
        snapshot.windowTitle = fixture->title();
        snapshot.role = std::move(role);
        snapshot.title = std::move(title);
        return snapshot;
    }
    std::optional<FoundElement> element(std::string role, std::optional<std::string> title) {
        return inspector().find(target(std::move(role), std::move(title)));
    }
    // Clicks the Name field and waits until the accessibility tree has the focus there.
    void focusNameField(MacDriver& driver) {
        const auto field = element("AXTextField", "Name");
        ASSERT_TRUE(field);
        driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false,
                     stop.get_token());
        ASSERT_TRUE(eventually(
            [&] { return inspector().focusedElement() && inspector().focusedElement()->title == "Name"; }));
    }
    // The last line the fixture printed that begins with the prefix.
    std::string lastLine(std::string_view prefix) {
        const auto lines = fixture->lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (line->starts_with(prefix)) return *line;
        }
        return "";
    }

    // A recorded session: each step names its control as recording would (a click also by its point).
    std::vector<ReplayedStep> replayedSteps() {
        const auto on = [&](std::string role, std::string title, JSONObject properties, bool withPoint) {
            std::optional<Point> point;
            if (withPoint) {
                if (const auto found = element(role, title))
                    point = Point{found->frame.midX(), found->frame.midY()};
            }
            target(role, title).apply(properties, point);
            return properties;
        };
        const std::string list = listRole(GetParam());
        using testsupport::step;
        return {
            {step("1", "click", on("AXButton", "Press Me", {}, true)), "button: pressed"},
            {step("2", "set_value",
                  on("AXTextField", "Name", {{"value", JSONValue("from the workflow")}}, false)),
             "text: from the workflow"},
            // GTK 4.8's check button has no action: a recording of it is a click.
            {GetParam() == Toolkit::gtk4
                 ? step("3", "click", on("AXCheckBox", "Check Me", {}, true))
                 : step("3", "set_checked",
                        on("AXCheckBox", "Check Me", {{"checked", JSONValue(true)}}, false)),
             "checkbox: checked"},
            {step("4", "select_item", on(list, "Fruits", {{"value", JSONValue("Cherry")}}, false)),
             "list: Cherry"},
            {step("5", "type",
                  on("AXTextField", "Password",
                     {{"text", JSONValue("s3cret\u20AC")}, {"typingMode", JSONValue("type")}}, true)),
             "password: s3cret\u20AC"},
        };
    }
    static Workflow workflowOf(const std::vector<ReplayedStep>& steps) {
        std::vector<JSONValue> values;
        for (const ReplayedStep& step : steps)
            values.push_back(step.step);
        return testsupport::workflowOf(values);
    }

    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<testsupport::X11TestDesktop> desktop;
    std::stop_source stop;
};

TEST_P(X11DesktopTest, ListsTheApplicationAndItsWindow) {
    const RunningApplication app = application();
    EXPECT_EQ(app.pid, fixture->pid());
    EXPECT_TRUE(app.isRegular);
    EXPECT_TRUE(app.isFinishedLaunching);
    ASSERT_TRUE(app.executableName);
    const std::string toolkit = GetParam() == Toolkit::qt    ? "qt"
                                : GetParam() == Toolkit::gtk ? "gtk"
                                                             : "gtk4";
    EXPECT_EQ(*app.executableName, "vantrel-" + toolkit + "-fixture");
    const auto windows = inspector().windows(app);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(inspector().string(windows.front(), kAXTitle), fixture->title());
    EXPECT_EQ(inspector().string(windows.front(), kAXRole), "AXWindow");
    EXPECT_FALSE(inspector().children(windows.front()).empty()) << "the window is joined to its frame";
    const auto matches = inspector().windowsMatching("fixture", "contains");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches.front().application.pid, fixture->pid());
}

TEST_P(X11DesktopTest, FindsEachControlWithItsRoleAndTitle) {
    struct Control {
        std::string role;
        std::optional<std::string> title;
        std::optional<std::string> subrole;
    };
    const Toolkit toolkit = GetParam();
    const bool qt = toolkit == Toolkit::qt;
    const Control controls[] = {
        {"AXButton", "Press Me", std::nullopt},
        {"AXCheckBox", "Check Me", std::nullopt},
        {"AXTextField", "Name", std::nullopt},
        {"AXTextField", "Password", "AXSecureTextField"},
        // Qt names a combo box after its current item, GTK after its label.
        {"AXPopUpButton", qt ? "Red" : "Colour", std::nullopt},
        {listRole(toolkit), "Fruits", std::nullopt},
        {tableRole(toolkit), "Amounts", std::nullopt},
        // GTK 4's cells are unnamed; their text is a label inside.
        {toolkit == Toolkit::gtk4 ? "AXStaticText" : "AXCell", "Beta", std::nullopt},
        {toolkit == Toolkit::gtk ? "AXMenu" : "AXMenuItem", "File", std::nullopt},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.role + " " + control.title.value_or(""));
        const auto found = inspector().find(target(control.role, control.title));
        ASSERT_TRUE(found);
        EXPECT_GT(found->frame.width, 0);
        const ElementSnapshot live = inspector().snapshot(found->element);
        EXPECT_EQ(live.pid, fixture->pid());
        EXPECT_EQ(live.windowTitle, fixture->title());
        EXPECT_EQ(live.subrole, control.subrole);
        EXPECT_EQ(live.isSecure, control.subrole.has_value());
    }
}

TEST_P(X11DesktopTest, HitTestGivesTheDeepestElementAtThePoint) {
    const auto button = element("AXButton", "Press Me");
    ASSERT_TRUE(button);
    const Point centre{button->frame.midX(), button->frame.midY()};
    const auto hit = inspector().snapshot(centre);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->pid, fixture->pid());
    EXPECT_EQ(hit->role, "AXButton");
    EXPECT_EQ(hit->title, "Press Me");
    EXPECT_EQ(hit->windowTitle, fixture->title());
    EXPECT_EQ(hit->bundleId, application().bundleId);
    // Nothing under a point of the empty desktop: one that no window covers now, whatever else is open.
    std::optional<Point> empty;
    for (double y = 1070; y > 0 && !empty; y -= 30) {
        for (double x = 1910; x > 0 && !empty; x -= 30) {
            if (!desktop->desktop().workspace.processAt(Point{x, y})) empty = Point{x, y};
        }
    }
    ASSERT_TRUE(empty) << "windows cover the whole screen";
    EXPECT_FALSE(inspector().snapshot(*empty)) << empty->x << "," << empty->y;
}

// GTK 4 gives its extents relative to its window and answers no element at a point: the frames and the
// hit test must still follow the window wherever it is moved.
TEST_P(X11DesktopTest, FramesAndHitTestFollowTheWindowWhenItMoves) {
    MacDriver driver(desktop->desktop());
    const auto windowFrame = [&]() -> std::optional<Rect> {
        const auto windows = inspector().windows(application());
        if (windows.empty()) return std::nullopt;
        return inspector().frame(windows.front());
    };
    for (const Point origin : {Point{420, 260}, Point{60, 480}}) {
        SCOPED_TRACE(std::to_string(origin.x) + "," + std::to_string(origin.y));
        driver.windowAction("Fixture", "move", Rect{origin.x, origin.y, 0, 0}, stop.get_token());
        ASSERT_TRUE(eventually([&] { return windowFrame() && windowFrame()->x == origin.x; }));
        const auto window = windowFrame();
        ASSERT_TRUE(window);
        // The button lies inside the window, below its menu bar, and no wider than the window.
        std::optional<FoundElement> button;
        ASSERT_TRUE(eventually([&] {
            button = element("AXButton", "Press Me");
            return button && window->contains(Point{button->frame.x, button->frame.y});
        })) << (button ? std::to_string(button->frame.x) + "," + std::to_string(button->frame.y) : "none");
        EXPECT_LE(button->frame.maxX(), window->maxX() + 1);
        EXPECT_LE(button->frame.maxY(), window->maxY() + 1);
        const auto hit = inspector().snapshot(Point{button->frame.midX(), button->frame.midY()});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->role, "AXButton");
        EXPECT_EQ(hit->title, "Press Me");
        EXPECT_EQ(hit->frame, button->frame);
        // A click at the found centre reaches the button.
        driver.click(Point{button->frame.midX(), button->frame.midY()}, MouseButton::left, false,
                     stop.get_token());
        EXPECT_TRUE(eventually([&] {
            const auto lines = fixture->lines();
            return std::count(lines.begin(), lines.end(), "button: pressed") == (origin.x == 420 ? 1 : 2);
        }));
    }
}

TEST_P(X11DesktopTest, ElementOperationsTakeEffectInTheApplication) {
    MacDriver driver(desktop->desktop());
    driver.setValue(target("AXTextField", "Name"), "written", 5, stop.get_token());
    EXPECT_TRUE(fixture->printed("text: written"));
    // GTK 4.8 lists no action on a check button, so nothing can check it but the pointer.
    if (GetParam() != Toolkit::gtk4) {
        driver.setChecked(target("AXCheckBox", "Check Me"), true, 5, stop.get_token());
        EXPECT_TRUE(fixture->printed("checkbox: checked"));
        driver.setChecked(target("AXCheckBox", "Check Me"), false, 5, stop.get_token());
        EXPECT_TRUE(fixture->printed("checkbox: unchecked"));
    }
    EXPECT_TRUE(
        desktop->desktop().accessibility.performAction(element("AXButton", "Press Me")->element, kAXPress));
    EXPECT_TRUE(fixture->printed("button: pressed"));
    const bool qt = GetParam() == Toolkit::qt;
    driver.selectItem(target(listRole(GetParam()), "Fruits"), "Banana", 5, stop.get_token());
    EXPECT_TRUE(fixture->printed("list: Banana"));
    // GTK 4.8's column view selects through its inner list, which is not the parent of a cell, and its
    // combo box lists its items in a tree view that shows none of them to accessibility.
    const bool gtk4 = GetParam() == Toolkit::gtk4;
    if (!gtk4) {
        driver.selectItem(target(tableRole(GetParam()), "Amounts"), "Gamma", 5, stop.get_token());
        EXPECT_TRUE(fixture->printed("table: Gamma"));
    }
    // Qt's combo box items offer only a selection toggle, which highlights an item of the open list
    // without choosing it; GTK's are menu items that are pressed.
    if (!qt && !gtk4) {
        driver.selectItem(target("AXPopUpButton", "Colour"), "Green", 5, stop.get_token());
        EXPECT_TRUE(fixture->printed("combo: Green"));
    }
    const auto info = driver.elementInfo(target("AXTextField", "Name"), 5, stop.get_token());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value, "written");
    EXPECT_TRUE(info->enabled);
}

TEST_P(X11DesktopTest, FocusedElementFollowsTheFocus) {
    const auto field = element("AXTextField", "Name");
    ASSERT_TRUE(field);
    MacDriver driver(desktop->desktop());
    driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false, stop.get_token());
    std::optional<ElementSnapshot> focused;
    EXPECT_TRUE(eventually([&] {
        focused = inspector().focusedElement();
        return focused && focused->title == "Name";
    }));
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->role, "AXTextField");
    EXPECT_EQ(focused->pid, fixture->pid());
    EXPECT_EQ(inspector().focusedApplicationPid(), fixture->pid());
}

// A desktop made after the focus moved has heard no focus event and searches the active window: GTK 4
// marks none of its widgets showing, so the search cannot go by that state there.
TEST_P(X11DesktopTest, FocusedElementIsFoundWithoutAFocusEvent) {
    MacDriver driver(desktop->desktop());
    focusNameField(driver);
    testsupport::X11TestDesktop later;
    std::optional<ElementSnapshot> focused;
    EXPECT_TRUE(eventually([&] {
        focused = AXInspector(later.desktop()).focusedElement();
        return focused && focused->title == "Name";
    })) << testing::PrintToString(focused ? focused->title : std::nullopt);
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->role, "AXTextField");
    EXPECT_EQ(focused->pid, fixture->pid());
}

TEST_P(X11DesktopTest, TypesEveryCharacterIncludingOnesNotOnTheKeymap) {
    MacDriver driver(desktop->desktop());
    ASSERT_NO_FATAL_FAILURE(focusNameField(driver));
    // "é", "€", "ß" and "✓" are on no key of the session's US keymap.
    const std::string text = "Hi, Zoë! 7€ ß✓ ~";
    driver.type(text, 0.01, stop.get_token());
    EXPECT_TRUE(fixture->printed("text: " + text)) << lastLine("text:");
    driver.press(*KeyChord::parse("ctrl+a"), stop.get_token());
    driver.press(*KeyChord::parse("backspace"), stop.get_token());
    EXPECT_TRUE(fixture->printed("text: "));
}

// An application turns a key into a character when it reads it, with the keymap the server has then.
// Characters on no key of the keymap go through spare key codes, more of them here than there are
// spare codes, into an application that reads them only after a pause.
TEST_P(X11DesktopTest, KeysThroughSpareCodesReachAnApplicationThatReadsThemLate) {
    MacDriver driver(desktop->desktop());
    ASSERT_NO_FATAL_FAILURE(focusNameField(driver));
    const std::string text = "\u20AC\u0100\u0101\u0102\u0103\u0104\u0105\u0106\u0107\u0108\u0109\u010A";
    {
        const Pause pause(fixture->pid(), std::chrono::milliseconds(300));
        driver.type(text, 0.01, stop.get_token());
    }
    EXPECT_TRUE(fixture->printed("text: " + text)) << lastLine("text:");

    // A program that ends right after typing (the run tool) takes its bindings away as it goes.
    {
        auto sink = XTestInputSink::connect();
        ASSERT_TRUE(sink);
        const Pause pause(fixture->pid(), std::chrono::milliseconds(300));
        ASSERT_EQ(sink->post(TextEvent{"\u0150", true}), PostResult::posted);
        ASSERT_EQ(sink->post(TextEvent{"\u0150", false}), PostResult::posted);
    }
    EXPECT_TRUE(fixture->printed("text: " + text + "\u0150")) << lastLine("text:");
}

TEST_P(X11DesktopTest, ClipboardReachesTheApplicationAndBack) {
    const auto field = element("AXTextField", "Name");
    ASSERT_TRUE(field);
    MacDriver driver(desktop->desktop());
    driver.setClipboardText("from the clipboard");
    driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false, stop.get_token());
    // The paste asks this process for the clipboard, and the press waits until the fixture has taken
    // it in: the test keeps serving its events meanwhile.
    std::atomic<bool> pasted = false;
    std::thread paste([&] {
        driver.press(*KeyChord::parse("ctrl+v"), stop.get_token());
        pasted = true;
    });
    EXPECT_TRUE(eventually([&] { return pasted && lastLine("text:") == "text: from the clipboard"; }))
        << lastLine("text:");
    paste.join();
    driver.setValue(target("AXTextField", "Name"), "copied back", 5, stop.get_token());
    driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false, stop.get_token());
    driver.press(*KeyChord::parse("ctrl+a"), stop.get_token());
    driver.press(*KeyChord::parse("ctrl+c"), stop.get_token());
    EXPECT_TRUE(eventually([&] { return driver.clipboardText() == "copied back"; }));
}

// Another application takes the clipboard twice while this process handles no event of its own: the
// second claim is later than any time this process has seen, and setting the clipboard still takes it.
TEST_P(X11DesktopTest, TheClipboardIsTakenBackFromAnApplicationThatClaimedItLater) {
    const auto field = element("AXTextField", "Name");
    ASSERT_TRUE(field);
    MacDriver driver(desktop->desktop());
    driver.setClipboardText("first");
    driver.setValue(target("AXTextField", "Name"), "copied", 5, stop.get_token());
    for (int copy = 0; copy < 2; ++copy) {
        driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false,
                     stop.get_token());
        driver.press(*KeyChord::parse("ctrl+a"), stop.get_token());
        driver.press(*KeyChord::parse("ctrl+c"), stop.get_token());
    }
    ASSERT_TRUE(eventually([&] { return driver.clipboardText() == "copied"; }));
    driver.setClipboardText("second");
    // Asked of the application: this process answers its own reads from what it set, owner or not.
    driver.click(Point{field->frame.midX(), field->frame.midY()}, MouseButton::left, false, stop.get_token());
    driver.press(*KeyChord::parse("ctrl+a"), stop.get_token());
    std::atomic<bool> pasted = false;
    std::thread paste([&] {
        driver.press(*KeyChord::parse("ctrl+v"), stop.get_token());
        pasted = true;
    });
    EXPECT_TRUE(eventually([&] { return pasted && lastLine("text:") == "text: second"; }))
        << lastLine("text:");
    paste.join();
}

TEST_P(X11DesktopTest, WindowActionsGoThroughTheWindowManager) {
    MacDriver driver(desktop->desktop());
    AXInspector inspect = inspector();
    const auto frameOf = [&]() -> std::optional<Rect> {
        const auto windows = inspect.windows(application());
        if (windows.empty()) return std::nullopt;
        return inspect.frame(windows.front());
    };
    driver.windowAction("Fixture", "move", Rect{300, 200, 0, 0}, stop.get_token());
    EXPECT_TRUE(eventually([&] { return frameOf() && frameOf()->x == 300 && frameOf()->y == 200; }))
        << frameOf()->x << "," << frameOf()->y;
    driver.windowAction("Fixture", "resize", Rect{0, 0, 640, 480}, stop.get_token());
    EXPECT_TRUE(eventually([&] { return frameOf() && frameOf()->width == 640 && frameOf()->height == 480; }))
        << frameOf()->width << "x" << frameOf()->height;
    driver.windowAction("Fixture", "minimize", Rect{}, stop.get_token());
    EXPECT_TRUE(eventually([&] { return application().isHidden; }));
    EXPECT_TRUE(driver.activateWindow("Fixture", "contains", stop.get_token()));
    EXPECT_TRUE(eventually([&] { return !application().isHidden && application().isActive; }));
    driver.windowAction("Fixture", "maximize", Rect{}, stop.get_token());
    const auto screen = desktop->desktop().screens.mainScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(eventually([&] {
        const auto frame = frameOf();
        return frame && frame->width >= screen->visibleFrame.width - 20 &&
               frame->width <= screen->visibleFrame.width;
    })) << frameOf()->width;
    EXPECT_TRUE(driver.windowExists("Vantrel", "startsWith", stop.get_token()));
    EXPECT_FALSE(driver.windowExists("No such window", "contains", stop.get_token()));
}

TEST_P(X11DesktopTest, RecordedWorkflowReplaysThroughTheRunnerAndTheRealDriver) {
    const auto steps = replayedSteps();
    MacDriver driver(desktop->desktop());
    WorkflowRunner runner(
        driver, [](const RunEvent&) {}, standardStepHandlers());
    const RunOutcome outcome = runner.run(workflowOf(steps), RunSettings{});
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::completed) << outcome.message;
    for (const ReplayedStep& step : steps) {
        SCOPED_TRACE(step.printed);
        EXPECT_TRUE(fixture->printed(step.printed))
            << lastLine(step.printed.substr(0, step.printed.find(':')));
    }
}

TEST_P(X11DesktopTest, RunToolActsOnTheDesktopWithTheDesktopOption) {
    const auto steps = replayedSteps();
    testsupport::TemporaryFolder folder;
    const std::string file = folder.path() + "/replay.json";
    writeFileAtomically(file, workflowOf(steps).encoded());
    testsupport::ToolProcessOptions options;
    options.onDesktop = true;
    const auto result = testsupport::runToolProcess(file, options);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const ReplayedStep& step : steps) {
        SCOPED_TRACE(step.printed);
        EXPECT_TRUE(fixture->printed(step.printed))
            << lastLine(step.printed.substr(0, step.printed.find(':')));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, X11DesktopTest, testing::Values(Toolkit::qt, Toolkit::gtk, Toolkit::gtk4),
                         toolkitName);

} // namespace
} // namespace vantrel
