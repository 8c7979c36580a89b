// tests/Platform/MacDriverInputTest.cpp: the event sequences, flags and waits of the driver's synthetic
// input.
#include "Platform/MacDriver.h"

#include "DesktopFixture.h"
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vantrel::platformtest {
namespace {

using Lines = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class MacDriverInputTest : public DesktopTest {};

TEST_F(MacDriverInputTest, MoveWaitsAfterThePointerMoved) {
    driver.move(Point{100, 200.5}, stop());
    EXPECT_EQ(fake.logLines(), (Lines{"move 100,200.5", "wait 50ms"}));
    EXPECT_EQ(fake.pointer(), (Point{100, 200.5}));
}

TEST_F(MacDriverInputTest, ClickSequences) {
    struct Case {
        std::string name;
        MouseButton button;
        bool doubleClick;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"SingleLeft",
         MouseButton::left,
         false,
         {"move 100,200", "wait 50ms", "left down 100,200 click 1", "wait 20ms", "left up 100,200 click 1",
          "wait 20ms"}},
        {"DoubleLeft",
         MouseButton::left,
         true,
         {"move 100,200", "wait 50ms", "left down 100,200 click 1", "wait 20ms", "left up 100,200 click 1",
          "wait 20ms", "wait 50ms", "left down 100,200 click 2", "wait 20ms", "left up 100,200 click 2",
          "wait 20ms", "wait 50ms"}},
        {"Right",
         MouseButton::right,
         false,
         {"move 100,200", "wait 50ms", "right down 100,200 click 1", "wait 20ms", "right up 100,200 click 1",
          "wait 20ms"}},
        {"Middle",
         MouseButton::middle,
         false,
         {"move 100,200", "wait 50ms", "middle down 100,200 click 1", "wait 20ms",
          "middle up 100,200 click 1", "wait 20ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        driver.click(Point{100, 200}, c.button, c.doubleClick, stop());
        EXPECT_EQ(fake.logLines(), c.expected);
        EXPECT_TRUE(fake.heldInput().empty());
    }
}

TEST_F(MacDriverInputTest, PressPostsTheChordWithItsModifiers) {
    driver.press(KeyChord(KeyModifiers::command() | KeyModifiers::shift(), "z"), stop());
    EXPECT_EQ(fake.logLines(),
              (Lines{"key down 6 ctrl+shift", "wait 15ms", "key up 6 ctrl+shift", "wait 15ms", "wait 50ms"}));
}

// Command is Control here; the function flag has no counterpart, whether from the chord or the key.
TEST_F(MacDriverInputTest, ModifierFlags) {
    struct Case {
        KeyModifiers modifiers;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {KeyModifiers::command() | KeyModifiers::shift(), "z", "key down 6 ctrl+shift"},
        {KeyModifiers::control(), "a", "key down 0 ctrl"},
        {KeyModifiers::command() | KeyModifiers::control(), "a", "key down 0 ctrl"},
        {KeyModifiers::option(), "s", "key down 1 alt"},
        {KeyModifiers::shift(), "tab", "key down 48 shift"},
        {KeyModifiers::command() | KeyModifiers::option() | KeyModifiers::shift(), "s",
         "key down 1 ctrl+alt+shift"},
        {{}, "f5", "key down 96"},
        {{}, "left", "key down 123"},
        {{}, "home", "key down 115"},
        {{}, "f", "key down 3"},
        {KeyModifiers::function(), "a", "key down 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyChord(c.modifiers, c.key).text());
        fake.clearLog();
        driver.press(KeyChord(c.modifiers, c.key), stop());
        EXPECT_EQ(fake.logLines().front(), c.expected);
    }
}

TEST_F(MacDriverInputTest, PressOfAnUnknownKeyPostsNothing) {
    EXPECT_EQ(failureOf([&] { driver.press(KeyChord(KeyModifiers::command(), "hyper"), stop()); }),
              "Unknown key \u201Chyper\u201D.");
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverInputTest, TypeSequences) {
    struct Case {
        std::string name;
        std::string text;
        double delay;
        Lines expected;
    };
    const Lines enter = {"key down 36", "wait 15ms", "key up 36", "wait 15ms", "wait 50ms"};
    const auto joined = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const Lines& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<Case> cases = {
        {"LettersAndCRLF", "a\r\nb", 0,
         joined({{"text down a", "text up a", "wait 4ms"},
                 enter,
                 {"wait 4ms", "text down b", "text up b", "wait 4ms"}})},
        {"LineFeedAndCarriageReturn", "\n\r", 0, joined({enter, {"wait 4ms"}, enter, {"wait 4ms"}})},
        {"Tab", "\t", 0, {"key down 48", "wait 15ms", "key up 48", "wait 15ms", "wait 50ms", "wait 4ms"}},
        {"SurrogatePairInOneEventPair",
         "\U0001F600",
         0,
         {"text down \U0001F600", "text up \U0001F600", "wait 4ms"}},
        {"JoinedEmojiInOneEventPair",
         "\U0001F469\u200D\U0001F4BB",
         0,
         {"text down \U0001F469\u200D\U0001F4BB", "text up \U0001F469\u200D\U0001F4BB", "wait 4ms"}},
        {"AccentWithItsLetter", "e\u0301", 0, {"text down e\u0301", "text up e\u0301", "wait 4ms"}},
        {"LongerDelay",
         "ab",
         0.1,
         {"text down a", "text up a", "wait 100ms", "text down b", "text up b", "wait 100ms"}},
        {"NegativeDelayIsTheMinimum", "a", -1, {"text down a", "text up a", "wait 4ms"}},
        {"NaNDelayIsTheMinimum", "a", kNaN, {"text down a", "text up a", "wait 4ms"}},
        {"Empty", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        driver.type(c.text, c.delay, stop());
        EXPECT_EQ(fake.logLines(), c.expected);
    }
}

// A toolkit acts on typed text on a timer after the last key (GTK's file chooser reads its name 150 ms
// after the field last changed); the next input must not come before that timer has run out in an
// application that has taken the keys.
TEST_F(MacDriverInputTest, TypedTextWaitsForTheApplicationToTakeItAndReact) {
    fake.setTellsInputTaken(true);
    driver.type("ab", 0, stop());
    EXPECT_EQ(fake.logLines(), (Lines{"text down a", "text up a", "wait 4ms", "text down b", "text up b",
                                      "wait 4ms", "input taken", "wait 200ms", "input taken"}));
    fake.clearLog();
    driver.type("", 0, stop());
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverInputTest, ScrollSequences) {
    struct Case {
        std::string name;
        Point at;
        std::string direction;
        double pixels;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"FortyFiveDown",
         {0, 0},
         "down",
         45,
         {"scroll v-20 h0", "wait 12ms", "scroll v-20 h0", "wait 12ms", "scroll v-5 h0", "wait 12ms",
          "wait 100ms"}},
        {"HalfAPixelIsOne", {0, 0}, "down", 0.5, {"scroll v-1 h0", "wait 12ms", "wait 100ms"}},
        {"NegativeIsOne", {0, 0}, "up", -30, {"scroll v1 h0", "wait 12ms", "wait 100ms"}},
        {"FractionLeftOver",
         {0, 0},
         "down",
         25.5,
         {"scroll v-20 h0", "wait 12ms", "scroll v-5 h0", "wait 12ms", "wait 100ms"}},
        {"Up", {0, 0}, "up", 10, {"scroll v10 h0", "wait 12ms", "wait 100ms"}},
        {"Left", {0, 0}, "left", 10, {"scroll v0 h10", "wait 12ms", "wait 100ms"}},
        {"Right", {0, 0}, "right", 10, {"scroll v0 h-10", "wait 12ms", "wait 100ms"}},
        {"CapitalUpScrollsDown", {0, 0}, "Up", 10, {"scroll v-10 h0", "wait 12ms", "wait 100ms"}},
        {"AtAPointMovesFirst",
         {300, 400},
         "down",
         10,
         {"move 300,400", "wait 50ms", "scroll v-10 h0", "wait 12ms", "wait 100ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearLog();
        driver.scroll(c.at, c.direction, c.pixels, stop());
        EXPECT_EQ(fake.logLines(), c.expected);
    }
}

TEST_F(MacDriverInputTest, DragOfOneSecond) {
    driver.drag(Point{0, 100}, Point{620, 300}, 1, stop());
    const std::vector<FakeLogEntry>& log = fake.log();
    ASSERT_EQ(log.size(), 3u + 62 * 2 + 2);
    EXPECT_EQ((Lines{FakeDesktop::line(log[0]), FakeDesktop::line(log[1]), FakeDesktop::line(log[2])}),
              (Lines{"move 0,100", "wait 50ms", "left down 0,100 click 1"}));
    for (int i = 1; i <= 62; ++i) {
        SCOPED_TRACE(i);
        const FakeLogEntry& dragged = log[static_cast<std::size_t>(1 + 2 * i)];
        const auto* event = std::get_if<MouseDragEvent>(&dragged.event);
        ASSERT_NE(event, nullptr);
        EXPECT_NEAR(event->location.x, 10.0 * i, 1e-9);
        EXPECT_NEAR(event->location.y, 100 + 200.0 * i / 62, 1e-9);
        EXPECT_EQ(FakeDesktop::line(log[static_cast<std::size_t>(2 + 2 * i)]), "wait 16.129032ms");
    }
    EXPECT_EQ(std::get<MouseDragEvent>(log[125].event).location, (Point{620, 300}));
    EXPECT_EQ(FakeDesktop::line(log[127]), "left up 620,300 click 1");
    EXPECT_EQ(FakeDesktop::line(log[128]), "wait 100ms");
    EXPECT_EQ(fake.elapsed(), 50ms + 62 * 16129032ns + 100ms);
}

TEST_F(MacDriverInputTest, ShortDragsTakeTwoStepsOverFiftyMilliseconds) {
    for (const double duration : {0.0, 0.02, -3.0, kNaN}) {
        SCOPED_TRACE(duration);
        fake.clearLog();
        driver.drag(Point{0, 0}, Point{10, 20}, duration, stop());
        EXPECT_EQ(fake.logLines(),
                  (Lines{"move 0,0", "wait 50ms", "left down 0,0 click 1", "left drag 5,10", "wait 25ms",
                         "left drag 10,20", "wait 25ms", "left up 10,20 click 1", "wait 100ms"}));
    }
}

TEST_F(MacDriverInputTest, DragLongerThanAMinuteTakesAMinute) {
    driver.drag(Point{0, 0}, Point{10, 20}, 600, stop());
    EXPECT_EQ(fake.logLines().size(), 3u + 3750 * 2 + 2);
}

// A Stop while a button or key is down lets go of it before Cancelled leaves the operation.
TEST_F(MacDriverInputTest, StopReleasesWhatIsHeld) {
    struct Case {
        std::string name;
        std::string stopAfter;
        std::function<void(MacDriver&, std::stop_token)> operation;
    };
    const std::vector<Case> cases = {
        {"ClickBetweenDownAndUp", "left down 100,200 click 1",
         [](MacDriver& d, std::stop_token s) {
             d.click(Point{100, 200}, MouseButton::left, false, s);
         }},
        {"DoubleClickSecondDown", "left down 100,200 click 2",
         [](MacDriver& d, std::stop_token s) {
             d.click(Point{100, 200}, MouseButton::left, true, s);
         }},
        {"RightClick", "right down 100,200 click 1",
         [](MacDriver& d, std::stop_token s) {
             d.click(Point{100, 200}, MouseButton::right, false, s);
         }},
        {"PressWithModifiers", "key down 6 ctrl+shift",
         [](MacDriver& d, std::stop_token s) {
             d.press(KeyChord(KeyModifiers::command() | KeyModifiers::shift(), "z"), s);
         }},
        {"TypeDuringEnter", "key down 36", [](MacDriver& d, std::stop_token s) { d.type("a\nb", 0, s); }},
        {"DragHalfway", "left drag 5,10",
         [](MacDriver& d, std::stop_token s) {
             d.drag(Point{0, 0}, Point{10, 20}, 0, s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        MacDriver local(desktop.desktop());
        std::stop_source source;
        desktop.onLog = [&](const FakeLogEntry& entry) {
            if (FakeDesktop::line(entry) == c.stopAfter) source.request_stop();
        };
        EXPECT_THROW(c.operation(local, source.get_token()), Cancelled);
        EXPECT_TRUE(desktop.heldInput().empty());
        const Lines lines = desktop.logLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.stopAfter);
        EXPECT_EQ(lines.back(), "release all");
    }
}

TEST_F(MacDriverInputTest, AStopBeforeAnythingPostsNothing) {
    stopSource.request_stop();
    EXPECT_THROW(driver.move(Point{1, 1}, stop()), Cancelled);
    EXPECT_THROW(driver.click(Point{1, 1}, MouseButton::left, false, stop()), Cancelled);
    EXPECT_THROW(driver.press(KeyChord({}, "a"), stop()), Cancelled);
    EXPECT_THROW(driver.type("a", 0, stop()), Cancelled);
    EXPECT_THROW(driver.scroll(Point{0, 0}, "down", 5, stop()), Cancelled);
    EXPECT_THROW(driver.drag(Point{1, 1}, Point{2, 2}, 0, stop()), Cancelled);
    EXPECT_TRUE(fake.logLines().empty());
}

// Without a display every post fails: the operation fails instead of reporting a click that never happened.
TEST_F(MacDriverInputTest, ALostDisplayFailsTheOperation) {
    struct Case {
        std::string name;
        std::function<bool(const InputEvent&)> losesAt;
        std::function<void(MacDriver&, std::stop_token)> operation;
        Lines posted;
    };
    const auto always = [](const InputEvent&) { return true; };
    const auto atButtonUp = [](const InputEvent& event) {
        const auto* button = std::get_if<MouseButtonEvent>(&event);
        return button != nullptr && !button->down;
    };
    const std::vector<Case> cases = {
        {"Move",
         always,
         [](MacDriver& d, std::stop_token s) {
             d.move(Point{5, 5}, s);
         },
         {}},
        {"ClickAtTheUpEvent",
         atButtonUp,
         [](MacDriver& d, std::stop_token s) {
             d.click(Point{5, 5}, MouseButton::left, false, s);
         },
         {"move 5,5", "wait 50ms", "left down 5,5 click 1", "wait 20ms"}},
        {"Type", always, [](MacDriver& d, std::stop_token s) { d.type("abc", 0, s); }, {}},
        {"Press", always, [](MacDriver& d, std::stop_token s) { d.press(KeyChord({}, "enter"), s); }, {}},
        {"Scroll",
         always,
         [](MacDriver& d, std::stop_token s) {
             d.scroll(Point{0, 0}, "down", 40, s);
         },
         {}},
        {"DragAtTheUpEvent",
         atButtonUp,
         [](MacDriver& d, std::stop_token s) {
             d.drag(Point{0, 0}, Point{10, 20}, 0, s);
         },
         {"move 0,0", "wait 50ms", "left down 0,0 click 1", "left drag 5,10", "wait 25ms", "left drag 10,20",
          "wait 25ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        MacDriver local(desktop.desktop());
        desktop.postResult = [&](const InputEvent& event) {
            return c.losesAt(event) ? PostResult::lost : PostResult::posted;
        };
        EXPECT_EQ(failureOf([&] { c.operation(local, std::stop_token()); }),
                  "The display connection was lost.");
        EXPECT_EQ(desktop.logLines(), c.posted);
    }
}

TEST_F(MacDriverInputTest, AnEventThatCannotBeMadeIsSkipped) {
    fake.postResult = [](const InputEvent& event) {
        return std::holds_alternative<MouseMoveEvent>(event) ? PostResult::notMade : PostResult::posted;
    };
    driver.click(Point{5, 5}, MouseButton::left, false, stop());
    EXPECT_EQ(fake.logLines(),
              (Lines{"wait 50ms", "left down 5,5 click 1", "wait 20ms", "left up 5,5 click 1", "wait 20ms"}));
}

// An up event that cannot be made would leave the button down: the operation lets go of it at its end.
TEST_F(MacDriverInputTest, AnUpEventThatCannotBeMadeIsReleasedAtTheEnd) {
    fake.postResult = [](const InputEvent& event) {
        const auto* button = std::get_if<MouseButtonEvent>(&event);
        return button != nullptr && !button->down ? PostResult::notMade : PostResult::posted;
    };
    driver.click(Point{5, 5}, MouseButton::left, false, stop());
    EXPECT_EQ(fake.logLines(), (Lines{"move 5,5", "wait 50ms", "left down 5,5 click 1", "wait 20ms",
                                      "wait 20ms", "release all"}));
    EXPECT_TRUE(fake.heldInput().empty());
}

TEST_F(MacDriverInputTest, PointsThatAreNotFiniteAreRefused) {
    const std::vector<Point> points = {{kNaN, 10}, {10, kNaN}, {kInfinity, 10}, {10, -kInfinity}};
    for (const Point point : points) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        const std::string message = "The target point is off the screen.";
        EXPECT_EQ(failureOf([&] { driver.move(point, stop()); }), message);
        EXPECT_EQ(failureOf([&] { driver.click(point, MouseButton::left, true, stop()); }), message);
        EXPECT_EQ(failureOf([&] { driver.scroll(point, "down", 10, stop()); }), message);
        EXPECT_EQ(failureOf([&] { driver.drag(Point{1, 1}, point, 0, stop()); }), message);
        EXPECT_EQ(failureOf([&] { driver.drag(point, Point{1, 1}, 0, stop()); }), message);
    }
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverInputTest, PointsOutsideTheScreensAreClampedToTheNearest) {
    // A second screen to the left of the primary one, lower down.
    fake.setScreens({{Rect{0, 0, 1920, 1080}, Rect{0, 32, 1920, 1048}},
                     {Rect{-1280, 200, 1280, 800}, Rect{-1280, 200, 1280, 800}}});
    const std::vector<std::pair<Point, std::string>> cases = {
        {{500, 500}, "move 500,500"},     {{-500, 600}, "move -500,600"}, {{5000, 500}, "move 1919,500"},
        {{-5000, 500}, "move -1280,500"}, {{100, -50}, "move 100,0"},     {{1920, 1080}, "move 1919,1079"},
        {{-100, 150}, "move -100,200"},   {{-100, 100}, "move 0,100"},    {{-2000, 2000}, "move -1280,999"},
        {{1919.5, 10}, "move 1919.5,10"},
    };
    for (const auto& [point, expected] : cases) {
        SCOPED_TRACE(expected);
        fake.clearLog();
        driver.move(point, stop());
        EXPECT_EQ(fake.logLines().front(), expected);
    }
}

// Counting down from infinity never reaches less than one pixel.
TEST_F(MacDriverInputTest, ScrollAmountsThatAreNotFiniteAreRefused) {
    // Without the check the scroll would run until stopped.
    fake.stopAt(10s, stopSource);
    for (const double pixels : {kInfinity, -kInfinity, kNaN}) {
        SCOPED_TRACE(pixels);
        EXPECT_EQ(failureOf([&] {
                      driver.scroll(Point{10, 10}, "down", pixels, stop());
                  }),
                  "Scroll amount must be a finite number.");
    }
    EXPECT_TRUE(fake.logLines().empty());
}

TEST_F(MacDriverInputTest, PostedInputReachesListenersMarked) {
    std::vector<ObservedInput> seen;
    auto listening =
        fake.desktop().inputSource.listen([&](const ObservedInput& input) { seen.push_back(input); });
    ASSERT_NE(listening, nullptr);
    driver.click(Point{5, 6}, MouseButton::left, false, stop());
    driver.press(KeyChord({}, "escape"), stop());
    ObservedInput user;
    user.kind = ObservedInput::Kind::keyDown;
    user.keyCode = 53;
    fake.userInput(user);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, ObservedInput::Kind::mouseDown);
    EXPECT_EQ(seen[0].location, (Point{5, 6}));
    EXPECT_EQ(seen[0].marker, vantrelEventMarker);
    EXPECT_EQ(seen[1].keyCode, 53);
    EXPECT_EQ(seen[1].marker, vantrelEventMarker);
    EXPECT_EQ(seen[2].marker, 0);
}

} // namespace
} // namespace vantrel::platformtest
