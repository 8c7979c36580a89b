// tests/Platform/RecorderTest.cpp: recording the user's input on the fake desktop: what becomes steps,
// what is left out, the recording keys, the queued callbacks and the ends of a recording.
#include "Platform/Recorder.h"

#include "Platform/EscapeWatcher.h"
#include "Platform/SteadyClock.h"
#include "TestSupport/StepText.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/RecordingAssembler.h"
#include "VantrelCore/Support/Cancellation.h"

#include "DesktopFixture.h"
#include "ManualMainQueue.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

namespace vantrel::platformtest {
namespace {

using testsupport::stepTexts;

constexpr std::uint16_t kKeyH = 4;
constexpr std::uint16_t kKeyI = 34;
constexpr std::uint16_t kKeyS = 1;
constexpr std::uint16_t kF5 = 96;
constexpr std::uint16_t kF6 = 97;
constexpr std::uint16_t kEscape = 53;
constexpr const char* kSecureTypeName = "Type securely (excluded, text not recorded)";

ObservedInput userClick(Point at, MouseButton button = MouseButton::left, int clickCount = 1) {
    ObservedInput input;
    input.kind = ObservedInput::Kind::mouseDown;
    input.location = at;
    input.button = button;
    input.clickCount = clickCount;
    return input;
}

ObservedInput userKey(std::uint16_t keyCode, std::optional<std::string> characters,
                      InputModifiers modifiers = {}) {
    ObservedInput input;
    input.kind = ObservedInput::Kind::keyDown;
    input.keyCode = keyCode;
    input.characters = std::move(characters);
    input.modifiers = modifiers;
    return input;
}

ObservedInput userScroll(Point at, std::int32_t lines) {
    ObservedInput input;
    input.kind = ObservedInput::Kind::scrollWheel;
    input.location = at;
    input.lineDeltaY = lines;
    input.pointDeltaY = 40.0 * lines;
    return input;
}

class RecorderTest : public DesktopTest {
protected:
    RecorderTest()
        : ok(button(document, "OK", Rect{100, 100, 80, 30}))
        , name(document.addChild("AXTextField").title("Name").frame(Rect{100, 200, 200, 30}))
        , password(document.addChild("AXTextField")
                       .subrole("AXSecureTextField")
                       .title("Password")
                       .frame(Rect{100, 250, 200, 30})) {
        recorder->onChange = [this](std::size_t count) { counts.push_back(count); };
        recorder->onPauseKey = [this] { ++pauseKeys; };
        recorder->onStopKey = [this] { ++stopKeys; };
    }

    // The lookups run on the recorder's own thread: the fake desktop is changed only once they are done.
    void user(const ObservedInput& input) {
        fake.userInput(input);
        recorder->awaitInputTaken();
    }
    void wait(Clock::Duration duration) { fake.desktop().clock.sleep(duration, {}); }
    [[nodiscard]] double now() {
        return std::chrono::duration<double>(fake.desktop().clock.now().time_since_epoch()).count();
    }
    [[nodiscard]] ElementSnapshot snapshotOf(FakeElement& element) {
        return inspector.snapshot(element.handle());
    }
    struct SignInPage {
        FakeElement& page;
        FakeElement& login;
    };
    /// A page in the document with a "Login" field and what `more` adds to it, a fresh recording, and "b"
    /// typed into the field after a click on it, which the field shows.
    SignInPage loginTypedInto(const std::function<void(FakeElement& page)>& more = nullptr) {
        FakeElement& page = document.addChild("AXWebArea").title("Sign in").frame(Rect{0, 300, 600, 200});
        FakeElement& login = page.addChild("AXTextField").title("Login").frame(Rect{100, 320, 200, 30});
        if (more) more(page);
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        EXPECT_TRUE(recorder->start());
        fake.focus(login);
        user(userClick({200, 335}));
        login.set(kAXValue, "b");
        user(userKey(11, "b"));
        return {page, login};
    }

    FakeElement& ok;
    FakeElement& name;
    FakeElement& password;
    ManualMainQueue mainQueue;
    std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
    std::vector<std::size_t> counts;
    int pauseKeys = 0;
    int stopKeys = 0;
};

TEST_F(RecorderTest, RecordsTheUsersInputAndNeverThePrograms) {
    ASSERT_TRUE(recorder->start());
    RecordingAssembler expected;

    user(userClick({120, 110}));
    expected.add(MouseDownInput{{120, 110}, MouseButton::left, 1, snapshotOf(ok), now()});
    driver.click(Point{150, 210}, MouseButton::left, false, stop());

    fake.focus(name);
    user(userKey(kKeyH, "h"));
    driver.type("secret", 0, stop());
    user(userKey(kKeyI, "i"));
    expected.add(KeyDownInput{kKeyH, "h", {}, snapshotOf(name), now()});
    expected.add(KeyDownInput{kKeyI, "i", {}, snapshotOf(name), now()});
    user(userKey(kKeyS, "\x13", {.control = true}));
    expected.add(KeyDownInput{kKeyS, "\x13", KeyModifiers::control(), snapshotOf(name), now()});

    driver.scroll(Point{300, 300}, "down", 120, stop());
    user(userScroll({300, 300}, -2));
    expected.add(ScrollInput{{300, 300}, {0, -2}, {0, -80}, inspector.snapshot(Point{300, 300}), now()});
    driver.press(KeyChord({}, "escape"), stop());

    EXPECT_TRUE(counts.empty()) << "the callbacks wait for the main queue";
    mainQueue.runAll();
    const auto steps = recorder->stop();
    EXPECT_EQ(stepTexts(steps), stepTexts(expected.finish()));
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 3, 4}));
}

TEST_F(RecorderTest, RecordingKeysAreServedWhilePausedAndNeverRecorded) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userKey(kF5, std::nullopt));
    recorder->setPaused(true);
    user(userKey(kKeyH, "h"));
    user(userClick({120, 110}));
    user(userKey(kF5, std::nullopt));
    user(userKey(kF6, std::nullopt));
    // The program's own F6 (a hotkey step) stops nothing.
    driver.press(KeyChord({}, "f6"), stop());
    EXPECT_EQ(pauseKeys + stopKeys, 0);
    mainQueue.runAll();
    EXPECT_EQ(pauseKeys, 2);
    EXPECT_EQ(stopKeys, 1);
    recorder->setPaused(false);
    user(userKey(kKeyI, "i"));
    EXPECT_EQ(stepTexts(recorder->stop()).size(), 1u);
}

TEST_F(RecorderTest, TheProgramsOwnWindowsAreNotRecorded) {
    // The recorder notes its own process when it is made.
    fake.setOwnProcessId(kEditorPid);
    recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userClick({120, 110}));
    user(userKey(kKeyH, "h"));
    user(userScroll({120, 110}, 1));
    EXPECT_TRUE(recorder->stop().empty());
    EXPECT_EQ(mainQueue.runAll(), 0u);
}

TEST_F(RecorderTest, InputWhereNoElementIsFoundIsRecordedWithCoordinates) {
    ASSERT_TRUE(recorder->start());
    user(userClick({1500, 900}, MouseButton::right));
    user(userKey(kKeyH, "h"));
    RecordingAssembler expected;
    expected.add(MouseDownInput{{1500, 900}, MouseButton::right, 1, std::nullopt, now()});
    // No element has the focus: nothing names the field the key went into, which may be a password's.
    KeyDownInput key{kKeyH, "h", {}, std::nullopt, now()};
    key.focusUnknown = true;
    expected.add(key);
    EXPECT_EQ(stepTexts(recorder->stop()), stepTexts(expected.finish()));
}

TEST_F(RecorderTest, AScrollKeepsTheElementOfItsFirstEventWhileEventsKeepComing) {
    FakeApplication& viewer = fake.addApplication(application(202, "org.example.viewer", "Viewer"));
    viewer.addWindow("Pictures", Rect{900, 40, 800, 600});
    ASSERT_TRUE(recorder->start());
    user(userScroll({300, 300}, -1));
    wait(500ms);
    user(userScroll({1000, 300}, -1)); // over the viewer, but the editor's element still holds
    const std::size_t afterReuse = viewer.requests();
    wait(1s);
    user(userScroll({1000, 300}, -1)); // after a pause of a second: looked up again
    const auto steps = recorder->stop();
    EXPECT_EQ(afterReuse, 0u);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].name(), "Scroll down in Editor");
    EXPECT_EQ(steps[0].property("macLineDelta")->asNumber(), 2);
    EXPECT_EQ(steps[1].name(), "Scroll down in Viewer");
}

// The lookups of one event may keep the next waiting; what counts is when the events happened.
TEST_F(RecorderTest, DoubleClicksAndScrollRunsAreToldByTheEventsOwnTimes) {
    ASSERT_TRUE(recorder->start());
    const auto at = [](ObservedInput input, double time) {
        input.time = time;
        return input;
    };
    user(at(userClick({120, 110}), 10.0));
    wait(2s);
    user(at(userClick({121, 111}, MouseButton::left, 2), 10.3));
    user(at(userScroll({300, 300}, -1), 20.0));
    wait(2s);
    user(at(userScroll({300, 300}, -1), 20.5));
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(*steps[0].property("clickType")->asString(), "double");
    EXPECT_EQ(steps[1].property("macLineDelta")->asNumber(), 2);
}

TEST_F(RecorderTest, KeysWhoseFocusCannotBeReadAreRecordedAsSecureTyping) {
    ASSERT_TRUE(recorder->start());
    fake.focus(password);
    editor.hang(fake.elapsed());
    user(userKey(kKeyH, "h"));
    user(userKey(kKeyI, "i"));
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].name(), "Type securely (excluded, text not recorded)");
    EXPECT_EQ(*steps[0].property("text")->asString(), std::string());
    EXPECT_FALSE(steps[0].enabled());
}

