// tests/PlatformX11/TargetPickerX11Test.cpp: picks on the X display over the Qt fixture application,
// with the pointer and keys from xdotool. The picker's hit tests answer from a fake desktop whose
// button lies exactly where the fixture's button is on the screen, so the pointer, the keyboard grab,
// the windows and the keys are all real.
#include "Platform/DesktopFixture.h"
#include "Platform/Qt/TargetPicker.h"
#include "Platform/Qt/TargetPickerHint.h"

#include "FixtureApp.h"
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

using x11test::FixtureApp;
using x11test::xdotool;

// Another X client: its own connection and window, which tries to take the keyboard.
class OtherClient {
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -50, -50, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    /// Takes the keyboard; true when the server gave it (nobody else holds it).
    bool grabKeyboard() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto cookie = xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
                xcb_grab_keyboard_reply(m_connection, cookie, nullptr), &std::free);
            if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) return true;
            // Not yet mapped is the only status worth another try.
            if (!reply || reply->status != XCB_GRAB_STATUS_NOT_VIEWABLE) return false;
        }
        return false;
    }
    void ungrabKeyboard() {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

Rect rectOf(const QRect& rect) {
    return Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

QRect pixelRect(const Rect& rect) {
    return QRect(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
}

class TargetPickerX11Test : public testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        fixture = std::make_unique<FixtureApp>();
        ASSERT_TRUE(fixture->isReady());
        const auto buttonFrame = fixture->frameOf("push button", "Press Me");
        const auto fieldFrame = fixture->frameOf("text", "Name");
        ASSERT_TRUE(buttonFrame && fieldFrame) << "the fixture's controls are not on the accessibility bus";
        button = *buttonFrame;
        field = *fieldFrame;
        ASSERT_TRUE(fixture->activate());
        // The fake desktop's application lies where the fixture's window is; its button is the fixture's.
        FakeApplication& app =
            fake.addApplication(platformtest::application(4242, "vantrel-qt-fixture", "Fixture"));
        FakeElement& window =
            app.addWindow("Vantrel Qt Fixture", rectOf(button.united(field).adjusted(-10, -10, 10, 10)));
        window.addChild("AXButton").title("Press Me").frame(rectOf(button));
        picker = std::make_unique<TargetPicker>(AXInspector(fake.desktop()), fake.ownProcessId());
    }
    void TearDown() override {
        picker.reset();
        if (fixture && fixture->isReady()) {
            // Whatever the test did, nothing holds the keyboard afterwards.
            OtherClient other;
            EXPECT_TRUE(other.grabKeyboard()) << "the keyboard was left grabbed";
            other.ungrabKeyboard();
        }
    }
    // Without --sync, which waits forever when the pointer is already there.
    static bool pointAt(const QPoint& point) {
        return xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())}) &&
               QTest::qWaitFor([&] { return QCursor::pos() == point; }, 10000);
    }
    void startPick() {
        picker->pick([this](std::optional<ElementSnapshot> result) { results.push_back(std::move(result)); });
    }
    bool waitForResult() {
        return QTest::qWaitFor([&] { return !results.empty(); }, 10000);
    }
    void expectPutAway() {
        EXPECT_FALSE(picker->isPicking());
        EXPECT_EQ(picker->keyWindow(), nullptr);
        EXPECT_EQ(TargetPickerHint::window(), nullptr);
        for (QWidget* edge : picker->edgeWindows())
            EXPECT_EQ(edge, nullptr);
    }

    std::unique_ptr<FixtureApp> fixture;
    QRect button;
    QRect field;
    FakeDesktop fake;
    std::unique_ptr<TargetPicker> picker;
    std::vector<std::optional<ElementSnapshot>> results;
};

TEST_F(TargetPickerX11Test, SpaceOverTheButtonPicksItAndNeverPressesIt) {
    ASSERT_TRUE(pointAt(button.center()));
    startPick();
    ASSERT_TRUE(picker->isPicking());
    ASSERT_NE(picker->keyWindow(), nullptr);
    // The hint at the top centre of the primary screen's work area.
    QWidget* hint = TargetPickerHint::window();
    ASSERT_NE(hint, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(hint->geometry().center().x() - area.center().x()), 1);
    EXPECT_EQ(hint->y(), area.top() + 12);
    // The outline follows the pointer onto the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->current().has_value(); }, 10000));
    const OutlineBars bars = outlineBars(rectOf(button));
    const auto edges = picker->edgeWindows();
    EXPECT_EQ(edges[0]->geometry(), pixelRect(bars.top));
    EXPECT_EQ(edges[1]->geometry(), pixelRect(bars.bottom));
    EXPECT_EQ(edges[2]->geometry(), pixelRect(bars.left));
    EXPECT_EQ(edges[3]->geometry(), pixelRect(bars.right));
    EXPECT_TRUE(edges[0]->isVisible());

    ASSERT_TRUE(xdotool({"key", "space"}));
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->title, "Press Me");
    EXPECT_EQ(results[0]->frame, rectOf(button));
    expectPutAway();
    // The fixture's focused button heard nothing of the Space; after the pick it does.
    EXPECT_FALSE(fixture->lines().contains("button: pressed"));
    ASSERT_TRUE(xdotool({"key", "space"}));
    EXPECT_TRUE(fixture->waitForLine("button: pressed"));
    EXPECT_EQ(results.size(), 1u) << "a pick reports once";
}

TEST_F(TargetPickerX11Test, EscReturnsNothingAndTypedLettersReachNoApplication) {
    // The fixture's field has the focus, so typing would show there.
    ASSERT_TRUE(pointAt(field.center()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(pointAt(button.center()));
    startPick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->current().has_value(); }, 10000));
    ASSERT_TRUE(xdotool({"type", "abc"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
    expectPutAway();
    ASSERT_TRUE(xdotool({"type", "d"}));
    ASSERT_TRUE(fixture->waitForLine("text: d")) << "keys reach the application again after the pick";
    for (const QString& line : fixture->lines())
        EXPECT_FALSE(line.startsWith("text: a")) << line.toStdString();
}

TEST_F(TargetPickerX11Test, AQuickConfirmNeverReturnsThePreviousPick) {
    ASSERT_TRUE(pointAt(button.center()));
    startPick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->current().has_value(); }, 10000));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(results[0]);
    // The next pick starts with the pointer over nothing the desktop knows, and is confirmed at once.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(pointAt(screen.bottomRight() - QPoint(5, 5)));
    results.clear();
    startPick();
    ASSERT_TRUE(xdotool({"key", "KP_Enter"}));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
}

TEST_F(TargetPickerX11Test, APickThatCannotTakeTheKeyboardEndsAtOnceWithNothing) {
    OtherClient other;
    ASSERT_TRUE(other.grabKeyboard());
    startPick();
    EXPECT_FALSE(picker->isPicking());
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
    expectPutAway();
    other.ungrabKeyboard();
}

TEST_F(TargetPickerX11Test, ThePickerGoingAwayLetsTheKeyboardGo) {
    startPick();
    ASSERT_TRUE(picker->isPicking());
    {
        OtherClient other;
        EXPECT_FALSE(other.grabKeyboard()) << "the pick holds the keyboard";
    }
    picker.reset();
    EXPECT_EQ(TargetPickerHint::window(), nullptr);
    EXPECT_TRUE(results.empty()) << "a picker that goes away reports nothing";
    // TearDown checks that another client can take the keyboard now.
}

} // namespace
} // namespace vantrel
