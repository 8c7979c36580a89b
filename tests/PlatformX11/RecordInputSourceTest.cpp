// tests/PlatformX11/RecordInputSourceTest.cpp: the RECORD listener on the session's display: xdotool plays
// the user, a connection of the test plays the program's own poster; the recorder and the Esc watcher
// on top of it.
#include "Platform/X11/RecordInputSource.h"

#include "App/GuiLink.h"
#include "Platform/EscapeWatcher.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Recorder.h"
#include "Platform/SteadyClock.h"
#include "TestSupport/StepText.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Recording/RecordingAssembler.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

constexpr std::uint8_t kLeftButton = 1;
constexpr xcb_keysym_t kEscapeSymbol = 0xFF1B;
constexpr xcb_keysym_t kF6Symbol = 0xFFC3;
constexpr std::int64_t kWaitMilliseconds = 10000;

// The threads of this process now.
std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

void postWithXdotool(const std::vector<std::string>& arguments) {
    const auto program = ProcessTools::find("xdotool");
    ASSERT_TRUE(program) << "xdotool is not installed";
    const auto result = ProcessTools::run(*program, arguments, {}, {});
    ASSERT_EQ(result.status, 0) << result.error;
}

// The program's own poster: an XTEST connection of the test's.
class Poster {
public:
    Poster()
        : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Poster() { xcb_disconnect(m_connection); }
    [[nodiscard]] std::uint32_t base() const { return xcb_get_setup(m_connection)->resource_id_base; }
    void post(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, x, y, 0);
    }
    void move(std::int16_t x, std::int16_t y) { post(XCB_MOTION_NOTIFY, 0, x, y); }
    void click(std::uint8_t button) {
        post(XCB_BUTTON_PRESS, button);
        post(XCB_BUTTON_RELEASE, button);
    }
    void key(std::uint8_t keycode) {
        post(XCB_KEY_PRESS, keycode);
        post(XCB_KEY_RELEASE, keycode);
    }
    /// The first key code whose unshifted symbol is the keysym.
    [[nodiscard]] std::uint8_t keycode(xcb_keysym_t symbol) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        std::uint8_t found = 0;
        if (reply != nullptr) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
            for (int key = 0; key < count && found == 0; ++key)
                if (symbols[key * reply->keysyms_per_keycode] == symbol)
                    found = static_cast<std::uint8_t>(setup->min_keycode + key);
            std::free(reply);
        }
        return found;
    }
    void flush() { xcb_flush(m_connection); }

private:
    xcb_connection_t* m_connection;
};

// Keeps what a listen hands over; the test waits until enough has arrived.
class Heard {
public:
    std::function<void(const ObservedInput&)> handler() {
        return [this](const ObservedInput& input) {
            const std::lock_guard lock(m_mutex);
            m_inputs.push_back(input);
            m_changed.notify_all();
        };
    }
    /// Waits (bounded) until the predicate holds for what was heard; gives a copy of it.
    std::vector<ObservedInput> waitFor(const std::function<bool(const std::vector<ObservedInput>&)>& done) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds),
                           [&] { return done(m_inputs); });
        return m_inputs;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ObservedInput> m_inputs;
};

std::vector<ObservedInput> unmarked(const std::vector<ObservedInput>& inputs) {
    std::vector<ObservedInput> users;
    for (const ObservedInput& input : inputs)
        if (input.marker == 0) users.push_back(input);
    return users;
}

class RecordInputSourceTest : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs the test session's display";
    }
    Poster poster;
    RecordInputSource source{std::nullopt, [this] { return poster.base(); }};
};