// The focus stays on the field while the application is too busy to say what it is: the keys belong to
// the text being typed, not to a field that might be a password field.
TEST_F(RecorderTest, KeysIntoAFieldThatStopsAnsweringStayInItsTypeStep) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userKey(kKeyH, "G"));
    user(userKey(kKeyI, "r"));
    editor.hang(fake.elapsed(), fake.elapsed() + 1500ms);
    user(userKey(kKeyH, "a"));
    user(userKey(kKeyI, "c"));
    wait(2s);
    user(userKey(kKeyH, "e"));
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(*steps[0].property("text")->asString(), std::string("Grace"));
    EXPECT_EQ(*steps[0].property("windowTitle")->asString(), *snapshotOf(name).windowTitle);
    EXPECT_TRUE(steps[0].enabled());
}

// ...but when it moves to a field that cannot be read, nothing typed there is kept.
TEST_F(RecorderTest, KeysAfterTheFocusMovedToAFieldThatDoesNotAnswerAreSecret) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userKey(kKeyH, "h"));
    fake.focus(password);
    editor.hang(fake.elapsed(), fake.elapsed() + 1500ms);
    user(userKey(kKeyI, "s"));
    user(userKey(kKeyH, "3"));
    wait(2s);
    user(userKey(kKeyI, "c"));
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 2u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(*steps[0].property("text")->asString(), std::string("h"));
    EXPECT_EQ(steps[1].name(), "Type securely (excluded, text not recorded)");
    EXPECT_EQ(*steps[1].property("text")->asString(), std::string());
}

// Holds a thread of the recorder where it passes, until the test lets it go; the test waits until it is
// held there. Starts open or closed.
class Gate {
public:
    explicit Gate(bool open)
        : m_open(open) {}
    /// Held until the test opens the gate or the recorder stops the thread.
    void pass(const std::stop_token& stop = {}) {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, stop, [&] { return m_open; });
        m_entered = false;
    }
    void close() {
        const std::lock_guard lock(m_mutex);
        m_open = false;
    }
    /// False when the recorder did not pass within ten seconds.
    bool waitUntilEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_entered; });
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_entered = false;
    bool m_open;
};

// An input sink that holds the recorder's lookup thread where it first asks whether the application
// has taken in the input, until the test lets it go: meanwhile the test plays the user typing on and
// the application moving its focus late, as a busy one does, without touching the desktop from two
// threads at once.
class GatedSink final : public InputSink {
public:
    explicit GatedSink(InputSink& sink)
        : m_sink(sink) {}
    PostResult post(const InputEvent& event) override { return m_sink.post(event); }
    void releaseAll() override { m_sink.releaseAll(); }
    bool awaitTaken(std::chrono::milliseconds bound, const std::stop_token& stop) override {
        m_gate.pass(stop);
        if (stop.stop_requested()) return false;
        return m_sink.awaitTaken(bound, stop);
    }
    void close() { m_gate.close(); }
    bool waitUntilEntered() { return m_gate.waitUntilEntered(); }
    void open() { m_gate.open(); }

private:
    InputSink& m_sink;
    Gate m_gate{true};
};

// The recorder over the fake desktop with the gated sink.
class BusyApplicationTest : public RecorderTest {
protected:
    BusyApplicationTest() {
        busy = std::make_unique<Recorder>(
            Desktop{services.accessibility, services.workspace, services.clipboard, services.screens, gate,
                    services.inputSource, services.capture, services.textRecognition, services.secrets,
                    services.permissions, services.clock, services.dialogs},
            mainQueue);
    }
    void user(const ObservedInput& input) {
        fake.userInput(input);
        busy->awaitInputTaken();
    }
    // The user presses the key while the application is busy with the input before it.
    void whileBusy(const ObservedInput& key) {
        gate.close();
        fake.userInput(key);
        if (!gate.waitUntilEntered()) {
            // It went on without asking: the keys below then come after it took this one in.
            ADD_FAILURE() << "the recorder never asked whether the application had taken the key in";
            gate.open();
        }
    }

    Desktop services = fake.desktop();
    GatedSink gate{services.input};
    std::unique_ptr<Recorder> busy;
};

bool holdsAPasswordCharacter(const std::vector<Activity>& steps) {
    for (const std::string& text : stepTexts(steps)) {
        if (text.find_first_of("QZ") != std::string::npos) return true;
    }
    return false;
}

// Each key that may move the focus is pressed in the plain field of a busy application, which then
// moves its focus to the password field, but only after the user typed the password ("QZ"): no
// character of it may reach a step, whatever key moved the focus, a printable one included (a field
// that moves on by itself once full). Where the focus stays, the typing stays one step in the clear.
struct FocusMoveCase {
    std::string name;
    std::uint16_t keyCode;
    std::optional<std::string> characters;
    InputModifiers modifiers;
    bool moves;
    std::vector<std::string> expected; // the steps' names
};

const FocusMoveCase kFocusMoveCases[] = {
    {"Return", 36, "\r", {}, true, {"Type \u201Cb\u201D", "Press Return", kSecureTypeName}},
    {"Escape", kEscape, "\x1b", {}, true, {"Type \u201Cb\u201D", "Press Escape", kSecureTypeName}},
    {"Mnemonic", 35, "p", {.alt = true}, true, {kSecureTypeName}},
    {"ShiftTab", 48, "\t", {.shift = true}, true, {"Type \u201Cb\u201D", "Press Shift+Tab", kSecureTypeName}},
    {"Tab", 48, "\t", {}, true, {"Type \u201Cb\u201D", "Press Tab", kSecureTypeName}},
    {"FieldFull", 2, "d", {}, true, {kSecureTypeName}},
    {"PrintableThatStays", 2, "d", {}, false, {"Type \u201CbdQZ\u201D"}},
};

class FocusMoveTest : public BusyApplicationTest, public testing::WithParamInterface<FocusMoveCase> {};

TEST_P(FocusMoveTest, KeysTypedBeforeABusyApplicationNamedItsFocusAreNeverInTheClear) {
    const FocusMoveCase& c = GetParam();
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(c.keyCode, c.characters, c.modifiers));
    fake.userInput(userKey(12, "Q"));
    fake.userInput(userKey(6, "Z"));
    // Only now the application takes in the key, and the password with it.
    if (c.moves) fake.focus(password);
    gate.open();
    const auto steps = busy->stop();
    std::vector<std::string> names;
    for (const Activity& step : steps)
        names.push_back(step.name());
    EXPECT_EQ(names, c.expected) << testing::PrintToString(stepTexts(steps));
    if (c.moves) {
        EXPECT_FALSE(holdsAPasswordCharacter(steps)) << testing::PrintToString(stepTexts(steps));
    }
}

INSTANTIATE_TEST_SUITE_P(KeyKinds, FocusMoveTest, testing::ValuesIn(kFocusMoveCases),
                         [](const testing::TestParamInfo<FocusMoveCase>& info) { return info.param.name; });

// The focus named once the application has answered is the plain field again (the password typed,
// then Shift+Tab back, all while it was busy): the same name is no proof that the keys stayed there.
TEST_F(BusyApplicationTest, AFocusThatWentAwayAndCameBackLeavesTheKeysUnknown) {
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(36, "\r"));
    fake.userInput(userKey(12, "Q"));
    fake.userInput(userKey(6, "Z"));
    fake.userInput(userKey(48, "\t", {.shift = true}));
    fake.focus(password);
    fake.focus(name);
    gate.open();
    const auto steps = busy->stop();
    EXPECT_FALSE(holdsAPasswordCharacter(steps)) << testing::PrintToString(stepTexts(steps));
}

// The person types while the application is busy, then goes to the program's own window (to press
// Stop) before the application has answered for those keys: they went to the application all the same,
// and each of them ends in a step, in the clear or secure, never dropped as typing into the program.
TEST_F(BusyApplicationTest, KeysTypedBeforeTheProgramsWindowIsActivatedAllEndInSteps) {
    FakeApplication& own = fake.addApplication(application(fake.ownProcessId(), "org.example.own", "Own"));
    FakeElement& ownField = own.addWindow("Own", Rect{900, 40, 400, 300}).addChild("AXTextField");
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(2, "d"));
    fake.userInput(userKey(kKeyH, "h"));
    fake.focus(ownField);
    gate.open();
    const auto steps = busy->stop();
    std::vector<std::string> names;
    for (const Activity& step : steps)
        names.push_back(step.name());
    // "d" and "h" are in doubt (the application answered only once the program's window had the
    // keyboard): secure, and the typing they join with them.
    const bool kept = names == std::vector<std::string>{"Type \u201Cbdh\u201D"} ||
                      std::count(names.begin(), names.end(), kSecureTypeName) == 1;
    EXPECT_TRUE(kept) << testing::PrintToString(names);
}

// Typing into the program's own window is not recorded, however late the keys are looked up: the
// application recorded in is active again by then.
TEST_F(BusyApplicationTest, KeysTypedIntoTheProgramsWindowStayOutWhenLookedUpLate) {
    FakeApplication& own = fake.addApplication(application(fake.ownProcessId(), "org.example.own", "Own"));
    FakeElement& ownField = own.addWindow("Own", Rect{900, 40, 400, 300}).addChild("AXTextField");
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(2, "d"));
    fake.focus(ownField);
    fake.userInput(userKey(kKeyH, "h"));
    fake.focus(name);
    gate.open();
    std::string typed;
    for (const Activity& step : busy->stop()) {
        if (const JSONValue* text = step.property("text")) typed += text->stringValue().value_or("");
    }
    EXPECT_EQ(typed.find('h'), std::string::npos) << typed;
}

