// tests/PlatformX11/TargetPickerX11Test.cpp: picks on the real X11 desktop over the Qt and GTK fixture
// applications: the pointer and keys from xdotool, the keyboard grab against the fixture and another X
// client, hit tests through the AT-SPI accessibility tree.
#include "App/GuiLink.h"
#include "Platform/Qt/TargetPicker.h"
#include "Platform/Qt/TargetPickerHint.h"

#include "SurfacesFixture.h"
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;
using testsupport::movePointer;
using testsupport::xdotool;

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

class TargetPickerX11Test : public testsupport::SurfacesFixture,
                            public testing::WithParamInterface<testsupport::Toolkit> {
protected:
    [[nodiscard]] testsupport::Toolkit toolkit() const override { return GetParam(); }
    void SetUp() override {
        SurfacesFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto fieldFrame = frameOf("AXTextField", "Name");
        ASSERT_TRUE(fieldFrame);
        field = *fieldFrame;
        picker = std::make_unique<TargetPicker>(inspector(), mainQueue);
    }
    void TearDown() override {
        const bool ran = picker != nullptr;
        picker.reset();
        if (ran) {
            // Whatever the test did, nothing holds the keyboard afterwards.
            OtherClient other;
            EXPECT_TRUE(other.grabKeyboard()) << "the keyboard was left grabbed";
            other.ungrabKeyboard();
        }
        SurfacesFixture::TearDown();
    }
    void startPick() {
        picker->pick([this](std::optional<ElementSnapshot> result) { results.push_back(std::move(result)); });
    }
    bool waitForResult() {
        return eventually([&] { return !results.empty(); });
    }
    void expectPutAway() {
        EXPECT_FALSE(picker->isPicking());
        EXPECT_EQ(picker->keyWindow(), nullptr);
        EXPECT_EQ(TargetPickerHint::window(), nullptr);
        for (QWidget* edge : picker->edgeWindows())
            EXPECT_EQ(edge, nullptr);
    }

    QRect field;
    GuiLink mainQueue;
    std::unique_ptr<TargetPicker> picker;
    std::vector<std::optional<ElementSnapshot>> results;
};

TEST_P(TargetPickerX11Test, SpaceOverTheButtonPicksItAndNeverPressesIt) {
    // A click gives the button the keyboard focus, so a Space that reached the application would press it.
    ASSERT_TRUE(movePointer(button.center()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(eventually([&] { return timesPrinted("button: pressed") == 1; }));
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
    ASSERT_TRUE(eventually([&] { return picker->current().has_value(); }));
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
    EXPECT_EQ(results[0]->role, "AXButton");
    EXPECT_EQ(results[0]->title, "Press Me");
    EXPECT_EQ(results[0]->pid, fixture->pid());
    EXPECT_EQ(results[0]->windowTitle, fixture->title());
    EXPECT_EQ(results[0]->frame, rectOf(button));
    expectPutAway();
    // The fixture's focused button heard nothing of the Space; after the pick it does.
    EXPECT_EQ(timesPrinted("button: pressed"), 1);
    ASSERT_TRUE(xdotool({"key", "space"}));
    EXPECT_TRUE(eventually([&] { return timesPrinted("button: pressed") == 2; }));
    EXPECT_EQ(results.size(), 1u) << "a pick reports once";
}

TEST_P(TargetPickerX11Test, EscReturnsNothingAndTypedLettersReachNoApplication) {
    // The fixture's field has the focus, so typing would show there.
    ASSERT_TRUE(movePointer(field.center()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(movePointer(button.center()));
    startPick();
    ASSERT_TRUE(eventually([&] { return picker->current().has_value(); }));
    ASSERT_TRUE(xdotool({"type", "abc"}));
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
    expectPutAway();
    ASSERT_TRUE(xdotool({"type", "d"}));
    ASSERT_TRUE(eventually([&] { return printed("text: d"); }))
        << "keys reach the application again after the pick";
    for (const std::string& line : fixture->lines())
        EXPECT_FALSE(line.starts_with("text: a")) << line;
}

TEST_P(TargetPickerX11Test, AQuickConfirmNeverReturnsThePreviousPick) {
    ASSERT_TRUE(movePointer(button.center()));
    startPick();
    ASSERT_TRUE(eventually([&] { return picker->current().has_value(); }));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(results[0]);
    // The next pick starts with the pointer over nothing the desktop knows, and is confirmed at once.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(movePointer(screen.bottomRight() - QPoint(5, 5)));
    results.clear();
    startPick();
    ASSERT_TRUE(xdotool({"key", "KP_Enter"}));
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
}

TEST_P(TargetPickerX11Test, APickThatCannotTakeTheKeyboardEndsAtOnceWithNothing) {
    OtherClient other;
    ASSERT_TRUE(other.grabKeyboard());
    startPick();
    EXPECT_FALSE(picker->isPicking());
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(results, (std::vector<std::optional<ElementSnapshot>>{std::nullopt}));
    expectPutAway();
    other.ungrabKeyboard();
}

TEST_P(TargetPickerX11Test, ThePickerGoingAwayLetsTheKeyboardGo) {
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

INSTANTIATE_TEST_SUITE_P(Fixtures, TargetPickerX11Test,
                         testing::Values(testsupport::Toolkit::qt, testsupport::Toolkit::gtk,
                                         testsupport::Toolkit::gtk4),
                         [](const testing::TestParamInfo<testsupport::Toolkit>& info) {
                             return testsupport::toolkitName(info.param);
                         });

} // namespace
} // namespace vantrel
