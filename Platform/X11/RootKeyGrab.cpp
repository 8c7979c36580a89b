// Platform/X11/RootKeyGrab.cpp: the keycodes of a key, the modifier combinations a press can come with,
// and the grabs taken and given back on the grab's own connection.
#include "Platform/X11/RootKeyGrab.h"

#include "VantrelCore/Document/KeyChord.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint8_t kBadAccess = 10;

// The server's keyboard mapping: the unshifted symbol of each keycode, as the listener names keys.
class KeyboardMapping {
public:
    explicit KeyboardMapping(xcb_connection_t* connection) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        m_first = setup->min_keycode;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        m_mapping.reset(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, m_first, count), nullptr));
    }
    [[nodiscard]] xcb_keysym_t unshiftedSymbol(xcb_keycode_t keycode) const {
        if (!m_mapping || keycode < m_first || m_mapping->keysyms_per_keycode == 0) return XKB_KEY_NoSymbol;
        const std::size_t index =
            static_cast<std::size_t>(keycode - m_first) * m_mapping->keysyms_per_keycode;
        const auto length =
            static_cast<std::size_t>(xcb_get_keyboard_mapping_keysyms_length(m_mapping.get()));
        return index < length ? xcb_get_keyboard_mapping_keysyms(m_mapping.get())[index] : XKB_KEY_NoSymbol;
    }
    [[nodiscard]] std::vector<xcb_keycode_t> keycodesOf(xcb_keysym_t symbol) const {
        std::vector<xcb_keycode_t> keycodes;
        if (symbol == XKB_KEY_NoSymbol || !m_mapping) return keycodes;
        const std::size_t count =
            m_mapping->keysyms_per_keycode == 0
                ? 0
                : static_cast<std::size_t>(xcb_get_keyboard_mapping_keysyms_length(m_mapping.get())) /
                      m_mapping->keysyms_per_keycode;
        for (std::size_t offset = 0; offset < count && m_first + offset <= 255; ++offset) {
            const auto keycode = static_cast<xcb_keycode_t>(m_first + offset);
            if (unshiftedSymbol(keycode) == symbol) keycodes.push_back(keycode);
        }
        return keycodes;
    }

private:
    xcb_keycode_t m_first = 0;
    XCBReply<xcb_get_keyboard_mapping_reply_t> m_mapping;
};

// The modifier that Num Lock sets on this server (usually Mod2), or none.
[[nodiscard]] std::uint16_t numLockMask(xcb_connection_t* connection, const KeyboardMapping& mapping) {
    XCBReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!modifiers) return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int index = 0; index < perModifier; ++index) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + index];
            if (keycode != 0 && mapping.unshiftedSymbol(keycode) == XKB_KEY_Num_Lock)
                return static_cast<std::uint16_t>(1U << modifier);
        }
    return 0;
}

// A grab matches the modifiers held exactly, so every state a press of the key may come in needs one.
// Super is left out (its chords are the desktop shell's and are not recording keys), as is Control
// with Alt (the server's own switches of virtual terminals).
[[nodiscard]] std::vector<std::uint16_t> modifierCombinations(std::uint16_t numLock) {
    constexpr std::array<std::uint16_t, 4> kHeld = {0, XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_CONTROL,
                                                    XCB_MOD_MASK_1};
    const std::array<std::uint16_t, 4> locks = {0, XCB_MOD_MASK_LOCK, numLock,
                                                static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock)};
    std::vector<std::uint16_t> combinations;
    for (const std::uint16_t held : kHeld)
        for (const std::uint16_t lock : locks) {
            const auto combination = static_cast<std::uint16_t>(held | lock);
            if (std::find(combinations.begin(), combinations.end(), combination) == combinations.end())
                combinations.push_back(combination);
        }
    return combinations;
}

[[nodiscard]] xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; screens.rem > 0; ++index, xcb_screen_next(&screens))
        if (index == screenNumber) return screens.data->root;
    return XCB_WINDOW_NONE;
}

} // namespace

RootKeyGrab::RootKeyGrab(XCBConnection connection)
    : m_connection(std::move(connection)) {}

RootKeyGrab::~RootKeyGrab() {
    xcb_connection_t* connection = m_connection.get();
    // Given back at once, not when the server gets round to the closed connection: a key pressed right
    // after the recording ends reaches its application.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem > 0; xcb_screen_next(&screens))
        xcb_ungrab_key(connection, XCB_GRAB_ANY, screens.data->root, XCB_MOD_MASK_ANY);
    XCBReply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

ReservedKeys RootKeyGrab::take(const std::optional<std::string>& display,
                               const std::vector<std::uint16_t>& keyCodes) {
    int screenNumber = 0;
    XCBConnection connection(xcb_connect(display ? display->c_str() : nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0) return {};
    const xcb_window_t root = rootWindow(connection.get(), screenNumber);
    if (root == XCB_WINDOW_NONE) return {};
    const KeyboardMapping mapping(connection.get());
    const std::vector<std::uint16_t> combinations =
        modifierCombinations(numLockMask(connection.get(), mapping));

    std::vector<std::pair<std::uint16_t, xcb_void_cookie_t>> grabs;
    for (const std::uint16_t keyCode : keyCodes) {
        const std::optional<std::string> name = KeyChord::name(keyCode);
        if (!name) continue;
        const xcb_keysym_t symbol = xkb_keysym_from_name(name->c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        for (const xcb_keycode_t keycode : mapping.keycodesOf(symbol))
            for (const std::uint16_t modifiers : combinations)
                grabs.emplace_back(keyCode,
                                   xcb_grab_key_checked(connection.get(), 0, root, modifiers, keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    ReservedKeys reserved;
    bool taken = false;
    for (const auto& [keyCode, cookie] : grabs) {
        XCBReply<xcb_generic_error_t> error(xcb_request_check(connection.get(), cookie));
        if (!error) {
            taken = true;
        } else if (error->error_code == kBadAccess &&
                   std::find(reserved.heldElsewhere.begin(), reserved.heldElsewhere.end(), keyCode) ==
                       reserved.heldElsewhere.end()) {
            reserved.heldElsewhere.push_back(keyCode);
        }
    }
    if (taken) reserved.hold.reset(new RootKeyGrab(std::move(connection)));
    return reserved;
}

} // namespace vantrel