// A press looked up late (the application was busy with the key before it), by when the window pressed
// has changed: a button that opens a window over its point, or one whose window closes. The click names
// the element pressed, or none at all where its window is gone, never what lies at the point by then.
struct LatePressCase {
    std::string name;
    bool pressedWindowCloses;
};

class LatePressTest : public BusyApplicationTest, public testing::WithParamInterface<LatePressCase> {};

TEST_P(LatePressTest, AClickNamesTheElementInTheWindowPressedNotOneThatCameOverThePoint) {
    const Point at{120, 110};
    // In front of the document from the start and gone before the lookup, or shown over it only then.
    FakeElement& dialog = editor.addWindow("Unlock", Rect{50, 60, 300, 200});
    const FakeDesktop::Duration changes = fake.elapsed() + 500ms;
    if (GetParam().pressedWindowCloses) {
        button(dialog, "Cancel", Rect{100, 100, 80, 30});
        dialog.disappearAt(changes);
    } else {
        dialog.addChild("AXTextField")
            .subrole("AXSecureTextField")
            .title("Password")
            .frame(Rect{60, 100, 250, 30});
        dialog.appearAt(changes);
    }
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(2, "d"));
    fake.userInput(userClick(at));
    wait(500ms);
    gate.open();
    const auto steps = busy->stop();
    std::vector<Activity> clicks;
    std::copy_if(steps.begin(), steps.end(), std::back_inserter(clicks),
                 [](const Activity& step) { return step.type() == "click"; });
    ASSERT_EQ(clicks.size(), 1u) << testing::PrintToString(stepTexts(steps));
    const auto clicked = ElementSnapshot::from(clicks[0]);
    if (GetParam().pressedWindowCloses) {
        EXPECT_FALSE(clicked) << testing::PrintToString(stepTexts(clicks));
    } else {
        ASSERT_TRUE(clicked) << testing::PrintToString(stepTexts(clicks));
        EXPECT_EQ(clicked->title, "OK");
        EXPECT_EQ(clicked->role, "AXButton");
    }
}

const LatePressCase kLatePressCases[] = {{"AWindowOpenedOverThePoint", false},
                                         {"ThePressedWindowClosed", true}};
INSTANTIATE_TEST_SUITE_P(Cases, LatePressTest, testing::ValuesIn(kLatePressCases),
                         [](const testing::TestParamInfo<LatePressCase>& info) { return info.param.name; });

// A key pressed while the recording is paused is not recorded, but the application takes it in all
// the same and may move its focus with it: the keys after the pause wait for the application too.
TEST_F(BusyApplicationTest, AKeyPressedWhilePausedMayHaveMovedTheFocus) {
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    busy->setPaused(true);
    user(userKey(36, "\r"));
    busy->setPaused(false);
    whileBusy(userKey(12, "Q"));
    fake.userInput(userKey(6, "Z"));
    fake.focus(password);
    gate.open();
    const auto steps = busy->stop();
    EXPECT_FALSE(holdsAPasswordCharacter(steps)) << testing::PrintToString(stepTexts(steps));
}

// A key that comes once the application has answered for the one before it is taken at once, as the
// focus it met: the password field, though the plain field's typing was under way.
TEST_F(BusyApplicationTest, AKeyAfterAnAnsweredMoveGoesToTheFieldNamedThen) {
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    user(userKey(36, "\r"));
    fake.focus(password);
    user(userKey(12, "Q"));
    user(userKey(6, "Z"));
    const auto steps = busy->stop();
    ASSERT_EQ(steps.size(), 3u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(steps[0].name(), "Type \u201Cb\u201D");
    EXPECT_EQ(steps[2].name(), kSecureTypeName);
    EXPECT_EQ(*steps[2].property("windowTitle")->asString(), "Doc");
    EXPECT_FALSE(holdsAPasswordCharacter(steps));
}

// The application moves its focus by itself (a timer, a check that finished) after the key came but
// before it took the key in: the focus heard of when the key came is no proof of where it went.
TEST_F(BusyApplicationTest, AFocusTheApplicationMovesByItselfBeforeTakingAKeyInLeavesTheKeyUnknown) {
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    // Everything before it answered for: the key comes to a settled application.
    whileBusy(userKey(12, "Q"));
    fake.focus(password);
    gate.open();
    user(userKey(6, "Z"));
    const auto steps = busy->stop();
    EXPECT_FALSE(holdsAPasswordCharacter(steps)) << testing::PrintToString(stepTexts(steps));
    // The key in doubt may have gone into the name field too: the typing under way is secure with it.
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(steps[0].name(), kSecureTypeName);
}

// A recording key takes the keyboard from the application for as long as it is held, and the focused
// field announces a loss and a regain, often before the application answered for the keys typed just
// before: those keys stay the field's. With another element focused between, they are in doubt.
class RegainedFocusTest : public BusyApplicationTest, public testing::WithParamInterface<bool> {};

TEST_P(RegainedFocusTest, KeysBeforeTheFieldLostAndRegainedTheFocusAreItsUnlessAnotherHadItBetween) {
    const bool another = GetParam();
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(8, "c"));
    fake.loseFocus();
    if (another) fake.focus(password);
    fake.focus(name);
    gate.open();
    const auto steps = busy->stop();
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(steps[0].name(), another ? std::string(kSecureTypeName) : "Type \u201Cbc\u201D");
}

INSTANTIATE_TEST_SUITE_P(Between, RegainedFocusTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Another" : "None";
                         });

// A window made active with no input (a dialog that opens, a window raised by the window manager)
// announces its focused element as its application takes that in, before any key sent there: the first
// keys, which came before that announcement was heard, are the field's. Two moves between leave them in
// doubt.
class ActivatedWindowTest : public BusyApplicationTest, public testing::WithParamInterface<bool> {};

TEST_P(ActivatedWindowTest, KeysThatCameBeforeItsFocusWasHeardAreItsFieldsAfterOneMoveOnly) {
    const bool twoMoves = GetParam();
    ASSERT_TRUE(busy->start());
    fake.makeActive(std::nullopt);
    whileBusy(userKey(11, "b"));
    if (twoMoves) fake.focus(password);
    fake.focus(name);
    gate.open();
    user(userKey(12, "c"));
    const auto steps = busy->stop();
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(steps[0].name(), twoMoves ? std::string(kSecureTypeName) : "Type \u201Cbc\u201D");
}

