// tests/PlatformX11/XTestInputSinkTest.cpp: XTEST posting seen from a window of the test and from the X
// server: wheel clicks per scroll, everything held let go, spare key bindings removed.
#include "Platform/X11/XTestInputSink.h"

#include "VantrelCore/Document/KeyChord.h"

#include "FixtureApplication.h"
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::eventually;

// Counts the wheel clicks it receives, by direction.
class WheelWindow final : public QWidget {
public:
    WheelWindow() {
        setGeometry(300, 300, 300, 300);
        setWindowTitle("Wheel Window");
    }
    int up = 0, down = 0, left = 0, right = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        if (delta.y() > 0) up += delta.y() / 120;
        if (delta.y() < 0) down += -delta.y() / 120;
        if (delta.x() > 0) left += delta.x() / 120;
        if (delta.x() < 0) right += -delta.x() / 120;
        event->accept();
    }
};

class XTestInputSinkTest : public testing::Test {
protected:
    void SetUp() override {
        if (qgetenv("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
        sink = XTestInputSink::connect();
        ASSERT_TRUE(sink);
        int screen = 0;
        connection = xcb_connect(nullptr, &screen);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    void TearDown() override {
        if (connection != nullptr) xcb_disconnect(connection);
    }
    // The buttons held now, as the server's pointer state has them.
    std::uint16_t buttonMask() {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        const std::uint16_t mask = reply != nullptr ? reply->mask : 0;
        std::free(reply);
        return mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
    }
    // How many keys are down now.
    int keysDown() {
        xcb_query_keymap_reply_t* reply =
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
        int count = 0;
        for (const std::uint8_t byte : reply->keys)
            count += __builtin_popcount(byte);
        std::free(reply);
        return count;
    }
    // Every keysym of the server's core keyboard mapping.
    std::vector<xcb_keysym_t> mappedKeysyms() {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        std::vector<xcb_keysym_t> all(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
        return all;
    }

    std::unique_ptr<XTestInputSink> sink;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

TEST_F(XTestInputSinkTest, ScrollsOneWheelClickPer40PixelsAndAtLeastOne) {
    WheelWindow window;
    window.show();
    ASSERT_TRUE(eventually([&] { return window.isVisible() && window.windowHandle()->isExposed(); }));
    ASSERT_EQ(sink->post(MouseMoveEvent{Point{450, 450}}), PostResult::posted);
    struct Case {
        std::string name;
        ScrollEvent scroll;
        int up, down, left, right;
    };
    const Case cases[] = {
        {"TwoClicksUp", {100, 0}, 2, 0, 0, 0},
        {"SmallScrollIsOneClick", {-10, 0}, 0, 1, 0, 0},
        {"ExactlyOneLine", {0, 40}, 0, 0, 1, 0},
        {"RightThree", {0, -120}, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.up = window.down = window.left = window.right = 0;
        ASSERT_EQ(sink->post(c.scroll), PostResult::posted);
        EXPECT_TRUE(eventually([&] {
            return window.up == c.up && window.down == c.down && window.left == c.left &&
                   window.right == c.right;
        })) << window.up
            << " " << window.down << " " << window.left << " " << window.right;
    }
}

TEST_F(XTestInputSinkTest, ReleaseAllLetsGoOfButtonsAndKeys) {
    // The left button: on the bare desktop the window manager opens a menu for the others and keeps it
    // open, taking the next click.
    ASSERT_EQ(sink->post(MouseMoveEvent{Point{1800, 1000}}), PostResult::posted);
    ASSERT_EQ(sink->post(MouseButtonEvent{MouseButton::left, true, Point{1800, 1000}, 1}),
              PostResult::posted);
    InputModifiers modifiers;
    modifiers.shift = true;
    ASSERT_EQ(sink->post(KeyEvent{*KeyChord::parse("f7")->keyCode(), true, modifiers}), PostResult::posted);
    ASSERT_EQ(sink->post(TextEvent{"\u20AC", true}), PostResult::posted);
    EXPECT_EQ(buttonMask(), XCB_BUTTON_MASK_1);
    EXPECT_EQ(keysDown(), 3);
    sink->releaseAll();
    EXPECT_EQ(buttonMask(), 0);
    EXPECT_EQ(keysDown(), 0);
}

// The fixtures take pings: the answer says that they have read every key posted before it.
TEST_F(XTestInputSinkTest, AnApplicationWithTheFocusAnswersWhenItHasTakenTheInput) {
    for (const testsupport::Toolkit toolkit : {testsupport::Toolkit::qt, testsupport::Toolkit::gtk}) {
        SCOPED_TRACE(toolkit == testsupport::Toolkit::qt ? "Qt" : "GTK");
        testsupport::FixtureApplication fixture(toolkit);
        ASSERT_TRUE(fixture.started());
        std::stop_source stop;
        ASSERT_TRUE(
            eventually([&] { return sink->awaitTaken(std::chrono::milliseconds(200), stop.get_token()); }));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(sink->awaitTaken(std::chrono::seconds(5), stop.get_token()));
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
        fixture.stop();
        // Nothing with the focus, or a window that has gone: no answer to wait for.
        const auto after = std::chrono::steady_clock::now();
        (void)sink->awaitTaken(std::chrono::seconds(5), stop.get_token());
        EXPECT_LT(std::chrono::steady_clock::now() - after, std::chrono::seconds(2));
    }
}

TEST_F(XTestInputSinkTest, SpareKeyBindingsAreRemovedWhenTheSinkGoes) {
    // The euro sign is on no key of the session's US keymap.
    constexpr xcb_keysym_t kEuroSign = 0x20ac;
    const auto hasEuro = [&] {
        const auto syms = mappedKeysyms();
        return std::find(syms.begin(), syms.end(), kEuroSign) != syms.end();
    };
    ASSERT_FALSE(hasEuro());
    ASSERT_EQ(sink->post(TextEvent{"\u20AC", true}), PostResult::posted);
    ASSERT_EQ(sink->post(TextEvent{"\u20AC", false}), PostResult::posted);
    EXPECT_TRUE(hasEuro());
    sink.reset();
    EXPECT_FALSE(hasEuro());
}

// An application that got keys through spare bindings and then stopped answering (stopped, hung) is asked
// once when the sink goes, however many bindings it got: the quit waits at most one hold for it. The
// test's own window takes pings and never answers them; it counts how often it is asked.
TEST_F(XTestInputSinkTest, AnApplicationThatNoLongerAnswersIsAskedOnceWhenTheSinkGoes) {
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    const xcb_window_t window = xcb_generate_id(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 400, 400, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &ping);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    ASSERT_TRUE(eventually([&] {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }));
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    // Characters of no key of the session's US keymap, one spare binding each.
    for (const char* character :
         {"\u20AC", "\u00A3", "\u00A5", "\u00A9", "\u00AE", "\u00B5", "\u00B6", "\u00A7"}) {
        ASSERT_EQ(sink->post(TextEvent{character, true}), PostResult::posted);
        ASSERT_EQ(sink->post(TextEvent{character, false}), PostResult::posted);
    }
    sink.reset();

    // Everything the sink sent has reached this connection once a round trip of its own is back.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    int pings = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->window == window &&
            message->type == protocols && message->data.data32[0] == ping)
            ++pings;
        std::free(event);
    }
    EXPECT_EQ(pings, 1);
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
}

} // namespace
} // namespace vantrel
