// tests/Platform/MacDriverLookupTest.cpp: polling for a recorded element until a deadline, the required
// lookup, and a click that must reach the element it found.
#include "Platform/MacDriver.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel::platformtest {
namespace {

constexpr double kNoCoordinate = std::numeric_limits<double>::quiet_NaN();

class MacDriverLookupTest : public DesktopTest {
protected:
    /// Every search examines the document window first, reading its role once.
    [[nodiscard]] std::size_t searches() const { return document.reads(kAXRole); }
    [[nodiscard]] std::size_t pauses() const { return fake.logLines(FakeLogEntry::Kind::wait).size(); }
};

struct PollCase {
    double timeout;
    std::size_t searches;
    std::size_t pauses;
};

// A miss always includes one pause: the deadline is tested only after a pause.
TEST_F(MacDriverLookupTest, ResolvePollsUntilTheDeadline) {
    const std::vector<PollCase> cases = {
        {0, 1, 1}, {-1, 1, 1}, {kNoCoordinate, 1, 1}, {0.3, 2, 2}, {1, 4, 4}};
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.timeout);
        FakeDesktop desktop;
        FakeElement& window = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                                  .addWindow("Doc", Rect{0, 40, 800, 600});
        MacDriver local(desktop.desktop());
        EXPECT_FALSE(local.resolve(target("AXButton", "Save"), c.timeout, stop()));
        EXPECT_EQ(window.reads(kAXRole), c.searches);
        EXPECT_EQ(desktop.logLines(), std::vector<std::string>(c.pauses, "wait 250ms"));
    }
}

TEST_F(MacDriverLookupTest, FindElementSearchesOnceWithoutATimeOut) {
    const std::vector<PollCase> cases = {
        {0, 1, 0}, {-1, 1, 0}, {kNoCoordinate, 1, 0}, {0.3, 2, 2}, {1, 4, 4}};
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.timeout);
        FakeDesktop desktop;
        FakeElement& window = desktop.addApplication(application(kEditorPid, "org.example.editor", "Editor"))
                                  .addWindow("Doc", Rect{0, 40, 800, 600});
        MacDriver local(desktop.desktop());
        EXPECT_FALSE(local.findElement(target("AXButton", "Save"), c.timeout, stop()));
        EXPECT_EQ(window.reads(kAXRole), c.searches);
        EXPECT_EQ(desktop.logLines(), std::vector<std::string>(c.pauses, "wait 250ms"));
    }
}

TEST_F(MacDriverLookupTest, AnElementThatShowsUpLaterIsFoundByTheNextSearch) {
    button(document, "Save", Rect{10, 60, 80, 20}).appearAt(600ms);
    const auto resolved = driver.resolve(target("AXButton", "Save"), 1, stop());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->frame, (Rect{10, 60, 80, 20}));
    EXPECT_EQ(searches(), 4u);
    EXPECT_EQ(fake.elapsed(), 750ms);
}

TEST_F(MacDriverLookupTest, TheFrameIsWhereTheElementIsNow) {
    FakeElement& save = button(document, "Save", Rect{10, 60, 80, 20});
    save.moveAt(0ms, Point{300, 300});
    ElementSnapshot snapshot = target("AXButton", "Save");
    snapshot.frame = Rect{10, 60, 80, 20};
    EXPECT_EQ(driver.resolve(snapshot, 0, stop())->frame, (Rect{300, 300, 80, 20}));
    EXPECT_EQ(driver.findElement(snapshot, 0, stop())->frame, (Rect{300, 300, 80, 20}));
}

TEST_F(MacDriverLookupTest, TheFocusActionWorksUntilTheElementHasGone) {
    FakeElement& field = document.addChild("AXTextField").title("Name").frame(Rect{10, 60, 200, 24});
    const auto resolved = driver.resolve(target("AXTextField", "Name"), 0, stop());
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->focus());
    EXPECT_EQ(field.current(kAXFocused), AXAttributeValue(true));
    // Giving the focus again would select a GTK entry's whole text: what holds it is left alone.
    fake.clearLog();
    EXPECT_TRUE(resolved->focus());
    EXPECT_TRUE(fake.logLines(FakeLogEntry::Kind::desktop).empty());
    field.disappearAt(fake.elapsed());
    EXPECT_FALSE(resolved->focus());
}

TEST_F(MacDriverLookupTest, RequireElementNamesWhatWasNotFound) {
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(target("AXButton", " Save "), 0, stop()); }),
              "Could not find \u201CSave\u201D button in Editor.");
    ElementSnapshot withoutName = target("AXCheckBox", std::nullopt);
    withoutName.appName.reset();
    withoutName.identifier = "bold";
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(withoutName, 0, stop()); }),
              "Could not find \u201Cbold\u201D checkbox.");
}