INSTANTIATE_TEST_SUITE_P(Moves, ActivatedWindowTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Two" : "One"; });

// A sheet opens an editor for the first key typed into a cell, and passes the focus on before it
// answers for the key: from the table to the cell, then to the editor's text, which lives only while the
// cell is edited. The key went into one of them, so each is proven an unprotected field by the
// application's own answers; then the typing is kept, aimed at the cell, which the replay finds again.
// Anything in doubt about any element of the chain leaves the key secure.
struct OpenedEditorCase {
    std::string name;
    bool cellReadPlain;   // an answer read the cell as an unprotected field before the key
    bool cellProtected;   // the cell is a password field (its window lists it so)
    bool cellReadSecure;  // an answer read the cell as a password field, before it was shown plain
    bool editorProtected; // the editor is a password field
    bool kept;
};

const OpenedEditorCase kOpenedEditorCases[] = {
    {"AllUnprotected", true, false, false, false, true},
    {"CellNeverAnswered", false, false, false, false, false},
    {"CellAPasswordField", true, true, false, false, false},
    {"CellOnceReadAsAPasswordField", true, false, true, false, false},
    {"EditorAPasswordField", true, false, false, true, false},
};

class OpenedEditorTest : public BusyApplicationTest, public testing::WithParamInterface<OpenedEditorCase> {};

TEST_P(OpenedEditorTest, AKeyThatOpenedAnEditorIsKeptOnlyWhenEveryElementItPassedWasReadUnprotected) {
    const OpenedEditorCase& c = GetParam();
    FakeElement& table = document.addChild("AXTable").frame(Rect{0, 300, 600, 200});
    FakeElement& cell = table.addChild("AXCell").title("B2").frame(Rect{100, 320, 80, 20});
    FakeElement& textInCell = cell.addChild("AXTextArea").frame(Rect{100, 320, 80, 20});
    if (c.cellProtected) cell.subrole("AXSecureTextField");
    if (c.editorProtected) textInCell.subrole("AXSecureTextField");
    ASSERT_TRUE(busy->start());
    if (c.cellReadPlain || c.cellReadSecure) {
        if (c.cellReadSecure) cell.subrole("AXSecureTextField");
        fake.focus(cell);
        user(userClick({140, 330}));
        if (c.cellReadSecure) {
            cell.remove(kAXSubrole);
            user(userClick({140, 330}));
        }
    }
    fake.focus(table);
    user(userClick({500, 450}));
    whileBusy(userKey(11, "b"));
    fake.focus(cell);
    fake.focus(textInCell);
    gate.open();
    user(userKey(8, "c"));
    const auto steps = busy->stop();
    const auto texts = stepTexts(steps);
    ASSERT_FALSE(steps.empty());
    const Activity& typed = steps.back();
    if (!c.kept) {
        EXPECT_EQ(typed.name(), kSecureTypeName) << testing::PrintToString(texts);
        EXPECT_FALSE(typed.enabled());
        for (const std::string& text : texts)
            EXPECT_EQ(text.find("\u201Cbc"), std::string::npos) << testing::PrintToString(texts);
        return;
    }
    EXPECT_EQ(typed.name(), "Type \u201Cbc\u201D") << testing::PrintToString(texts);
    EXPECT_TRUE(typed.enabled());
    const auto aimed = ElementSnapshot::from(typed);
    ASSERT_TRUE(aimed) << testing::PrintToString(texts);
    EXPECT_EQ(aimed->role, "AXCell");
    EXPECT_EQ(aimed->title, "B2");
}

INSTANTIATE_TEST_SUITE_P(Chains, OpenedEditorTest, testing::ValuesIn(kOpenedEditorCases),
                         [](const testing::TestParamInfo<OpenedEditorCase>& info) {
                             return info.param.name;
                         });

// A browser runs its pages in processes of their own: a click into a page's field moves the page's focus
// there at once, but the browser may announce it only after it answered for the keys typed next, which
// its answers describe as typed into the page's document. The document takes no typing: the keys are the
// element the page names next, kept as one step aimed at it when it is an unprotected field, secure when
// it is a password field or when the page names none.
struct PageFocusCase {
    std::string name;
    bool announced;     // the page names the field it focused
    bool passwordField; // that field is a password field
    bool kept;
};

const PageFocusCase kPageFocusCases[] = {
    {"PlainField", true, false, true},
    {"PasswordField", true, true, false},
    {"NoneNamed", false, false, false},
};

// Only the name in a failure's message.
void PrintTo(const PageFocusCase& c, std::ostream* out) {
    *out << c.name;
}

class PageFocusTest : public RecorderTest, public testing::WithParamInterface<PageFocusCase> {};

TEST_P(PageFocusTest, KeysTypedBeforeAPageNamedItsFocusedFieldAreThatFields) {
    const PageFocusCase& c = GetParam();
    FakeElement& page = document.addChild("AXWebArea").title("Sign in").frame(Rect{0, 300, 600, 200});
    FakeElement& field = page.addChild("AXTextField").title("Login").frame(Rect{100, 320, 200, 30});
    if (c.passwordField) field.subrole("AXSecureTextField");
    ASSERT_TRUE(recorder->start());
    fake.focus(page);
    user(userClick({200, 335}));
    fake.userInput(userKey(11, "b"));
    fake.userInput(userKey(8, "c"));
    // The field shows what went into it.
    field.set(kAXValue, "bc");
    if (c.announced) fake.focus(field);
    const auto steps = recorder->stop();
    const auto texts = stepTexts(steps);
    ASSERT_EQ(steps.size(), 2u) << testing::PrintToString(texts);
    const Activity& typed = steps.back();
    if (!c.kept) {
        EXPECT_EQ(typed.name(), kSecureTypeName) << testing::PrintToString(texts);
        EXPECT_FALSE(typed.enabled());
        for (const std::string& text : texts)
            EXPECT_EQ(text.find("\u201Cb"), std::string::npos) << testing::PrintToString(texts);
        return;
    }
    EXPECT_EQ(typed.name(), "Type \u201Cbc\u201D") << testing::PrintToString(texts);
    EXPECT_TRUE(typed.enabled());
    const auto aimed = ElementSnapshot::from(typed);
    ASSERT_TRUE(aimed) << testing::PrintToString(texts);
    EXPECT_EQ(aimed->role, "AXTextField");
    EXPECT_EQ(aimed->title, "Login");
}

INSTANTIATE_TEST_SUITE_P(Fields, PageFocusTest, testing::ValuesIn(kPageFocusCases),
                         [](const testing::TestParamInfo<PageFocusCase>& info) { return info.param.name; });

// A browser that runs its pages in processes of their own answers with the focus it knows of, which the
// page may already have moved for the clicks it took in: the keys typed next went to the field clicked,
// not the one still named. Only the named element's text can tell where they went; typed into another,
// they are a secure step whatever the browser announces, late or never.
TEST_F(RecorderTest, KeysAnElementOfAPageDoesNotShowAreSecure) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        bool clickedAway;       // the keys went to another field, clicked after the named one
        bool staleAnnouncement; // the browser names an element clicked earlier before the keys
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"typed into the field named", false, false, "QZ"},
        {"typed into a field clicked after it, named never", true, false, std::nullopt},
        {"typed into a field clicked after a box the browser names late", true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeElement& page = document.addChild("AXWebArea").title("Sign in").frame(Rect{0, 300, 600, 200});
        FakeElement& first = page.addChild("AXTextField").title("Login").frame(Rect{100, 320, 200, 30});
        FakeElement& box = page.addChild("AXCheckBox").title("Show").frame(Rect{100, 360, 20, 20});
        FakeElement& other = page.addChild("AXTextField").frame(Rect{100, 400, 200, 30});
        first.set(kAXValue, "Ada");
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        ASSERT_TRUE(recorder->start());
        fake.focus(first);
        user(userClick({200, 335}));
        FakeElement& into = c.clickedAway ? other : first;
        if (c.clickedAway) {
            user(userClick({110, 370}));
            user(userClick({200, 415}));
            if (c.staleAnnouncement) fake.focus(box);
        }
        std::string shown = c.clickedAway ? "" : "Ada";
        std::uint16_t keyCode = 12;
        for (const char character : std::string("QZ")) {
            shown += character;
            into.setAt(fake.elapsed() + milliseconds(1), kAXValue, shown);
            fake.userInput(userKey(keyCode++, std::string(1, character)));
        }
        const auto steps = recorder->stop();
        const auto texts = stepTexts(steps);
        ASSERT_FALSE(steps.empty()) << testing::PrintToString(texts);
        const Activity& typed = steps.back();
        if (c.kept) {
            EXPECT_EQ(typed.name(), "Type \u201C" + *c.kept + "\u201D") << testing::PrintToString(texts);
            EXPECT_TRUE(typed.enabled());
        } else {
            EXPECT_EQ(typed.name(), kSecureTypeName) << testing::PrintToString(texts);
            for (const std::string& text : texts)
                EXPECT_EQ(text.find_first_of("QZ"), std::string::npos) << text;
        }
        page.disappearAt(fake.elapsed());
    }
}

// A browser may answer for a key typed into a page's field only once the person has gone on (ticked a box
// beside it): the answer names the box, focused by then, and the page's field has lost its caret. The key
// is the field's when its text shows it, and a secure step when it does not.
TEST_F(RecorderTest, AKeyABrowserAnswersForAfterThePersonWentOnIsTheFieldsThatShowsIt) {
    struct Case {
        const char* name;
        bool shown;
    };
    for (const Case& c : {Case{"the field shows the key", true}, Case{"it does not", false}}) {
        SCOPED_TRACE(c.name);
        FakeElement* box = nullptr;
        auto [page, field] = loginTypedInto([&](FakeElement& page) {
            box = &page.addChild("AXCheckBox").title("Show").frame(Rect{100, 360, 20, 20});
        });
        fake.together([&] {
            if (c.shown) field.set(kAXValue, "bc");
            fake.userInput(userKey(8, "c"));
            fake.focus(*box);
            fake.userInput(userClick({110, 370}));
        });
        const auto steps = recorder->stop();
        const auto texts = stepTexts(steps);
        ASSERT_EQ(steps.size(), c.shown ? 3u : 4u) << testing::PrintToString(texts);
        EXPECT_TRUE(steps.back().name().starts_with("Click \u201CShow\u201D"))
            << testing::PrintToString(texts);
        if (c.shown) {
            EXPECT_EQ(steps[1].name(), "Type \u201Cbc\u201D") << testing::PrintToString(texts);
            const auto aimed = ElementSnapshot::from(steps[1]);
            ASSERT_TRUE(aimed) << testing::PrintToString(texts);
            EXPECT_EQ(aimed->title, "Login");
        } else {
            EXPECT_EQ(steps[1].name(), "Type \u201Cb\u201D") << testing::PrintToString(texts);
            EXPECT_EQ(steps[2].name(), kSecureTypeName) << testing::PrintToString(texts);
        }
        page.disappearAt(fake.elapsed());
    }
}

// A key a page's field did not show in time may show there later: that echo is not a later key's like it,
// typed after a click elsewhere that the browser had not yet named. Nothing more of the line is kept once a
// key of it was not shown.
TEST_F(RecorderTest, AKeysLateEchoIsNotTakenForALaterKeyLikeIt) {
    FakeElement& page = document.addChild("AXWebArea").title("Sign in").frame(Rect{0, 300, 600, 200});
    FakeElement& field = page.addChild("AXTextField").title("Login").frame(Rect{100, 320, 200, 30});
    ASSERT_TRUE(recorder->start());
    fake.focus(field);
    user(userClick({200, 335}));
    field.set(kAXValue, "a");
    user(userKey(0, "a"));
    user(userKey(11, "b"));
    user(userClick({300, 450}));
    fake.together([&] {
        field.set(kAXValue, "ab");
        fake.userInput(userKey(11, "b"));
    });
    const auto steps = recorder->stop();
    const auto texts = stepTexts(steps);
    ASSERT_EQ(steps.size(), 4u) << testing::PrintToString(texts);
    EXPECT_EQ(steps[1].name(), kSecureTypeName) << testing::PrintToString(texts);
    EXPECT_EQ(steps[3].name(), kSecureTypeName) << testing::PrintToString(texts);
}

