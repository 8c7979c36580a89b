// Platform/X11/XTestInputSink.cpp: XTEST posting, key lookup through xkbcommon and spare key bindings.
#include "Platform/X11/XTestInputSink.h"

#include "Platform/X11/XCBConnection.h"
#include "Platform/X11/XCBScreen.h"
#include "VantrelCore/Document/KeyChord.h"

#include <poll.h>
#include <unicode/utf8.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint8_t kShiftButtonNone = 0;
constexpr std::uint8_t kWheelUp = 4;
constexpr std::uint8_t kWheelDown = 5;
constexpr std::uint8_t kWheelLeft = 6;
constexpr std::uint8_t kWheelRight = 7;

// Key names whose keysym name differs from the key name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kKeysymNames = {{
    {"=", "equal"},       {"-", "minus"},       {"]", "bracketright"},
    {"[", "bracketleft"}, {"'", "apostrophe"},  {";", "semicolon"},
    {"\\", "backslash"},  {",", "comma"},       {"/", "slash"},
    {".", "period"},      {"`", "grave"},       {"enter", "Return"},
    {"tab", "Tab"},       {"space", "space"},   {"backspace", "BackSpace"},
    {"escape", "Escape"}, {"delete", "Delete"}, {"home", "Home"},
    {"end", "End"},       {"pageup", "Prior"},  {"pagedown", "Next"},
    {"left", "Left"},     {"right", "Right"},   {"down", "Down"},
    {"up", "Up"},         {"plus", "plus"},
}};

[[nodiscard]] xkb_keysym_t keysymForKeyName(std::string_view name) {
    for (const auto& [key, keysym] : kKeysymNames) {
        if (key == name) return xkb_keysym_from_name(std::string(keysym).c_str(), XKB_KEYSYM_NO_FLAGS);
    }
    // Letters, digits and F1 to F12 are their own keysym names ("a", "7", "F5").
    std::string keysymName(name);
    if (keysymName.size() > 1 && keysymName[0] == 'f') keysymName[0] = 'F';
    return xkb_keysym_from_name(keysymName.c_str(), XKB_KEYSYM_NO_FLAGS);
}

[[nodiscard]] xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const XCBReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

[[nodiscard]] std::uint8_t wheelButton(bool vertical, std::int32_t amount) {
    if (vertical) return amount > 0 ? kWheelUp : kWheelDown;
    return amount > 0 ? kWheelLeft : kWheelRight;
}

} // namespace

struct XTestInputSink::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    std::uint8_t shiftKey = 0;
    std::uint8_t controlKey = 0;
    std::uint8_t altKey = 0;
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t ping = XCB_ATOM_NONE;

    ~Connection() {
        if (keymap != nullptr) xkb_keymap_unref(keymap);
        if (context != nullptr) xkb_context_unref(context);
        if (connection != nullptr) xcb_disconnect(connection);
    }
};

std::unique_ptr<XTestInputSink> XTestInputSink::connect() {
    auto made = std::make_unique<Connection>();
    int screenNumber = 0;
    made->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(made->connection)) return nullptr;
    const xcb_screen_t* screen = connectedScreen(made->connection, screenNumber);
    if (screen == nullptr) return nullptr;
    made->root = screen->root;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(made->connection, &xcb_test_id);
    if (xtest == nullptr || !xtest->present) return nullptr;
    if (!xkb_x11_setup_xkb_extension(made->connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                     nullptr, nullptr, nullptr, nullptr)) {
        return nullptr;
    }
    made->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (made->context == nullptr) return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(made->connection);
    if (device < 0) return nullptr;
    made->keymap =
        xkb_x11_keymap_new_from_device(made->context, made->connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (made->keymap == nullptr) return nullptr;
    made->wmProtocols = internAtom(made->connection, "WM_PROTOCOLS");
    made->ping = internAtom(made->connection, "_NET_WM_PING");
    auto sink = std::unique_ptr<XTestInputSink>(new XTestInputSink(std::move(made)));
    const auto modifierKey = [&](xkb_keysym_t keysym) -> std::uint8_t {
        const auto stroke = sink->strokeFor(keysym);
        return stroke && !stroke->shift ? stroke->keyCode : 0;
    };
    sink->m_connection->shiftKey = modifierKey(XKB_KEY_Shift_L);
    sink->m_connection->controlKey = modifierKey(XKB_KEY_Control_L);
    sink->m_connection->altKey = modifierKey(XKB_KEY_Alt_L);
    return sink;
}

