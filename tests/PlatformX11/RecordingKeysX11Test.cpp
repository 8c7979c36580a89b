// tests/PlatformX11/RecordingKeysX11Test.cpp: F5 and F6 are the recorder's alone while a recording runs,
// pressed at a person's pace with xdotool: the fixture that prints every key it gets never sees them then
// (with Shift, Caps Lock or Num Lock either), sees them again afterwards; a grab another program holds
// leaves the recording going with one line said; and SpeedCrunch keeps its result format through
// a recording stopped with F6.
#include "App/GuiLink.h"
#include "Platform/Recorder.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/FixtureKeys.h"
#include "TestSupport/StepText.h"
#include "TestSupport/TemporaryFolder.h"

#include "ControlFrame.h"
#include "FixtureApplication.h"
#include "Pause.h"
#include "X11TestDesktop.h"
#include "XdoTool.h"
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::FixtureApplication;
using testsupport::RecordingDesktop;
using testsupport::Toolkit;
using testsupport::xdotool;

// Keys at a person's pace, as xdotool names them.
bool pressKeys(const QStringList& keys) {
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} +
                   keys);
}

// The keys the fixture printed, without the modifier and lock keys themselves.
std::vector<std::string> keysPrinted(FixtureApplication& fixture) {
    return testsupport::keysAmong(fixture.lines());
}

std::vector<std::string> linesSaid(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with("orvo-vantrel:")) lines.push_back(line);
    return lines;
}

// Another program's passive grab of a key on the root window, without modifiers; gone with the object.
class OtherProgramsGrab {
public:
    explicit OtherProgramsGrab(std::uint32_t symbol) {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        if (mapping == nullptr) return;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int keycode = 0; keycode < count; ++keycode) {
            if (symbols[keycode * mapping->keysyms_per_keycode] != symbol) continue;
            xcb_generic_error_t* error = xcb_request_check(
                m_connection, xcb_grab_key_checked(m_connection, 0, m_root, 0,
                                                   static_cast<xcb_keycode_t>(setup->min_keycode + keycode),
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            m_held = m_held || error == nullptr;
            std::free(error);
        }
        std::free(mapping);
    }
    ~OtherProgramsGrab() { xcb_disconnect(m_connection); }
    OtherProgramsGrab(const OtherProgramsGrab&) = delete;
    OtherProgramsGrab& operator=(const OtherProgramsGrab&) = delete;
    [[nodiscard]] bool held() const { return m_held; }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_held = false;
};

class RecordingKeysX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is not installed";
        recorder.onPauseKey = [this] { ++pauses; };
        recorder.onStopKey = [this] { ++stops; };
    }

    RecordingDesktop desktop;
    GuiLink mainQueue;
    Recorder recorder{desktop.real.desktop(), mainQueue};
    int pauses = 0;
    int stops = 0;
};

TEST_F(RecordingKeysX11Test, NoApplicationGetsF5OrF6WhileARecordingRunsAndEveryOneAfterwards) {
    FixtureApplication fixture(Toolkit::qt, {"--keys"});
    ASSERT_TRUE(fixture.started());
    ASSERT_TRUE(testsupport::activateWindow(QString::fromStdString(fixture.title())));
    // The fixture has the keyboard once a key typed now reaches it.
    ASSERT_TRUE(pressKeys({"x"}));
    ASSERT_TRUE(fixture.printed("key: X"));

    ASSERT_TRUE(recorder.start());
    // With two modifiers the keys are not held: they reach the fixture, and are neither a pause nor a stop.
    ASSERT_TRUE(pressKeys({"a", "F5", "Caps_Lock", "F5", "Caps_Lock", "Num_Lock", "F6", "Num_Lock",
                           "shift+F6", "ctrl+F5", "ctrl+shift+F6", "shift+alt+F5", "b"}));
    // Whatever of the keys before "b" reached the fixture, it printed before "b".
    ASSERT_TRUE(fixture.printed("key: B"));
    EXPECT_TRUE(eventually([&] { return pauses == 3 && stops == 2; }))
        << pauses << " pauses, " << stops << " stops";
    const std::vector<Activity> steps = recorder.stop();
    EXPECT_EQ(keysPrinted(fixture), (std::vector<std::string>{"X", "A", "F6", "F5", "B"}));

    ASSERT_TRUE(pressKeys({"F5", "F6", "c"}));
    ASSERT_TRUE(fixture.printed("key: C"));
    EXPECT_EQ(keysPrinted(fixture), (std::vector<std::string>{"X", "A", "F6", "F5", "B", "F5", "F6", "C"}));
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(stops, 2);
}