// A page that shows its password replaces the password field by a text field in its place, and a browser may
// name that field only after it answered for the first key typed there, as if the key had opened it from the
// field typed into before. The keys are a secure step: the new field stands in a password field's place,
// whatever element the first key's step is described by.
TEST_F(RecorderTest, KeysIntoATextFieldThatReplacedAPasswordFieldAreSecureHoweverTheBrowserNamesIt) {
    // The first key alone, and a key after it, which the browser names in the new field.
    for (const std::string typed : {"Q", "QZ"}) {
        SCOPED_TRACE(typed);
        FakeElement* hidden = nullptr;
        auto [page, login] = loginTypedInto([&](FakeElement& page) {
            hidden = &page.addChild("AXTextField")
                          .subrole("AXSecureTextField")
                          .title("Password")
                          .frame(Rect{100, 400, 200, 30});
        });
        FakeElement* shown = nullptr;
        fake.together([&] {
            fake.userInput(userKey(12, "Q"));
            hidden->disappearAt(fake.elapsed());
            shown = &page.addChild("AXTextField").title("Password").frame(Rect{100, 400, 200, 30});
            shown->set(kAXValue, "Q");
            fake.focus(*shown);
        });
        if (typed.size() > 1) {
            shown->set(kAXValue, typed);
            user(userKey(13, typed.substr(1)));
        }
        const auto steps = recorder->stop();
        const auto texts = stepTexts(steps);
        ASSERT_EQ(steps.size(), 3u) << testing::PrintToString(texts);
        EXPECT_EQ(steps[1].name(), "Type \u201Cb\u201D") << testing::PrintToString(texts);
        EXPECT_EQ(steps[2].name(), kSecureTypeName) << testing::PrintToString(texts);
        EXPECT_EQ(texts[2].find_first_of(typed), std::string::npos) << texts[2];
        page.disappearAt(fake.elapsed());
    }
}