XTestInputSink::XTestInputSink(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)) {
    // Key codes without any symbol are free to bind; the highest ones are the least likely to be
    // given a meaning by anything else.
    xkb_keymap* keymap = m_connection->keymap;
    const xkb_keycode_t low = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap), 8);
    const xkb_keycode_t high = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    for (xkb_keycode_t code = high; code >= low && m_spares.size() < kSpareKeyCodes; --code) {
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_num_layouts_for_key(keymap, code) == 0 ||
            xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 0) {
            m_spares.push_back(SpareKey{static_cast<std::uint8_t>(code)});
        }
    }
}

XTestInputSink::~XTestInputSink() {
    releaseAll();
    std::lock_guard lock(m_mutex);
    // A program that ends right after typing must not take the keysyms away from an application that
    // has not read its keys yet; but one that no longer answers must not hold the quit up once per
    // binding it got. Every application still to read is asked once, the last one first, all within
    // one hold.
    std::vector<const SpareKey*> unread;
    for (const SpareKey& spare : m_spares) {
        if (spare.unread != 0) unread.push_back(&spare);
    }
    std::sort(unread.begin(), unread.end(),
              [](const SpareKey* a, const SpareKey* b) { return a->lastUse > b->lastUse; });
    std::vector<std::uint32_t> asked;
    const auto deadline = std::chrono::steady_clock::now() + kBindingHold;
    for (const SpareKey* spare : unread) {
        // An answer clears every binding of that application.
        if (spare->unread == 0) continue;
        if (std::find(asked.begin(), asked.end(), spare->unread) != asked.end()) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) break;
        asked.push_back(spare->unread);
        (void)ping(spare->unread, left, {});
    }
    for (const SpareKey& spare : m_spares) {
        if (spare.keysym == 0) continue;
        const xcb_keysym_t none[2] = {0, 0};
        xcb_change_keyboard_mapping(m_connection->connection, 1, spare.code, 2, none);
    }
    const auto focus = xcb_get_input_focus_reply(m_connection->connection,
                                                 xcb_get_input_focus(m_connection->connection), nullptr);
    std::free(focus);
}

std::uint32_t XTestInputSink::resourceIdBase() const {
    return xcb_get_setup(m_connection->connection)->resource_id_base;
}

std::optional<XTestInputSink::KeyStroke> XTestInputSink::strokeFor(std::uint32_t keysym) {
    xkb_keymap* keymap = m_connection->keymap;
    const xkb_keycode_t low = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t high = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), 255);
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    for (int wantShift = 0; wantShift < 2; ++wantShift) {
        for (xkb_keycode_t code = low; code <= high; ++code) {
            if (xkb_keymap_num_layouts_for_key(keymap, code) == 0) continue;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) != 1 || syms[0] != keysym)
                    continue;
                xkb_mod_mask_t masks[8];
                const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap, code, 0, level, masks, 8);
                for (std::size_t i = 0; i < count; ++i) {
                    const bool plain = masks[i] == 0;
                    const bool shifted = shiftIndex != XKB_MOD_INVALID && masks[i] == (1u << shiftIndex);
                    if ((wantShift == 0 && plain) || (wantShift == 1 && shifted))
                        return KeyStroke{static_cast<std::uint8_t>(code), wantShift == 1};
                }
            }
        }
    }
    // A spare key code bound to it earlier still makes it.
    for (const SpareKey& spare : m_spares) {
        if (spare.keysym == keysym) return KeyStroke{spare.code, false};
    }
    return std::nullopt;
}