// Pressing a recording key takes the keyboard from the application for that moment, and a toolkit may
// announce that its field lost the focus and got it back. The application is stopped while the person
// types and presses F6, as a busy one is: it answers for the keys only after it took in the loss and the
// regain, and the keys are still one Type step in the clear.
TEST_F(RecordingKeysX11Test, KeysTypedJustBeforeARecordingKeyStayOneTypeStep) {
    for (const Toolkit toolkit : {Toolkit::qt, Toolkit::gtk, Toolkit::gtk4}) {
        SCOPED_TRACE(testsupport::toolkitName(toolkit));
        FixtureApplication fixture(toolkit, {"--masking"});
        ASSERT_TRUE(fixture.started());
        const Desktop services = desktop.real.desktop();
        std::optional<Rect> field;
        ASSERT_TRUE(eventually([&] {
            field =
                testsupport::controlFrame(services, fixture.pid(), fixture.title(), "AXTextField", "Secret");
            return field.has_value();
        })) << "the field never showed in the accessibility tree";
        ASSERT_TRUE(xdotool({"mousemove", QString::number(std::lround(field->midX())),
                             QString::number(std::lround(field->midY())), "click", "1"}));
        ASSERT_TRUE(testsupport::focusReaches(services, "Secret"));

        stops = 0;
        ASSERT_TRUE(recorder.start());
        {
            const testsupport::Pause busy(fixture.pid(), std::chrono::milliseconds(1500));
            ASSERT_TRUE(xdotool({"type", "--delay", "100", "abc"}));
            ASSERT_TRUE(pressKeys({"F6"}));
        }
        EXPECT_TRUE(fixture.printed("secret: abc")) << testing::PrintToString(fixture.lines());
        EXPECT_TRUE(eventually([&] { return stops == 1; })) << stops << " stops";
        const std::vector<Activity> steps = recorder.stop();
        ASSERT_EQ(steps.size(), 1u) << testing::PrintToString(testsupport::stepTexts(steps));
        EXPECT_EQ(steps[0].name(), "Type \u201Cabc\u201D");
        EXPECT_TRUE(steps[0].enabled());
    }
}

TEST_F(RecordingKeysX11Test, AGrabAnotherProgramHoldsLeavesTheKeysWorkingAndIsSaidOnce) {
    const OtherProgramsGrab other(XKB_KEY_F6);
    ASSERT_TRUE(other.held());
    testing::internal::CaptureStderr();
    const bool started = recorder.start();
    const bool pressed = pressKeys({"F6", "F6"});
    EXPECT_TRUE(eventually([&] { return stops == 2; })) << stops << " stops";
    (void)recorder.stop();
    const std::vector<std::string> said = linesSaid(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(started);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(said,
              std::vector<std::string>{"orvo-vantrel: F6 is held by another program; it still works as a "
                                       "recording key, but reaches that program too"});
}

TEST_F(RecordingKeysX11Test, SpeedCrunchKeepsItsResultFormatThroughARecordingStoppedWithF6) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("speedcrunch")).isEmpty())
        << "speedcrunch is not installed (scripts/install-deps.sh, test group)";
    const testsupport::TemporaryFolder home("vantrel-speedcrunch-");
    const std::string config = home / "config/SpeedCrunch/SpeedCrunch.ini";
    std::filesystem::create_directories(home / "config/SpeedCrunch");
    // Decimal results to begin with; F6 would make them binary, F5 scientific.
    testsupport::writeBytes(config, "[General]\nConfigVersion=1200\n\n[SpeedCrunch]\nFormat\\Type=f\n");
    QProcess speedcrunch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home / "config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home / "data"));
    speedcrunch.setProcessEnvironment(environment);
    speedcrunch.start(QStringLiteral("speedcrunch"), {});
    ASSERT_TRUE(speedcrunch.waitForStarted());
    // SpeedCrunch also has an unmapped window of the same name.
    ASSERT_TRUE(xdotool(
        {"search", "--sync", "--onlyvisible", "--name", "^SpeedCrunch$", "windowactivate", "--sync"}));

    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(xdotool({"type", "--delay", "100", "12*7"}));
    ASSERT_TRUE(pressKeys({"Return", "F5", "F5", "F6"}));
    EXPECT_TRUE(eventually([&] { return pauses == 2 && stops == 1; }))
        << pauses << " pauses, " << stops << " stops";
    (void)recorder.stop();

    // SpeedCrunch keeps its settings and its session when it quits.
    ASSERT_TRUE(pressKeys({"ctrl+q"}));
    ASSERT_TRUE(speedcrunch.waitForFinished(10000));
    const std::string settings = testsupport::readBytes(config);
    EXPECT_NE(settings.find("Format\\Type=f\n"), std::string::npos) << settings;
    const std::string session = testsupport::readBytes(home / "data/SpeedCrunch/history.json");
    EXPECT_NE(session.find("\"expression\": \"12*7\""), std::string::npos) << session;
    EXPECT_NE(session.find("\"value\": \"84.0"), std::string::npos) << session;
}

} // namespace
} // namespace vantrel