// What a field is, is read in the application's answers for each key, never remembered: a field made a
// password field in place (a Return, a "show password" switch turned off) keeps what is typed next, and
// one that was a password field at any moment stays one (shown while the password is typed). Keys with
// no element named by the focus are never in the clear either.
TEST_F(RecorderTest, ATextIsKeptOnlyWhileItsFieldIsReadAsPlainAndWasNeverAPasswordField) {
    const auto hide = [&] { name.subrole("AXSecureTextField"); };
    const auto show = [&] { name.remove(kAXSubrole); };
    struct Case {
        const char* name;
        std::function<void()> before;  // before the first key
        std::function<void()> between; // after the first key
        std::string typed;
        std::string secret; // no character of it may be in any step
    };
    const Case cases[] = {
        {"made a password field in place", [&] { fake.focus(name); }, hide, "bQZ", "QZ"},
        {"shown before the typing, after a click found it hidden",
         [&] {
             fake.focus(name);
             hide();
             user(userClick({150, 215}));
             show();
         },
         [] {}, "QZJ", "QZJ"},
        {"shown while it is typed into",
         [&] {
             fake.focus(name);
             hide();
         },
         show, "QZJ", "QZJ"},
        {"no element has the focus", [&] { fake.makeActive(std::nullopt); }, [] {}, "QZJ", "QZJ"},
        // The switch that shows a password field shows the window's other one too, a confirmation never
        // read hidden.
        {"a confirmation shown with the password",
         [&] {
             fake.focus(password);
             user(userClick({150, 265}));
             password.remove(kAXSubrole);
         },
         [&] {
             fake.focus(name);
             user(userClick({150, 215}));
         },
         "QZJ", "QZJ"},
        // Both hidden when the recording met the window, then shown by a switch that takes the focus: the
        // confirmation is known from the window's own fields, though it was never read hidden nor its
        // companion read shown.
        {"a confirmation shown by a switch that takes the focus, after the password was typed",
         [&] {
             hide();
             fake.focus(password);
         },
         [&] {
             show();
             password.remove(kAXSubrole);
             fake.focus(ok);
             user(userClick({120, 110}));
             fake.focus(name);
             user(userClick({150, 215}));
         },
         "QZJ", "QZJ"},
        {"a confirmation shown by a switch clicked first",
         [&] {
             hide();
             fake.focus(ok);
             user(userClick({120, 110}));
             show();
             password.remove(kAXSubrole);
             fake.focus(name);
             user(userClick({150, 215}));
         },
         [] {}, "QZJ", "QZJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        password.subrole("AXSecureTextField");
        fake.focus(ok);
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        ASSERT_TRUE(recorder->start());
        c.before();
        user(userKey(11, c.typed.substr(0, 1)));
        c.between();
        for (const char character : c.typed.substr(1))
            user(userKey(12, std::string(1, character)));
        const auto steps = recorder->stop();
        const auto texts = stepTexts(steps);
        for (const Activity& step : steps) {
            const JSONValue* text = step.property("text");
            for (const std::string& shown : {step.name(), text && text->asString() ? *text->asString() : ""})
                EXPECT_EQ(shown.find_first_of(c.secret), std::string::npos) << testing::PrintToString(texts);
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().name(), kSecureTypeName) << testing::PrintToString(texts);
        EXPECT_FALSE(steps.back().enabled());
    }
}

// A page that shows a password by switching its input's type gives the field a new object: what is
// typed into the object that took the password field's place (its frame, or its title) is secret, and
// the name field beside it keeps its text.
TEST_F(RecorderTest, AFieldThatTakesAPasswordFieldsPlaceStaysSecret) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
        Rect frame;
    };
    const Case cases[] = {
        {"the same frame and title", "Password", Rect{100, 250, 200, 30}},
        {"the same frame, untitled", std::nullopt, Rect{100, 250, 200, 30}},
        {"the same title, moved", "Password", Rect{100, 300, 260, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.focus(ok);
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        ASSERT_TRUE(recorder->start());
        fake.focus(password);
        user(userKey(11, "Q"));
        // The field is replaced by a plain one, which takes the focus.
        password.disappearAt(fake.elapsed());
        FakeElement& shown = document.addChild("AXTextField").frame(c.frame).appearAt(fake.elapsed());
        if (c.title) shown.title(*c.title);
        wait(std::chrono::milliseconds(1));
        fake.focus(shown);
        user(userClick({c.frame.midX(), c.frame.midY()}));
        user(userKey(12, "Z"));
        user(userKey(13, "J"));
        fake.focus(name);
        user(userClick({150, 215}));
        user(userKey(14, "a"));
        user(userKey(15, "b"));
        const auto steps = recorder->stop();
        const auto texts = stepTexts(steps);
        for (const Activity& step : steps) {
            const JSONValue* text = step.property("text");
            for (const std::string& shownText :
                 {step.name(), text && text->asString() ? *text->asString() : ""})
                EXPECT_EQ(shownText.find_first_of("QZJ"), std::string::npos) << testing::PrintToString(texts);
        }
        ASSERT_FALSE(steps.empty());
        const JSONValue* last = steps.back().property("text");
        ASSERT_TRUE(last && last->asString()) << testing::PrintToString(texts);
        EXPECT_EQ(*last->asString(), "ab");
        EXPECT_TRUE(steps.back().enabled());
        // The next case starts from the page as it was.
        password.disappearAt(FakeDesktop::Duration::max());
        shown.disappearAt(fake.elapsed());
    }
}

// A terminal shows what its program writes: a key's text is kept only when the line read after the key
// was taken in is the line read before it with the key's text added. Each key here is answered by the
// program after `echo` (none: not at all), with the line `respond` makes of the line and the key.
class TerminalTest : public RecorderTest {
protected:
    TerminalTest()
        : terminal(document.addChild("AXTextArea").subrole("AXTerminal").frame(Rect{100, 300, 400, 200})) {}

    // The key, which the program answers after `echo` with the line it makes.
    void typeInto(std::uint16_t keyCode, const std::string& characters, std::optional<Clock::Duration> echo,
                  const std::function<std::string(const std::string&, const std::string&)>& respond) {
        const auto value = terminal.current(kAXValue);
        const std::string text = value ? std::get<std::string>(*value) : std::string();
        if (echo) terminal.setAt(fake.elapsed() + *echo, kAXValue, respond(text, characters));
        user(userKey(keyCode, characters));
    }

    // A fresh recording of `keys` typed at `prompt`, one key after the other, each answered as `respond`
    // makes the line after `echo`.
    std::vector<Activity>
    typeAtPrompt(const std::string& prompt, const std::string& keys, std::optional<Clock::Duration> echo,
                 const std::function<std::string(const std::string&, const std::string&)>& respond) {
        terminal.set(kAXValue, "$ ./ask\n" + prompt);
        fake.focus(terminal);
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        EXPECT_TRUE(recorder->start());
        user(userClick({300, 400}));
        std::uint16_t keyCode = 11;
        for (const char character : keys)
            typeInto(keyCode++, std::string(1, character), echo, respond);
        return recorder->stop();
    }

    // The click and one typing step: `kept` as its text, or a disabled secure step when none, with none of
    // the characters typed in any step.
    static void expectTyping(const std::vector<Activity>& steps, const std::optional<std::string>& kept,
                             const std::string& typed) {
        const auto texts = stepTexts(steps);
        ASSERT_EQ(steps.size(), 2U) << testing::PrintToString(texts);
        if (kept) {
            const JSONValue* text = steps.back().property("text");
            ASSERT_TRUE(text && text->asString()) << testing::PrintToString(texts);
            EXPECT_EQ(*text->asString(), *kept);
            EXPECT_TRUE(steps.back().enabled());
            return;
        }
        EXPECT_EQ(steps.back().name(), kSecureTypeName) << testing::PrintToString(texts);
        EXPECT_FALSE(steps.back().enabled());
        for (const std::string& shown : texts)
            EXPECT_EQ(shown.find_first_of(typed), std::string::npos) << shown;
    }

    FakeElement& terminal;
};

[[nodiscard]] std::string echoed(const std::string& text, const std::string& key) {
    return text + key;
}

TEST_F(TerminalTest, AKeysTextIsKeptOnlyWhenTheTerminalShowsItAdded) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::string prompt;
        std::optional<Clock::Duration> echo;
        std::function<std::string(const std::string&, const std::string&)> respond;
        bool shown;
    };
    const Case cases[] = {
        {"echoed at once", "bash$ ", milliseconds(1), echoed, true},
        {"echoed late, within the bound", "bash$ ", milliseconds(300), echoed, true},
        {"not echoed", "Password: ", std::nullopt, echoed, false},
        {"echoed past the bound", "bash$ ", Recorder::kEchoBound + milliseconds(500), echoed, false},
        // The line ends with the key's character before it is typed.
        {"not echoed after a prompt ending with the character", "PIN Q", std::nullopt, echoed, false},
        {"the line redrawn with the key in it", "bash$ ", milliseconds(1),
         [](const std::string&, const std::string& key) { return "(reverse-i-search)`" + key + "': "; },
         false},
        {"written besides the key", "bash$ ", milliseconds(1),
         [](const std::string& text, const std::string& key) { return text + key + "*"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectTyping(typeAtPrompt(c.prompt, "QZJ", c.echo, c.respond),
                     c.shown ? std::optional<std::string>("QZJ") : std::nullopt, "QZJ");
    }
}

// A program that reads a password without echo, then a command line with it: the password's line is
// secure to its Return, and the next line, shown as typed, is kept.
TEST_F(TerminalTest, ALineShownAfterAHiddenOneIsKept) {
    using std::chrono::milliseconds;
    terminal.set(kAXValue, "$ ./ask\nPassword: ");
    fake.focus(terminal);
    ASSERT_TRUE(recorder->start());
    user(userClick({300, 400}));
    for (const char character : std::string("QZJ"))
        typeInto(11, std::string(1, character), std::nullopt, echoed);
    typeInto(36, "\r", milliseconds(1),
             [](const std::string& text, const std::string&) { return text + "\nCommand: "; });
    for (const char character : std::string("ls"))
        typeInto(12, std::string(1, character), milliseconds(1), echoed);
    typeInto(36, "\r", milliseconds(1),
             [](const std::string& text, const std::string&) { return text + "\n"; });
    const auto steps = recorder->stop();
    const auto texts = stepTexts(steps);
    std::vector<std::string> names;
    for (const Activity& step : steps)
        names.push_back(step.name());
    ASSERT_EQ(names.size(), 5U) << testing::PrintToString(texts);
    EXPECT_EQ(names[1], kSecureTypeName);
    EXPECT_EQ(names[2], "Press Return");
    EXPECT_EQ(names[4], "Press Return");
    const JSONValue* command = steps[3].property("text");
    ASSERT_TRUE(command && command->asString()) << testing::PrintToString(texts);
    EXPECT_EQ(*command->asString(), "ls");
    EXPECT_TRUE(steps[3].enabled());
    for (const std::string& shown : texts)
        EXPECT_EQ(shown.find_first_of("QZJ"), std::string::npos) << shown;
}

// A program that reads a password may show a "*" for every key: a "*" typed there seems shown. It is kept
// only on a line that showed an earlier key as itself, as a shell's command line with a pattern does.
TEST_F(TerminalTest, AMaskCharacterIsShownOnlyAfterAKeyShownAsItself) {
    using std::chrono::milliseconds;
    const auto masked = [](const std::string& text, const std::string&) { return text + "*"; };
    struct Case {
        const char* name;
        std::string prompt;
        std::string keys;
        std::function<std::string(const std::string&, const std::string&)> respond;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"a password beginning with the mask, masked", "Password: ", "*QZ", masked, std::nullopt},
        {"a password of masks only, masked", "Password: ", "**", masked, std::nullopt},
        {"a password with the mask in its middle, masked", "Password: ", "Q*Z", masked, std::nullopt},
        {"a command line with a pattern, echoed", "bash$ ", "ls *", echoed, "ls *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectTyping(typeAtPrompt(c.prompt, c.keys, milliseconds(1), c.respond), c.kept, c.keys);
    }
}

// An application that stops answering cannot hold the window when the recording stops: what is still
// in doubt then is taken without asking, its keys as secure typing.
TEST_F(BusyApplicationTest, StoppingDoesNotWaitForAnApplicationThatStoppedAnswering) {
    ASSERT_TRUE(busy->start());
    fake.focus(name);
    user(userKey(11, "b"));
    whileBusy(userKey(12, "Q"));
    fake.userInput(userKey(6, "Z"));
    // The gate stays closed: without the stop's own bound this would wait for it for ever.
    const auto steps = busy->stop();
    gate.open();
    std::vector<std::string> names;
    for (const Activity& step : steps)
        names.push_back(step.name());
    EXPECT_EQ(names, std::vector<std::string>{kSecureTypeName}) << testing::PrintToString(stepTexts(steps));
    EXPECT_FALSE(holdsAPasswordCharacter(steps));
}

// The fake desktop's accessibility as it is, for a test to change one answer of.
class ForwardedTree : public AccessibilityTree {
public:
    explicit ForwardedTree(AccessibilityTree& tree)
        : m_tree(tree) {}

    FocusAnswer answeredFocusIdentity() override { return m_tree.answeredFocusIdentity(); }
    AXElement systemWide() override { return m_tree.systemWide(); }
    AXElement applicationElement(std::int32_t pid) override { return m_tree.applicationElement(pid); }
    std::optional<AXAttributeValue> attribute(const AXElement& element, std::string_view name) override {
        return m_tree.attribute(element, name);
    }
    AXRead read(const AXElement& element, std::string_view name) override {
        return m_tree.read(element, name);
    }
    std::optional<bool> isSettable(const AXElement& element, std::string_view name) override {
        return m_tree.isSettable(element, name);
    }
    bool setAttribute(const AXElement& element, std::string_view name,
                      const AXAttributeValue& value) override {
        return m_tree.setAttribute(element, name, value);
    }
    bool performAction(const AXElement& element, std::string_view action) override {
        return m_tree.performAction(element, action);
    }
    std::optional<AXElement> elementAt(Point point, bool menus,
                                       const std::optional<std::string>& window) override {
        return m_tree.elementAt(point, menus, window);
    }
    std::int32_t processId(const AXElement& element) override { return m_tree.processId(element); }
    std::optional<std::string> focusIdentity() override { return m_tree.focusIdentity(); }
    FocusMark focusMark() override { return m_tree.focusMark(); }
    std::optional<std::vector<std::string>> focusMovesSince(const FocusMark& mark,
                                                            std::uint64_t count) override {
        return m_tree.focusMovesSince(mark, count);
    }
    void noteFocus(std::chrono::milliseconds bound) override { m_tree.noteFocus(bound); }
    std::unique_ptr<AXTreeWalk> walk(const AXElementList& start, std::string_view role,
                                     AXTreeWalk::Reads reads, AXTreeWalk::Keep keep, int elementLimit,
                                     int depthLimit) override {
        return m_tree.walk(start, role, reads, std::move(keep), elementLimit, depthLimit);
    }
    std::optional<std::string> focusedWindow() override { return m_tree.focusedWindow(); }
    std::optional<AXElement> windowNamed(std::string_view window) override {
        return m_tree.windowNamed(window);
    }
    std::optional<std::string> focusNameIn(std::string_view window, const AXElement& element) override {
        return m_tree.focusNameIn(window, element);
    }
    std::optional<std::string> lineBeforeCaret(std::string_view identity) override {
        return m_tree.lineBeforeCaret(identity);
    }
    std::optional<AXElement> elementNamed(std::string_view identity) override {
        return m_tree.elementNamed(identity);
    }

private:
    AccessibilityTree& m_tree;
};

// The fake desktop's accessibility, but for an application that answers whether it has taken its input in
// only after a pause each time, as a busy one, or one running again after a stall, does. As a real
// desktop's, an answer still awaited ends unanswered at the caller's bound stop.
class SlowAnswers final : public ForwardedTree {
public:
    SlowAnswers(AccessibilityTree& tree, std::chrono::milliseconds pause)
        : ForwardedTree(tree)
        , m_pause(pause) {}

    FocusAnswer answeredFocusIdentity() override {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        const std::stop_token stop = boundStop();
        never.wait_for(lock, stop, m_pause, [] { return false; });
        if (stop.stop_requested()) return {};
        return ForwardedTree::answeredFocusIdentity();
    }

private:
    std::chrono::milliseconds m_pause;
};

// An application that answers, but too slowly for the keys typed last to be decided within the stop's
// bound, cannot hold the stop either, whether it answered all along or runs again only once the stop
// has begun: each answer takes half the bound, and the keys need several more answers than two. The
// stop would wait for those answers as long as they keep coming, and then keep the typing in the clear;
// it takes the keys as secure typing instead, and loses none of them.
struct SlowApplicationCase {
    std::string name;
    bool resumesDuringTheStop;
};

const SlowApplicationCase kSlowApplicationCases[] = {{"AnsweringSlowly", false},
                                                     {"ResumingDuringTheStop", true}};

class SlowApplicationTest : public BusyApplicationTest,
                            public testing::WithParamInterface<SlowApplicationCase> {
protected:
    SlowAnswers slow{services.accessibility, Recorder::kStopBound / 2};
    Recorder slowRecorder{Desktop{slow, services.workspace, services.clipboard, services.screens, gate,
                                  services.inputSource, services.capture, services.textRecognition,
                                  services.secrets, services.permissions, services.clock, services.dialogs},
                          mainQueue};
};

TEST_P(SlowApplicationTest, AnApplicationTooSlowForTheLastKeysDoesNotHoldTheStop) {
    ASSERT_TRUE(slowRecorder.start());
    fake.focus(name);
    fake.userInput(userKey(11, "b"));
    slowRecorder.awaitInputTaken();
    gate.close();
    fake.userInput(userKey(12, "Q"));
    ASSERT_TRUE(gate.waitUntilEntered())
        << "the recorder never asked whether the application took the key in";
    fake.userInput(userKey(6, "Z"));
    std::vector<Activity> steps;
    if (GetParam().resumesDuringTheStop) {
        std::thread stopper([&] { steps = slowRecorder.stop(); });
        gate.open();
        stopper.join();
    } else {
        gate.open();
        steps = slowRecorder.stop();
    }
    std::vector<std::string> names;
    for (const Activity& step : steps)
        names.push_back(step.name());
    EXPECT_EQ(names, std::vector<std::string>{kSecureTypeName}) << testing::PrintToString(stepTexts(steps));
    EXPECT_FALSE(holdsAPasswordCharacter(steps));
}

INSTANTIATE_TEST_SUITE_P(Applications, SlowApplicationTest, testing::ValuesIn(kSlowApplicationCases),
                         [](const testing::TestParamInfo<SlowApplicationCase>& info) {
                             return info.param.name;
                         });

// The recording keys are the recorder's as far as it holds them (alone or with one modifier); with more
// modifiers they reach the application, which may act on them, and are recorded as its input.
TEST_F(RecorderTest, ARecordingKeyWithMoreModifiersThanTheHoldIsTheApplicationsInput) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userKey(kF6, std::nullopt, {.control = true}));
    user(userKey(kF5, std::nullopt, {.shift = true}));
    user(userKey(kF6, std::nullopt, {.control = true, .shift = true}));
    user(userKey(kF5, std::nullopt, {.alt = true, .shift = true}));
    const auto steps = recorder->stop();
    mainQueue.runAll();
    EXPECT_EQ(stopKeys, 1);
    EXPECT_EQ(pauseKeys, 1);
    EXPECT_EQ(steps.size(), 2u) << testing::PrintToString(stepTexts(steps));
}