XTestInputSink::SpareKey* XTestInputSink::spareFor(std::uint32_t keysym) {
    SpareKey* chosen = nullptr;
    for (SpareKey& spare : m_spares) {
        if (spare.keysym == 0) {
            chosen = &spare;
            break;
        }
        if (chosen == nullptr || spare.lastUse < chosen->lastUse) chosen = &spare;
    }
    if (chosen == nullptr) return nullptr;
    // The application may still have to read the key made through the old binding.
    if (chosen->unread != 0) (void)ping(chosen->unread, kBindingHold, {});
    chosen->unread = 0;
    const xcb_keysym_t syms[2] = {keysym, keysym};
    xcb_change_keyboard_mapping(m_connection->connection, 1, chosen->code, 2, syms);
    chosen->keysym = keysym;
    // Taken now: another character of the same text must not take it back.
    chosen->lastUse = ++m_uses;
    return chosen;
}

std::uint32_t XTestInputSink::focusedPingWindow() {
    xcb_connection_t* c = m_connection->connection;
    if (m_connection->ping == XCB_ATOM_NONE || m_connection->wmProtocols == XCB_ATOM_NONE) return 0;
    const XCBReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return 0;
    xcb_window_t window = focus->focus;
    // Toolkits put the focus on their top-level window or a child of it; the walk ends at the root.
    for (int level = 0; level < 64; ++level) {
        if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT ||
            window == m_connection->root)
            return 0;
        const XCBReply<xcb_get_property_reply_t> protocols(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_connection->wmProtocols, XCB_ATOM_ATOM, 0, 32), nullptr));
        if (protocols && protocols->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols.get()));
            const int count = xcb_get_property_value_length(protocols.get()) / 4;
            if (std::find(atoms, atoms + count, m_connection->ping) != atoms + count) return window;
        }
        const XCBReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return 0;
        window = tree->parent;
    }
    return 0;
}

bool XTestInputSink::ping(std::uint32_t window, std::chrono::milliseconds bound,
                          const std::stop_token& stop) {
    xcb_connection_t* c = m_connection->connection;
    if (xcb_connection_has_error(c)) return false;
    const std::uint32_t token = ++m_pings;
    // The answer goes to the root window, to those that listen for the root's substructure (GTK) or for
    // its structure (Qt); it is listened for only while waiting, so that the window manager's traffic
    // there does not pile up unread.
    const std::uint32_t listen = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_connection->root, XCB_CW_EVENT_MASK, &listen);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_connection->wmProtocols;
    event.data.data32[0] = m_connection->ping;
    event.data.data32[1] = token;
    event.data.data32[2] = window;
    // A window that has gone (its application ended) answers nothing: no reason to wait.
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                        reinterpret_cast<const char*>(&event)))) {
        std::free(error);
        const std::uint32_t quiet = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c, m_connection->root, XCB_CW_EVENT_MASK, &quiet);
        for (SpareKey& spare : m_spares) {
            if (spare.unread == window) spare.unread = 0;
        }
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool answered = false;
    while (!answered) {
        while (xcb_generic_event_t* got = xcb_poll_for_event(c)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(got);
            if ((got->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->format == 32 &&
                message->type == m_connection->wmProtocols && message->data.data32[0] == m_connection->ping &&
                message->data.data32[1] == token) {
                answered = true;
            }
            std::free(got);
        }
        const auto now = std::chrono::steady_clock::now();
        if (answered || xcb_connection_has_error(c) || stop.stop_requested() || now >= deadline) break;
        // Short slices, so that a stop is seen soon.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        (void)::poll(&descriptor, 1, static_cast<int>(std::clamp<long long>(left, 1, 20)));
    }
    const std::uint32_t quiet = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(c, m_connection->root, XCB_CW_EVENT_MASK, &quiet);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* left = xcb_poll_for_event(c))
        std::free(left);
    if (answered) {
        for (SpareKey& spare : m_spares) {
            if (spare.unread == window) spare.unread = 0;
        }
    }
    return answered;
}

bool XTestInputSink::awaitTaken(std::chrono::milliseconds bound, const std::stop_token& stop) {
    std::lock_guard lock(m_mutex);
    const std::uint32_t window = focusedPingWindow();
    return window != 0 && ping(window, bound, stop);
}