TEST_F(RecordInputSourceTest, OtherClientsInputIsTheUsersAndOurOwnCarriesTheMarker) {
    Heard heard;
    auto listening = source.listen(heard.handler());
    ASSERT_NE(listening, nullptr);

    // Our own input first: the stream keeps order, so it has been seen once xdotool's has.
    poster.move(50, 60);
    poster.click(kLeftButton);
    poster.key(poster.keycode(kEscapeSymbol));
    poster.flush();
    postWithXdotool({"mousemove", "300", "200", "click", "1", "click", "5", "click", "4", "click", "7"});
    postWithXdotool({"type", "--delay", "20", "aB "});
    postWithXdotool({"key", "ctrl+s"});
    const auto inputs = heard.waitFor([](const auto& seen) { return unmarked(seen).size() >= 8; });

    std::vector<ObservedInput> own;
    for (const ObservedInput& input : inputs)
        if (input.marker == vantrelEventMarker) own.push_back(input);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].kind, ObservedInput::Kind::mouseDown);
    EXPECT_EQ(own[0].location, (Point{50, 60}));
    EXPECT_EQ(own[1].kind, ObservedInput::Kind::keyDown);
    EXPECT_EQ(own[1].keyCode, 53);

    const auto users = unmarked(inputs);
    ASSERT_EQ(users.size(), 8u);
    EXPECT_EQ(users[0].kind, ObservedInput::Kind::mouseDown);
    EXPECT_EQ(users[0].location, (Point{300, 200}));
    EXPECT_EQ(users[0].clickCount, 1);
    struct Wheel {
        std::int32_t linesX, linesY;
        double pointsX, pointsY;
    };
    const Wheel wheels[] = {{0, -1, 0, -40}, {0, 1, 0, 40}, {-1, 0, -40, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ObservedInput& wheel = users[1 + i];
        EXPECT_EQ(wheel.kind, ObservedInput::Kind::scrollWheel);
        EXPECT_EQ(wheel.lineDeltaX, wheels[i].linesX);
        EXPECT_EQ(wheel.lineDeltaY, wheels[i].linesY);
        EXPECT_EQ(wheel.pointDeltaX, wheels[i].pointsX);
        EXPECT_EQ(wheel.pointDeltaY, wheels[i].pointsY);
    }
    EXPECT_EQ(users[4].keyCode, 0); // a
    EXPECT_EQ(users[4].characters, "a");
    EXPECT_TRUE(users[4].modifiers.empty());
    EXPECT_EQ(users[5].keyCode, 11); // b, shifted
    EXPECT_EQ(users[5].characters, "B");
    EXPECT_TRUE(users[5].modifiers.shift);
    EXPECT_EQ(users[6].keyCode, 49); // space
    EXPECT_EQ(users[6].characters, " ");
    EXPECT_EQ(users[7].keyCode, 1); // s
    EXPECT_TRUE(users[7].modifiers.control);
    EXPECT_FALSE(users[7].modifiers.shift);
}

TEST_F(RecordInputSourceTest, QuickPressesOfOneButtonCountUp) {
    Heard heard;
    auto listening = source.listen(heard.handler());
    ASSERT_NE(listening, nullptr);
    postWithXdotool(
        {"mousemove", "400", "400", "click", "--repeat", "3", "--delay", "50", "1", "click", "3"});
    const auto users = unmarked(heard.waitFor([](const auto& seen) { return unmarked(seen).size() >= 4; }));
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0].clickCount, 1);
    EXPECT_EQ(users[1].clickCount, 2);
    EXPECT_EQ(users[2].clickCount, 3);
    EXPECT_EQ(users[3].button, MouseButton::right);
    EXPECT_EQ(users[3].clickCount, 1);
}

TEST_F(RecordInputSourceTest, KeysWhileSuperIsHeldAreNotReported) {
    Heard heard;
    auto listening = source.listen(heard.handler());
    ASSERT_NE(listening, nullptr);
    postWithXdotool({"key", "super+a", "x"});
    const auto users = unmarked(heard.waitFor([](const auto& seen) { return !unmarked(seen).empty(); }));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].characters, "x");
}

// A recording started by a shortcut begins while the shortcut's modifiers are still held; once they
// are released the keys after them come without those modifiers, and one held after the start counts.
TEST_F(RecordInputSourceTest, ModifiersHeldWhenTheListenStartsEndWithTheirRelease) {
    Heard heard;
    postWithXdotool({"keydown", "ctrl+shift"});
    auto listening = source.listen(heard.handler());
    ASSERT_NE(listening, nullptr);
    postWithXdotool({"keyup", "ctrl+shift"});
    postWithXdotool({"key", "a", "ctrl+b"});
    const auto users = unmarked(heard.waitFor([](const auto& seen) { return unmarked(seen).size() >= 2; }));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].characters, "a");
    EXPECT_FALSE(users[0].modifiers.control);
    EXPECT_FALSE(users[0].modifiers.shift);
    EXPECT_TRUE(users[1].modifiers.control);
    EXPECT_FALSE(users[1].modifiers.shift);
}

// xdotool types a character that no key makes by binding a spare key code to it for the moment.
TEST_F(RecordInputSourceTest, CharactersOfKeysBoundForTheMomentAreRead) {
    Heard heard;
    auto listening = source.listen(heard.handler());
    ASSERT_NE(listening, nullptr);
    postWithXdotool({"type", "--delay", "40", "\u00E9\u2603"});
    const auto users = unmarked(heard.waitFor([](const auto& seen) { return unmarked(seen).size() >= 2; }));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].characters, "\u00E9");
    EXPECT_EQ(users[1].characters, "\u2603");
}