TEST_F(RecorderTest, AKeysTextIsCutToEightUTF16Units) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    // Five characters outside the basic plane: ten units, of which four characters fit.
    user(userKey(kNoKeyCode, "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604"));
    user(userKey(kNoKeyCode, "abcdefghij"));
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(*steps[0].property("text")->asString(),
              std::string("\U0001F600\U0001F601\U0001F602\U0001F603abcdefgh"));
}

TEST_F(RecorderTest, InsertedStepsFollowPendingTypingAndAreCounted) {
    ASSERT_TRUE(recorder->start());
    fake.focus(name);
    user(userKey(kKeyH, "h"));
    recorder->insert(RecordingAssembler::typeStep("entered", std::nullopt, std::nullopt));
    recorder->awaitInputTaken();
    mainQueue.runAll();
    EXPECT_EQ(counts.back(), 2u);
    const auto steps = recorder->stop();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(*steps[0].property("text")->asString(), std::string("h"));
    EXPECT_EQ(*steps[1].property("text")->asString(), std::string("entered"));
}

TEST_F(RecorderTest, StartingAgainBeginsAnEmptyRecording) {
    ASSERT_TRUE(recorder->start());
    user(userClick({120, 110}));
    recorder->setPaused(true);
    ASSERT_TRUE(recorder->start());
    user(userClick({120, 110}));
    EXPECT_EQ(recorder->stop().size(), 1u);
}

TEST_F(RecorderTest, StartFailsWhenInputCannotBeWatched) {
    fake.setPermission(Permission::inputMonitoring, false);
    EXPECT_FALSE(recorder->start());
    user(userClick({120, 110}));
    EXPECT_TRUE(recorder->stop().empty());
}

TEST_F(RecorderTest, TheRecordingKeysAreTheRecordersWhileARecordingRunsHoweverItEnds) {
    const std::vector<std::uint16_t> recordingKeys{kF5, kF6};
    const std::vector<std::uint16_t> none;
    const struct {
        const char* name;
        std::function<void()> then;
        const std::vector<std::uint16_t>& held;
    } cases[] = {
        {"stopped", [&] { (void)recorder->stop(); }, none},
        {"paused", [&] { recorder->setPaused(true); }, recordingKeys},
        {"started again", [&] { EXPECT_TRUE(recorder->start()); }, recordingKeys},
        {"destroyed", [&] { recorder.reset(); }, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
        EXPECT_TRUE(fake.reservedKeys().empty());
        ASSERT_TRUE(recorder->start());
        EXPECT_EQ(fake.reservedKeys(), recordingKeys);
        c.then();
        EXPECT_EQ(fake.reservedKeys(), c.held);
        recorder.reset();
        EXPECT_TRUE(fake.reservedKeys().empty());
    }
    // A start that cannot listen takes nothing.
    recorder = std::make_unique<Recorder>(fake.desktop(), mainQueue);
    fake.setPermission(Permission::inputMonitoring, false);
    EXPECT_FALSE(recorder->start());
    EXPECT_TRUE(fake.reservedKeys().empty());
}

TEST_F(RecorderTest, RecordingKeysThatAnotherProgramHoldsStillWorkAndAreReportedOnce) {
    fake.holdKeysElsewhere({kF6});
    testing::internal::CaptureStderr();
    const bool started = recorder->start();
    user(userKey(kF6, std::nullopt));
    user(userKey(kF6, std::nullopt));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    EXPECT_EQ(fake.reservedKeys(), std::vector<std::uint16_t>{kF5});
    EXPECT_EQ(said, "orvo-vantrel: F6 is held by another program; it still works as a recording key, but "
                    "reaches that program too\n");
    mainQueue.runAll();
    EXPECT_EQ(stopKeys, 2);

    (void)recorder->stop();
    fake.holdKeysElsewhere({kF5, kF6});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(recorder->start());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orvo-vantrel: F5 and F6 are held by another program; they still work as recording keys, but "
              "reach that program too\n");
    EXPECT_TRUE(fake.reservedKeys().empty());
}

TEST_F(RecorderTest, CallbacksQueuedForARecorderThatIsGoneDoNothing) {
    ASSERT_TRUE(recorder->start());
    user(userClick({120, 110}));
    user(userKey(kF6, std::nullopt));
    recorder.reset();
    EXPECT_EQ(mainQueue.runAll(), 2u);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(stopKeys, 0);
}

TEST_F(RecorderTest, TheEscapeWatcherServesOnlyTheUsersEscape) {
    EscapeWatcher watcher(fake.desktop().inputSource, mainQueue);
    int escapes = 0;
    watcher.start([&] { ++escapes; });
    ASSERT_TRUE(watcher.isWatching());
    driver.press(KeyChord({}, "escape"), stop());
    user(userKey(kKeyH, "h"));
    user(userKey(kEscape, "\x1B"));
    user(userKey(kEscape, "\x1B"));
    EXPECT_EQ(escapes, 0);
    mainQueue.runAll();
    EXPECT_EQ(escapes, 2);
    watcher.stop();
    user(userKey(kEscape, "\x1B"));
    mainQueue.runAll();
    EXPECT_EQ(escapes, 2);

    fake.setPermission(Permission::inputMonitoring, false);
    watcher.start([&] { ++escapes; });
    EXPECT_FALSE(watcher.isWatching());
}

// An input source that hands the test's input to its handler on a listening thread of its own, and a
// clock that holds that thread at the start of the recorder's work until the test lets it go.
class ThreadedSource final : public InputSource {
public:
    class Listening final : public InputListening {
    public:
        Listening(ThreadedSource& source, std::function<void(const ObservedInput&)> handler)
            : m_source(source)
            , m_thread([this, handler = std::move(handler)](std::stop_token stop) { run(stop, handler); }) {}
        ~Listening() override {
            {
                const std::lock_guard lock(m_source.m_mutex);
                m_source.m_ending = true;
            }
            m_source.m_changed.notify_all();
            m_thread.request_stop();
            m_thread.join();
        }

    private:
        void run(std::stop_token stop, const std::function<void(const ObservedInput&)>& handler) {
            std::unique_lock lock(m_source.m_mutex);
            while (m_source.m_changed.wait(lock, stop, [&] { return !m_source.m_inputs.empty(); })) {
                const ObservedInput input = m_source.m_inputs.front();
                m_source.m_inputs.pop_front();
                lock.unlock();
                handler(input);
                lock.lock();
            }
        }
        ThreadedSource& m_source;
        std::jthread m_thread;
    };

    std::unique_ptr<InputListening> listen(std::function<void(const ObservedInput&)> handler) override {
        return std::make_unique<Listening>(*this, std::move(handler));
    }
    void push(const ObservedInput& input) {
        {
            const std::lock_guard lock(m_mutex);
            m_inputs.push_back(input);
        }
        m_changed.notify_all();
    }
    void waitUntilEnding() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ending; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<ObservedInput> m_inputs;
    bool m_ending = false;
};

class GatedClock final : public Clock {
public:
    explicit GatedClock(Clock& clock)
        : m_clock(clock) {}
    TimePoint now() override {
        m_gate.pass();
        return m_clock.now();
    }
    void sleep(Duration duration, const std::stop_token& stop) override { m_clock.sleep(duration, stop); }
    bool waitUntilEntered() { return m_gate.waitUntilEntered(); }
    void open() { m_gate.open(); }

private:
    Clock& m_clock;
    Gate m_gate{false};
};