PostResult XTestInputSink::fake(std::uint8_t type, std::uint8_t detail, std::optional<Point> at) {
    xcb_connection_t* c = m_connection->connection;
    if (xcb_connection_has_error(c)) return PostResult::lost;
    std::int16_t x = 0, y = 0;
    if (at) {
        if (!std::isfinite(at->x) || !std::isfinite(at->y) || std::abs(at->x) > 32767 ||
            std::abs(at->y) > 32767)
            return PostResult::notMade;
        x = static_cast<std::int16_t>(std::lround(at->x));
        y = static_cast<std::int16_t>(std::lround(at->y));
    }
    const xcb_void_cookie_t cookie = xcb_test_fake_input_checked(
        c, type, detail, XCB_CURRENT_TIME, at ? m_connection->root : xcb_window_t{XCB_WINDOW_NONE}, x, y, 0);
    // The check waits for the server, so the event has happened when the post returns.
    xcb_generic_error_t* error = xcb_request_check(c, cookie);
    if (xcb_connection_has_error(c)) return PostResult::lost;
    if (error != nullptr) {
        std::free(error);
        return PostResult::notMade;
    }
    return PostResult::posted;
}

PostResult XTestInputSink::key(std::uint8_t keyCode, bool down) {
    const PostResult result = fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keyCode, std::nullopt);
    if (result == PostResult::posted) {
        if (down) {
            m_heldKeys.push_back(keyCode);
        } else if (const auto held = std::find(m_heldKeys.begin(), m_heldKeys.end(), keyCode);
                   held != m_heldKeys.end()) {
            m_heldKeys.erase(held);
        }
    }
    return result;
}

PostResult XTestInputSink::button(std::uint8_t number, bool down) {
    const PostResult result = fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, std::nullopt);
    if (result == PostResult::posted) {
        if (down) {
            m_heldButtons.push_back(number);
        } else if (const auto held = std::find(m_heldButtons.begin(), m_heldButtons.end(), number);
                   held != m_heldButtons.end()) {
            m_heldButtons.erase(held);
        }
    }
    return result;
}

PostResult XTestInputSink::post(const InputEvent& event) {
    std::lock_guard lock(m_mutex);
    const auto buttonNumber = [](MouseButton button) -> std::uint8_t {
        switch (button) {
        case MouseButton::left:
            return 1;
        case MouseButton::middle:
            return 2;
        case MouseButton::right:
            return 3;
        }
        return 1;
    };
    if (const auto* move = std::get_if<MouseMoveEvent>(&event))
        return fake(XCB_MOTION_NOTIFY, 0, move->location);
    if (const auto* drag = std::get_if<MouseDragEvent>(&event))
        return fake(XCB_MOTION_NOTIFY, 0, drag->location);
    if (const auto* press = std::get_if<MouseButtonEvent>(&event)) {
        const PostResult moved = fake(XCB_MOTION_NOTIFY, 0, press->location);
        if (moved != PostResult::posted) return moved;
        return button(buttonNumber(press->button), press->down);
    }
    if (const auto* keyEvent = std::get_if<KeyEvent>(&event)) return postKey(*keyEvent);
    if (const auto* text = std::get_if<TextEvent>(&event)) return postText(*text);
    return postScroll(std::get<ScrollEvent>(event));
}

PostResult XTestInputSink::postKey(const KeyEvent& event) {
    const auto name = KeyChord::name(event.keyCode);
    if (!name) return PostResult::notMade;
    const auto stroke = strokeFor(keysymForKeyName(*name));
    if (!stroke) return PostResult::notMade;
    const Connection& c = *m_connection;
    std::vector<std::uint8_t> modifiers;
    if (event.modifiers.control && c.controlKey != 0) modifiers.push_back(c.controlKey);
    if (event.modifiers.alt && c.altKey != 0) modifiers.push_back(c.altKey);
    if ((event.modifiers.shift || stroke->shift) && c.shiftKey != 0) modifiers.push_back(c.shiftKey);
    if (event.down) {
        for (const std::uint8_t modifier : modifiers) {
            if (const PostResult result = key(modifier, true); result != PostResult::posted) return result;
        }
        return key(stroke->keyCode, true);
    }
    PostResult result = key(stroke->keyCode, false);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        if (const PostResult released = key(*modifier, false); released == PostResult::lost)
            result = released;
    }
    return result;
}