TEST_F(MacDriverLookupTest, RequireElementRefusesADisabledControlAtOnce) {
    document.addChild("AXCheckBox").title("Bold").frame(Rect{10, 60, 20, 20}).set(kAXEnabled, false);
    EXPECT_EQ(failureOf([&] { (void)driver.requireElement(target("AXCheckBox", "Bold"), 30, stop()); }),
              "Control is disabled.");
    EXPECT_TRUE(fake.logLines().empty());
    // Only a false flag disables.
    FakeElement& italic =
        document.addChild("AXCheckBox").title("Italic").frame(Rect{40, 60, 20, 20}).set(kAXEnabled, "no");
    EXPECT_EQ(driver.requireElement(target("AXCheckBox", "Italic"), 0, stop()), italic.handle());
}

// A Stop while a lookup waits ends the step as stopped, never as not found.
TEST_F(MacDriverLookupTest, AStopDuringAPauseIsCancellation) {
    const std::vector<std::pair<std::string, std::function<void()>>> lookups = {
        {"resolve", [&] { (void)driver.resolve(target("AXButton", "Save"), 5, stop()); }},
        {"findElement", [&] { (void)driver.findElement(target("AXButton", "Save"), 5, stop()); }},
        {"requireElement", [&] { (void)driver.requireElement(target("AXButton", "Save"), 5, stop()); }},
        {"elementInfo", [&] { (void)driver.elementInfo(target("AXButton", "Save"), 5, stop()); }},
        {"setValue", [&] { driver.setValue(target("AXButton", "Save"), "x", 5, stop()); }},
    };
    for (const auto& [name, lookup] : lookups) {
        SCOPED_TRACE(name);
        stopSource = std::stop_source();
        fake.stopAt(fake.elapsed() + 300ms, stopSource);
        const auto started = fake.elapsed();
        EXPECT_THROW(lookup(), Cancelled);
        EXPECT_EQ(fake.elapsed() - started, 300ms);
    }
}

TEST_F(MacDriverLookupTest, AStopBeforeTheLookupSearchesNothing) {
    stopSource.request_stop();
    EXPECT_THROW((void)driver.resolve(target("AXButton", "Save"), 0, stop()), Cancelled);
    EXPECT_THROW((void)driver.findElement(target("AXButton", "Save"), 0, stop()), Cancelled);
    EXPECT_EQ(searches(), 0u);
}

// An editor whose "Doc" window holds a list of nine rows, "Row 1" to "Row 9", 20 points each, of which
// the first five show (the list spans 60 to 160); "OK" lies just below it. A row's scroll-to, unless
// refused, scrolls the list just far enough to show the row; `focusShows` and `wheelScrolls` script
// the focus given to a row and the wheel over the list to do so as well.
struct RowScene {
    RowScene()
        : editor(desktop.addApplication(application(101, "org.example.editor", "Editor")))
        , window(editor.addWindow("Doc", Rect{0, 40, 800, 600}))
        , list(window.addChild("AXList").title("Items").frame(Rect{10, 60, 200, 100})) {
        for (int index = 0; index < 9; ++index) {
            FakeElement& row = list.addChild("AXRow")
                                   .title("Row " + std::to_string(index + 1))
                                   .frame(Rect{10, 60.0 + 20 * index, 200, 20});
            rows.push_back(&row);
            row.onAction(kAXScrollToVisible, [this](FakeElement& shown) { scrollTo(shown); });
        }
        window.addChild("AXButton").title("OK").frame(Rect{10, 165, 200, 30});
    }
    void scrollTo(FakeElement& row) {
        const double top = std::get<Point>(*row.current(kAXPosition)).y;
        scrollBy(top < 60 ? top - 60 : std::max(0.0, top + 20 - 160));
    }
    // Within the list's ends, as a list scrolls.
    void scrollBy(double by) {
        const double first = std::get<Point>(*rows.front()->current(kAXPosition)).y;
        by = std::clamp(by, first - 60, first + 20 * 9 - 160);
        for (FakeElement* each : rows) {
            const auto at = std::get<Point>(*each->current(kAXPosition));
            each->set(kAXPosition, Point{at.x, at.y - by});
        }
    }
    void focusShows() {
        for (FakeElement* row : rows)
            row->onWrite(kAXFocused, [this](FakeElement& focused) { scrollTo(focused); });
    }
    // Two rows a click, as a toolkit scrolls a few lines a click.
    void wheelScrolls() {
        list.onWheel([this](FakeElement&, int up) { scrollBy(-40.0 * up); });
    }
    [[nodiscard]] FakeElement& row(int number) const { return *rows.at(number - 1); }
    /// The buttons pressed, as "x,y".
    [[nodiscard]] std::vector<std::string> presses() const {
        std::vector<std::string> lines;
        for (const std::string& line : desktop.logLines(FakeLogEntry::Kind::input)) {
            if (line.starts_with("left down ")) lines.push_back(line.substr(10, line.find(" click") - 10));
        }
        return lines;
    }

    FakeDesktop desktop;
    FakeApplication& editor;
    FakeElement& window;
    FakeElement& list;
    std::vector<FakeElement*> rows;
};