TEST_F(RecorderTest, StopWaitsForTheInputBeingHandled) {
    ThreadedSource source;
    GatedClock clock(fake.desktop().clock);
    Desktop desktop = fake.desktop();
    Desktop gated{desktop.accessibility,
                  desktop.workspace,
                  desktop.clipboard,
                  desktop.screens,
                  desktop.input,
                  source,
                  desktop.capture,
                  desktop.textRecognition,
                  desktop.secrets,
                  desktop.permissions,
                  clock,
                  desktop.dialogs};
    Recorder threaded(gated, mainQueue);
    ASSERT_TRUE(threaded.start());
    source.push(userClick({120, 110}));
    clock.waitUntilEntered();

    std::vector<Activity> steps;
    std::thread stopper([&] { steps = threaded.stop(); });
    source.waitUntilEnding();
    clock.open();
    stopper.join();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].type(), "click");
}

// The fake desktop's workspace with the person's pointer resting on one point, as the window system tells
// it, so that the recorder watches it. The pointer thread can be held where it next asks which process
// owns the window there, until the test lets it go.
class RestingPointer final : public Workspace {
public:
    RestingPointer(Workspace& workspace, Point at)
        : m_workspace(workspace)
        , m_at(at) {}

    std::optional<Point> pointerLocation() override { return m_at; }
    std::optional<std::int32_t> processAt(Point point) override {
        {
            std::unique_lock lock(m_mutex);
            if (m_holdNext) {
                m_holdNext = false;
                m_held = true;
                m_changed.notify_all();
                m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return !m_held; });
            }
        }
        return m_workspace.processAt(point);
    }
    /// The next ask is held until `release`.
    void holdNextAsk() {
        const std::lock_guard lock(m_mutex);
        m_holdNext = true;
    }
    /// False when nothing asked within ten seconds.
    bool waitUntilHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_held; });
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

    std::vector<RunningApplication> runningApplications() override {
        return m_workspace.runningApplications();
    }
    std::optional<RunningApplication> application(std::int32_t pid) override {
        return m_workspace.application(pid);
    }
    std::int32_t ownProcessId() override { return m_workspace.ownProcessId(); }
    std::optional<WindowAtPoint> windowAt(Point point) override { return m_workspace.windowAt(point); }
    std::optional<std::int32_t> focusedProcess() override { return m_workspace.focusedProcess(); }
    bool activate(std::int32_t pid) override { return m_workspace.activate(pid); }
    void unhide(std::int32_t pid) override { m_workspace.unhide(pid); }
    bool terminate(std::int32_t pid) override { return m_workspace.terminate(pid); }
    bool forceTerminate(std::int32_t pid) override { return m_workspace.forceTerminate(pid); }
    std::optional<std::string> applicationLocation(std::string_view bundleId) override {
        return m_workspace.applicationLocation(bundleId);
    }
    std::optional<std::string> applicationLocationNamed(std::string_view name) override {
        return m_workspace.applicationLocationNamed(name);
    }
    std::optional<RunningApplication> openApplication(const std::string& location,
                                                      const std::vector<std::string>& arguments,
                                                      bool activates) override {
        return m_workspace.openApplication(location, arguments, activates);
    }
    bool openURL(std::string_view url) override { return m_workspace.openURL(url); }

private:
    Workspace& m_workspace;
    const Point m_at;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_holdNext = false;
    bool m_held = false;
};

// The fake desktop's accessibility for an application slow to tell what lies at a point (a long list that
// the desktop searches by the extents of its rows), with a list under the pointer that the wheel scrolls.
// The lookups made slow answer only once their caller gives them up (its bound stop), as a real desktop's
// do, and nothing is answered to a caller that gave up; a lookup of the resting pointer looks through an
// open menu, a press's own looks through what the press opened.
class SlowPointLookups final : public ForwardedTree {
public:
    using ForwardedTree::ForwardedTree;

    std::optional<AXElement> elementAt(Point point, bool menus,
                                       const std::optional<std::string>& window) override {
        const std::stop_token stop = boundStop();
        std::unique_lock lock(m_mutex);
        if (menus ? m_restingSlow : m_pressSlow) {
            m_changed.wait_for(lock, stop, std::chrono::seconds(10), [] { return false; });
            return std::nullopt;
        }
        const Point shifted{point.x + m_scrolled.x, point.y + m_scrolled.y};
        lock.unlock();
        if (stop.stop_requested()) return std::nullopt;
        auto found = ForwardedTree::elementAt(shifted, menus, window);
        lock.lock();
        if (menus) ++m_restingAnswers;
        m_changed.notify_all();
        return found;
    }
    /// The list moves up by the amount: what lay that far below a point now lies at it.
    void scroll(Point by) {
        const std::lock_guard lock(m_mutex);
        m_scrolled = by;
        m_restingAnswers = 0;
    }
    void slowResting() {
        const std::lock_guard lock(m_mutex);
        m_restingSlow = true;
    }
    void slowPresses() {
        const std::lock_guard lock(m_mutex);
        m_pressSlow = true;
    }
    /// Waits until that many lookups that look through open menus (the resting pointer's, a scroll's)
    /// have been answered since the last scroll; false when they were not within ten seconds.
    bool waitForRestingAnswers(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_restingAnswers >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    Point m_scrolled;
    bool m_restingSlow = false;
    bool m_pressSlow = false;
    int m_restingAnswers = 0;
};

// A recorder over the slow application, on the real clock (the stop's bound is real time), with the
// pointer resting on the OK button, or not watched at all.
class RestingPointerTest : public RecorderTest {
protected:
    [[nodiscard]] Recorder& recorderWatching(bool pointer) {
        watching = std::make_unique<Recorder>(
            Desktop{slow, pointer ? static_cast<Workspace&>(resting) : services.workspace, services.clipboard,
                    services.screens, services.input, services.inputSource, services.capture,
                    services.textRecognition, services.secrets, services.permissions, clock,
                    services.dialogs},
            mainQueue);
        return *watching;
    }
    void user(Recorder& recording, const ObservedInput& input) {
        fake.userInput(input);
        recording.awaitInputTaken();
    }
    [[nodiscard]] static std::vector<Activity> clicksOf(const std::vector<Activity>& steps) {
        std::vector<Activity> clicks;
        std::copy_if(steps.begin(), steps.end(), std::back_inserter(clicks),
                     [](const Activity& step) { return step.type() == "click"; });
        return clicks;
    }
    static void expectClickOn(const std::vector<Activity>& steps, const std::string& title) {
        const std::vector<Activity> clicks = clicksOf(steps);
        ASSERT_EQ(clicks.size(), 1u) << testing::PrintToString(stepTexts(steps));
        EXPECT_TRUE(clicks[0].enabled());
        const auto clicked = ElementSnapshot::from(clicks[0]);
        ASSERT_TRUE(clicked) << clicks[0].name();
        EXPECT_EQ(clicked->title, title);
    }

    const Point at{120, 110};
    Desktop services = fake.desktop();
    SlowPointLookups slow{services.accessibility};
    RestingPointer resting{services.workspace, at};
    SteadyClock clock;
    std::unique_ptr<Recorder> watching;
};

// A press that comes while the pointer thread is about to look up the resting pointer again (a key
// changed what may lie there) is looked up first: the lookup of the resting pointer, slow in this
// application, would hold it past the stop that follows at once.
TEST_F(RestingPointerTest, APressIsLookedUpBeforeTheRestingPointerIsLookedUpAgain) {
    Recorder& recording = recorderWatching(true);
    fake.focus(name);
    ASSERT_TRUE(recording.start());
    ASSERT_TRUE(slow.waitForRestingAnswers(1)) << "the resting pointer was never looked up";
    user(recording, userKey(kKeyH, "h"));
    resting.holdNextAsk();
    ASSERT_TRUE(resting.waitUntilHeld()) << "the pointer thread never asked again";
    slow.slowResting();
    fake.userInput(userClick(at));
    resting.release();
    expectClickOn(recording.stop(), "OK");
}

// The wheel brings another element under the still pointer, and the person rests before clicking it:
// that rest is when it is looked up, so that a press whose own lookup the application is too slow for,
// stopped at once, still names it.
TEST_F(RestingPointerTest, WhatTheWheelBroughtUnderTheRestingPointerIsLookedUpBeforeThePress) {
    button(document, "Later", Rect{100, 400, 80, 30});
    Recorder& recording = recorderWatching(true);
    ASSERT_TRUE(recording.start());
    ASSERT_TRUE(slow.waitForRestingAnswers(1)) << "the resting pointer was never looked up";
    slow.scroll({0, 300});
    user(recording, userScroll(at, -3));
    // The scroll's own lookup, and the resting pointer's after it.
    EXPECT_TRUE(slow.waitForRestingAnswers(2)) << "what the wheel brought was not looked up while resting";
    slow.slowPresses();
    fake.userInput(userClick(at));
    expectClickOn(recording.stop(), "Later");
}

// A press whose element is still unknown when the stop's bound has passed: by its point alone a replay
// would act on whatever lies there then, and report success. It stays in the recording, where the
// person clicked, but disabled.
class CutPressTest : public RestingPointerTest, public testing::WithParamInterface<bool> {};

TEST_P(CutPressTest, APressTheStopLeftUnknownIsKeptDisabled) {
    Recorder& recording = recorderWatching(GetParam());
    slow.slowResting();
    slow.slowPresses();
    ASSERT_TRUE(recording.start());
    fake.userInput(userClick(at));
    const std::vector<Activity> steps = recording.stop();
    ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(stepTexts(steps));
    EXPECT_EQ(steps[0].type(), "click");
    EXPECT_EQ(steps[0].name(), "Click point");
    EXPECT_FALSE(steps[0].enabled());
    EXPECT_FALSE(ElementSnapshot::from(steps[0]));
}

INSTANTIATE_TEST_SUITE_P(Pointer, CutPressTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Watched") : std::string("NotWatched");
                         });

} // namespace
} // namespace vantrel::platformtest