TEST_F(RecordInputSourceTest, AListenThatCannotAttachLeavesNoThread) {
    const std::size_t before = threadCount();
    RecordInputSource nowhere{":4242", {}};
    EXPECT_EQ(nowhere.listen([](const ObservedInput&) {}), nullptr);
    EXPECT_EQ(threadCount(), before);

    auto listening = source.listen([](const ObservedInput&) {});
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(threadCount(), before + 1);
    listening.reset();
    EXPECT_EQ(threadCount(), before);
}

// Runs the GUI thread's queue until the predicate holds (bounded).
bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kWaitMilliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The fake desktop's services with the real listener and a real clock.
Desktop listeningOn(const Desktop& services, InputSource& source, Clock& clock) {
    return Desktop{services.accessibility,
                   services.workspace,
                   services.clipboard,
                   services.screens,
                   services.input,
                   source,
                   services.capture,
                   services.textRecognition,
                   services.secrets,
                   services.permissions,
                   clock,
                   services.dialogs};
}

// The recorder on the real listener; the fake desktop has no elements, so input is recorded with
// coordinates, and keys, whose field nothing names, as secure typing.
class RecorderOnDisplayTest : public RecordInputSourceTest {
protected:
    FakeDesktop fake;
    SteadyClock clock;
    Desktop desktop = listeningOn(fake.desktop(), source, clock);
    GuiLink mainQueue;
};

TEST_F(RecorderOnDisplayTest, TheUsersClicksTypingAndScrollsBecomeStepsButOurOwnInputDoesNot) {
    Recorder recorder(desktop, mainQueue);
    std::size_t count = 0;
    recorder.onChange = [&](std::size_t steps) { count = steps; };
    ASSERT_TRUE(recorder.start());
    poster.move(700, 500);
    poster.click(kLeftButton);
    poster.key(poster.keycode(kEscapeSymbol));
    poster.flush();
    postWithXdotool({"mousemove", "300", "200", "click", "1"});
    poster.click(kLeftButton);
    poster.flush();
    postWithXdotool({"type", "ab"});
    postWithXdotool({"mousemove", "320", "240", "click", "5", "click", "5"});
    // The two wheel clicks make one step; the type step comes with the scroll.
    EXPECT_TRUE(processEventsUntil([&] { return count == 3; }));
    const auto steps = recorder.stop();

    RecordingAssembler expected;
    expected.add(MouseDownInput{{300, 200}, MouseButton::left, 1, std::nullopt, 0});
    for (KeyDownInput key :
         {KeyDownInput{0, "a", {}, std::nullopt, 0}, KeyDownInput{11, "b", {}, std::nullopt, 0}}) {
        key.focusUnknown = true;
        expected.add(key);
    }
    expected.add(ScrollInput{{320, 240}, {0, -1}, {0, -40}, std::nullopt, 0});
    expected.add(ScrollInput{{320, 240}, {0, -1}, {0, -40}, std::nullopt, 0});
    EXPECT_EQ(testsupport::stepTexts(steps), testsupport::stepTexts(expected.finish()));
}

TEST_F(RecorderOnDisplayTest, NothingStartsWhereInputCannotBeListenedTo) {
    RecordInputSource nowhere{":4242", {}};
    const std::size_t before = threadCount();
    Recorder recorder(listeningOn(fake.desktop(), nowhere, clock), mainQueue);
    EXPECT_FALSE(recorder.start());
    EscapeWatcher watcher(nowhere, mainQueue);
    watcher.start([] {});
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_EQ(threadCount(), before);
}

TEST_F(RecorderOnDisplayTest, RecordingKeysAndEscapeReachTheirCallbacksButAPostedEscapeDoesNot) {
    Recorder recorder(desktop, mainQueue);
    EscapeWatcher watcher(source, mainQueue);
    int pauses = 0;
    int stops = 0;
    int escapes = 0;
    recorder.onPauseKey = [&] { ++pauses; };
    recorder.onStopKey = [&] { ++stops; };
    ASSERT_TRUE(recorder.start());
    watcher.start([&] { ++escapes; });
    ASSERT_TRUE(watcher.isWatching());

    poster.key(poster.keycode(kEscapeSymbol));
    poster.key(poster.keycode(kF6Symbol));
    poster.flush();
    postWithXdotool({"key", "F5", "F6", "Escape"});
    EXPECT_TRUE(processEventsUntil([&] { return escapes >= 1 && stops >= 1 && pauses >= 1; }));
    const auto steps = recorder.stop();
    watcher.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(escapes, 1);
    // Esc is a special key: the user's own makes a hotkey step; F5 and F6 are never recorded.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].name(), "Press Escape");
}

} // namespace
} // namespace vantrel