PostResult XTestInputSink::postText(const TextEvent& event) {
    if (!event.down) {
        const auto held = m_heldText.find(event.text);
        if (held == m_heldText.end()) return PostResult::posted;
        PostResult result = PostResult::posted;
        for (auto code = held->second.rbegin(); code != held->second.rend(); ++code) {
            if (const PostResult released = key(*code, false); released != PostResult::posted)
                result = released;
        }
        m_heldText.erase(held);
        return result;
    }
    // Each code point is a key of its own; the last one stays down until the text's up event.
    std::vector<KeyStroke> strokes;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(event.text.data());
    const auto length = static_cast<std::int32_t>(event.text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 codePoint = 0;
        U8_NEXT(bytes, at, length, codePoint);
        if (codePoint < 0) return PostResult::notMade;
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(codePoint));
        if (keysym == XKB_KEY_NoSymbol) return PostResult::notMade;
        auto stroke = strokeFor(keysym);
        if (!stroke) {
            SpareKey* spare = spareFor(keysym);
            if (spare == nullptr) return PostResult::notMade;
            stroke = KeyStroke{spare->code, false};
        }
        strokes.push_back(*stroke);
    }
    if (strokes.empty()) return PostResult::notMade;
    // Whoever has the focus now gets these keys, and must have read them before a binding goes.
    std::optional<std::uint32_t> reader;
    for (SpareKey& spare : m_spares) {
        if (std::none_of(strokes.begin(), strokes.end(),
                         [&](const KeyStroke& stroke) { return stroke.keyCode == spare.code; }))
            continue;
        if (!reader) reader = focusedPingWindow();
        spare.lastUse = ++m_uses;
        if (*reader != 0) spare.unread = *reader;
    }
    std::vector<std::uint8_t> stillDown;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const bool last = i + 1 == strokes.size();
        const std::uint8_t shift = strokes[i].shift ? m_connection->shiftKey : kShiftButtonNone;
        if (shift != 0) {
            if (const PostResult result = key(shift, true); result != PostResult::posted) return result;
        }
        if (const PostResult result = key(strokes[i].keyCode, true); result != PostResult::posted)
            return result;
        if (last) {
            stillDown.push_back(strokes[i].keyCode);
            if (shift != 0) stillDown.insert(stillDown.begin(), shift);
            break;
        }
        if (const PostResult result = key(strokes[i].keyCode, false); result != PostResult::posted)
            return result;
        if (shift != 0) {
            if (const PostResult result = key(shift, false); result != PostResult::posted) return result;
        }
    }
    auto& held = m_heldText[event.text];
    held.insert(held.end(), stillDown.begin(), stillDown.end());
    return PostResult::posted;
}

PostResult XTestInputSink::postScroll(const ScrollEvent& event) {
    const auto clicks = [](std::int32_t pixels) {
        return std::max<std::int64_t>(1, std::abs(static_cast<std::int64_t>(pixels)) / kPixelsPerWheelClick);
    };
    for (const bool vertical : {true, false}) {
        const std::int32_t amount = vertical ? event.vertical : event.horizontal;
        if (amount == 0) continue;
        const std::uint8_t number = wheelButton(vertical, amount);
        for (std::int64_t i = 0; i < clicks(amount); ++i) {
            if (const PostResult result = button(number, true); result != PostResult::posted) return result;
            if (const PostResult result = button(number, false); result != PostResult::posted) return result;
        }
    }
    return PostResult::posted;
}

void XTestInputSink::releaseAll() {
    std::lock_guard lock(m_mutex);
    const std::vector<std::uint8_t> keys(m_heldKeys.rbegin(), m_heldKeys.rend());
    for (const std::uint8_t code : keys) {
        if (key(code, false) == PostResult::lost) break;
    }
    const std::vector<std::uint8_t> buttons(m_heldButtons.rbegin(), m_heldButtons.rend());
    for (const std::uint8_t number : buttons) {
        if (button(number, false) == PostResult::lost) break;
    }
    m_heldKeys.clear();
    m_heldButtons.clear();
    m_heldText.clear();
}

} // namespace vantrel