struct ReachCase {
    std::string name;
    std::string properties;         // JSON object text of the click step
    std::optional<std::string> row; // the recorded row, recorded at (10, 80, 200, 20)
    std::function<void(RowScene&)> script;
    std::vector<std::string> presses;
    std::string failure;
    std::string type = "click";
};

// A click acts on whatever is under its point: the row is scrolled into view where the toolkit can, and
// a row that cannot be shown there is not found, never a click on what lies where it would be.
TEST(MacDriverReachTest, AClickReachesTheRowItselfOrFails) {
    const std::string notFound =
        "Could not find \u201CRow 7\u201D row in Editor. Is the app open and showing it?";
    const std::vector<ReachCase> cases = {
        {"ScrolledIntoView", R"({"x": 110, "y": 90, "timeout": 0})", "Row 7", nullptr, {"110,150"}, ""},
        {"ToolkitCannotScroll",
         R"({"x": 110, "y": 90, "timeout": 0})",
         "Row 7",
         [](RowScene& scene) { scene.row(7).refuseAction(kAXScrollToVisible); },
         {},
         notFound},
        {"FocusedIntoView",
         R"({"x": 110, "y": 90, "timeout": 0})",
         "Row 7",
         [](RowScene& scene) {
             scene.row(7).refuseAction(kAXScrollToVisible);
             scene.focusShows();
         },
         {"110,150"},
         ""},
        // One click down brings rows 3 to 7 into view, Row 7 last.
        {"WheeledIntoView",
         R"({"x": 110, "y": 90, "timeout": 0})",
         "Row 7",
         [](RowScene& scene) {
             scene.row(7).refuseAction(kAXScrollToVisible).refuseWrites(kAXFocused);
             scene.wheelScrolls();
         },
         {"110,150"},
         ""},
        {"WheeledUpIntoView",
         R"({"x": 110, "y": 90, "timeout": 0})",
         "Row 1",
         [](RowScene& scene) {
             scene.scrollBy(80);
             scene.row(1).refuseAction(kAXScrollToVisible).refuseWrites(kAXFocused);
             scene.wheelScrolls();
         },
         {"110,70"},
         ""},
        // A row that its list does not scroll to stays out of view: the wheel turns once, to no effect.
        {"WheelDoesNotMoveIt",
         R"({"x": 110, "y": 90, "timeout": 0})",
         "Row 7",
         [](RowScene& scene) { scene.row(7).refuseAction(kAXScrollToVisible).refuseWrites(kAXFocused); },
         {},
         notFound},
        // A hover changes nothing in the application: neither the focus nor the list's place.
        {"HoverNeitherFocusesNorWheels",
         R"({"x": 110, "y": 90, "timeout": 0, "duration": 0})",
         "Row 7",
         [](RowScene& scene) {
             scene.row(7).refuseAction(kAXScrollToVisible);
             scene.focusShows();
             scene.wheelScrolls();
         },
         {},
         notFound,
         "hover"},
        {"AnotherElementOverIt",
         R"({"timeout": 0})",
         "Row 2",
         [](RowScene& scene) {
             scene.window.addChild("AXGroup").frame(Rect{0, 60, 300, 60});
         },
         {},
         "Could not find \u201CRow 2\u201D row in Editor. Is the app open and showing it?"},
        {"APartOfTheRowIsTheRow",
         R"({"timeout": 0})",
         "Row 2",
         [](RowScene& scene) {
             scene.row(2).addChild("AXStaticText").frame(Rect{10, 80, 200, 20});
         },
         {"110,90"},
         ""},
        {"RecordedPointAloneIsClickedAsItIs",
         R"({"x": 110, "y": 190})",
         std::nullopt,
         nullptr,
         {"110,190"},
         ""},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        RowScene scene;
        if (c.script) c.script(scene);
        MacDriver local(scene.desktop.desktop());
        WorkflowRunner runner(
            local, [](const RunEvent&) {}, standardStepHandlers());
        JSONObject properties = JSONValue::parseObject(c.properties, "step");
        if (c.row) {
            ElementSnapshot recorded;
            recorded.bundleId = "org.example.editor";
            recorded.appName = "Editor";
            recorded.windowTitle = "Doc";
            recorded.role = "AXRow";
            recorded.title = c.row;
            recorded.frame = Rect{10, 80, 200, 20};
            recorded.apply(properties);
        }
        std::string failure;
        try {
            runner.execute(Activity(c.type, "Step", std::move(properties)),
                           RunScope{runner.variables(), 0, {}, nullptr, {}});
        } catch (const StepFailure& caught) {
            failure = caught.message();
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(scene.presses(), c.presses);
        if (c.type == "hover") {
            EXPECT_EQ(std::get<Point>(*scene.row(7).current(kAXPosition)).y, 180);
            EXPECT_EQ(scene.editor.element().current(kAXFocusedUIElement), std::nullopt);
        }
    }
}

} // namespace
} // namespace vantrel::platformtest
