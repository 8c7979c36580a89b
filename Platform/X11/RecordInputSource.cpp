// Platform/X11/RecordInputSource.cpp: the recording context, its listening thread and the translation of
// device events into observed input (key names, text, modifiers, click counts, wheel turns).
#include "Platform/X11/RecordInputSource.h"

#include "Platform/X11/RecordedInputStream.h"
#include "Platform/X11/RootKeyGrab.h"
#include "Platform/X11/XCBConnection.h"
#include "VantrelCore/Document/KeyChord.h"

#include <pthread.h>
#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace vantrel {

namespace {

constexpr std::uint8_t kStartOfData = 4;
// Named, not through its XCB header, which does not compile as C++.
constexpr std::string_view kXkbExtension = "XKEYBOARD";
constexpr std::uint8_t kEndOfData = 5;
// A press counts up the click count when it follows the last one of the same button this closely.
constexpr std::uint32_t kMultiClickMilliseconds = 600;
constexpr int kMultiClickDistance = 6;
// One wheel click is one line of 40 points, the line size replayed scrolls assume.
constexpr double kPointsPerWheelClick = 40;

struct XkbDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

[[nodiscard]] XCBConnection connect(const std::optional<std::string>& display) {
    XCBConnection connection(xcb_connect(display ? display->c_str() : nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) != 0) return nullptr;
    return connection;
}

[[nodiscard]] std::optional<std::uint8_t> majorOpcode(xcb_connection_t* connection,
                                                      xcb_extension_t* extension) {
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection, extension);
    if (reply == nullptr || reply->present == 0) return std::nullopt;
    return reply->major_opcode;
}

[[nodiscard]] std::uint8_t majorOpcode(xcb_connection_t* connection, std::string_view name) {
    XCBReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply && reply->present != 0 ? reply->major_opcode : 0;
}

[[nodiscard]] bool isModifierKey(xkb_keysym_t symbol) {
    return (symbol >= XKB_KEY_Shift_L && symbol <= XKB_KEY_Hyper_R) ||
           (symbol >= XKB_KEY_ISO_Lock && symbol <= XKB_KEY_ISO_Last_Group_Lock) ||
           symbol == XKB_KEY_Mode_switch || symbol == XKB_KEY_Num_Lock;
}

// The document model's code for the key whose unshifted symbol this is.
[[nodiscard]] std::uint16_t documentKeyCode(xkb_keysym_t symbol) {
    struct Named {
        xkb_keysym_t symbol;
        std::string_view name;
    };
    static constexpr std::array<Named, 16> kNamed = {{
        {XKB_KEY_Return, "enter"},
        {XKB_KEY_KP_Enter, "enter"},
        {XKB_KEY_Tab, "tab"},
        {XKB_KEY_ISO_Left_Tab, "tab"},
        {XKB_KEY_space, "space"},
        {XKB_KEY_BackSpace, "backspace"},
        {XKB_KEY_Escape, "escape"},
        {XKB_KEY_Delete, "delete"},
        {XKB_KEY_Home, "home"},
        {XKB_KEY_End, "end"},
        {XKB_KEY_Prior, "pageup"},
        {XKB_KEY_Next, "pagedown"},
        {XKB_KEY_Left, "left"},
        {XKB_KEY_Right, "right"},
        {XKB_KEY_Up, "up"},
        {XKB_KEY_Down, "down"},
    }};
    std::string name;
    for (const Named& named : kNamed)
        if (named.symbol == symbol) name = named.name;
    if (name.empty() && symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F12)
        name = "f" + std::to_string(symbol - XKB_KEY_F1 + 1);
    if (name.empty() && symbol > 0x20 && symbol < 0x7F) {
        char character = static_cast<char>(symbol);
        if (character >= 'A' && character <= 'Z') character = static_cast<char>(character - 'A' + 'a');
        name = std::string(1, character);
    }
    const auto& codes = KeyChord::baseKeyCodes();
    const auto found = codes.find(name);
    return found == codes.end() ? kNoKeyCode : found->second;
}

// The keyboard as the recorded key events leave it: the server's keymap and a state that every key
// press and release updates, so that text and modifiers come out as the user's application saw them.
class Keyboard {
public:
    bool load(xcb_connection_t* connection) {
        if (!m_context) m_context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!m_context) return false;
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0) return false;
        std::unique_ptr<xkb_keymap, XkbDeleter> keymap(
            xkb_x11_keymap_new_from_device(m_context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap) return false;
        std::unique_ptr<xkb_state, XkbDeleter> state(
            xkb_x11_state_new_from_device(keymap.get(), connection, device));
        if (!state) return false;
        holdKeysDownNow(connection, state.get());
        m_keymap = std::move(keymap);
        m_state = std::move(state);
        return true;
    }
    [[nodiscard]] xkb_keysym_t unshiftedSymbol(xkb_keycode_t key) const {
        const xkb_layout_index_t layout = xkb_state_key_get_layout(m_state.get(), key);
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(m_keymap.get(), key, layout, 0, &symbols);
        return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
    }
    [[nodiscard]] std::string text(xkb_keycode_t key) const {
        std::array<char, 64> buffer{};
        const int size = xkb_state_key_get_utf8(m_state.get(), key, buffer.data(), buffer.size());
        if (size <= 0 || static_cast<std::size_t>(size) >= buffer.size()) return {};
        return std::string(buffer.data(), static_cast<std::size_t>(size));
    }
    [[nodiscard]] bool isActive(const char* modifier) const {
        return xkb_state_mod_name_is_active(m_state.get(), modifier, XKB_STATE_MODS_EFFECTIVE) > 0;
    }
    void update(xkb_keycode_t key, bool down) {
        xkb_state_update_key(m_state.get(), key, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    }

private:
    // The server's state names the modifiers held now but not the keys holding them, and a release
    // clears only a modifier whose key press the state saw: Ctrl and Shift still held from the
    // shortcut that started a recording would stay on for every key after it. So the held modifiers
    // are dropped (latched and locked ones, such as Caps Lock, stay) and the keys down now are pressed
    // into the state, so their releases clear them.
    static void holdKeysDownNow(xcb_connection_t* connection, xkb_state* state) {
        const xkb_mod_mask_t latched = xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED);
        const xkb_mod_mask_t locked = xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED);
        const xkb_layout_index_t layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_update_mask(state, 0, latched, locked, 0, 0, layout);
        std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keys(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
        if (!keys) return;
        for (std::size_t index = 0; index < sizeof keys->keys; ++index)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (keys->keys[index] & (1u << bit))
                    xkb_state_update_key(state, static_cast<xkb_keycode_t>(index * 8 + bit), XKB_KEY_DOWN);
    }

    std::unique_ptr<xkb_context, XkbDeleter> m_context;
    std::unique_ptr<xkb_keymap, XkbDeleter> m_keymap;
    std::unique_ptr<xkb_state, XkbDeleter> m_state;
};

// One listen: the listening thread makes both connections and the context, and reads the enabled
// context's replies on the data connection until the destructor disables it on the control connection.
class RecordListening final : public InputListening {
public:
    RecordListening(std::optional<std::string> display, std::function<std::uint32_t()> ownPosterBase,
                    std::function<void(const ObservedInput&)> handler)
        : m_display(std::move(display))
        , m_ownPosterBase(std::move(ownPosterBase))
        , m_handler(std::move(handler)) {}

    ~RecordListening() override {
        if (m_attached) {
            xcb_record_disable_context(m_control.get(), m_context);
            xcb_flush(m_control.get());
        }
        if (m_thread.joinable()) m_thread.join();
        if (m_contextMade) {
            xcb_record_free_context(m_control.get(), m_context);
            xcb_flush(m_control.get());
        }
    }

    /// Starts the thread and waits until it has attached or given up; false when it gave up, and its
    /// thread has ended then.
    bool start() {
        std::promise<bool> attached;
        std::future<bool> result = attached.get_future();
        m_thread = std::thread([this, attached = std::move(attached)]() mutable { run(attached); });
        m_attached = result.get();
        if (!m_attached) m_thread.join();
        return m_attached;
    }

private:
    void run(std::promise<bool>& attached) {
        pthread_setname_np(pthread_self(), "vantrel listen");
        bool signalled = false;
        const auto signal = [&](bool value) {
            if (!signalled) attached.set_value(value);
            signalled = true;
        };
        try {
            listen(signal);
        } catch (...) {
            // Nothing leaves the listening thread; the listen simply ends.
        }
        signal(false);
    }

    template <typename Signal> void listen(Signal& signal) {
        m_control = connect(m_display);
        if (!m_control) return;
        const auto xtest = majorOpcode(m_control.get(), &xcb_test_id);
        const auto record = majorOpcode(m_control.get(), &xcb_record_id);
        if (!xtest || !record) return;
        if (xkb_x11_setup_xkb_extension(m_control.get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
                                        XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                        nullptr, nullptr, nullptr, nullptr) == 0)
            return;
        const std::uint8_t xkb = majorOpcode(m_control.get(), kXkbExtension);
        m_stream.emplace(*xtest, xkb);

        std::array<xcb_record_range_t, 2> ranges{};
        ranges[0].device_events = {XCB_KEY_PRESS, XCB_BUTTON_RELEASE};
        ranges[0].ext_requests = {
            {*xtest, *xtest}, {RecordedInputStream::kXTestFakeInput, RecordedInputStream::kXTestFakeInput}};
        ranges[0].core_requests = {RecordedInputStream::kChangeKeyboardMapping,
                                   RecordedInputStream::kChangeKeyboardMapping};
        ranges[1].ext_requests = {{xkb, xkb},
                                  {RecordedInputStream::kXkbSetMap, RecordedInputStream::kXkbSetMap}};
        const std::uint32_t rangeCount = xkb != 0 ? 2 : 1;
        const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
        m_context = xcb_generate_id(m_control.get());
        XCBReply<xcb_generic_error_t> error(xcb_request_check(
            m_control.get(), xcb_record_create_context_checked(m_control.get(), m_context, 0, 1, rangeCount,
                                                               &clients, ranges.data())));
        if (error) return;
        m_contextMade = true;

        XCBConnection data = connect(m_display);
        if (!data) return;
        const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data.get(), m_context);
        xcb_flush(data.get());
        for (;;) {
            XCBReply<xcb_record_enable_context_reply_t> reply(
                xcb_record_enable_context_reply(data.get(), cookie, nullptr));
            if (!reply || reply->category == kEndOfData) return;
            if (reply->category == kStartOfData) {
                // The keys held now are read only once the context records: a release between an
                // earlier read and the start would never be seen, and the modifiers of the shortcut
                // that started the recording would then stay on for every key typed after it. A key
                // event between the start and this read comes after it and is applied again, which
                // leaves the same state.
                if (!m_keyboard.load(m_control.get())) return;
                signal(true);
                continue;
            }
            const std::span<const std::uint8_t> bytes(xcb_record_enable_context_data(reply.get()),
                                                      xcb_record_enable_context_data_length(reply.get()));
            const std::uint32_t ownBase = m_ownPosterBase ? m_ownPosterBase() : 0;
            const auto events =
                m_stream->read(reply->category, reply->xid_base, reply->client_swapped != 0, bytes, ownBase);
            if (m_stream->takeKeymapChanged()) m_keyboard.load(m_control.get());
            for (const RecordedDeviceEvent& event : events)
                take(event);
        }
    }

    void take(const RecordedDeviceEvent& event) {
        // The server's milliseconds wrap after 49 days; counted on past the wrap.
        if (m_lastTime && event.time<*m_lastTime&& * m_lastTime - event.time> 0x80000000U) m_wraps += 1;
        m_lastTime = event.time;
        m_seconds = static_cast<double>((m_wraps << 32) | event.time) / 1000;
        const Point location{static_cast<double>(event.rootX), static_cast<double>(event.rootY)};
        switch (event.type) {
        case RecordedDeviceEvent::Type::keyPress:
            takeKey(event, location);
            m_keyboard.update(event.detail, true);
            return;
        case RecordedDeviceEvent::Type::keyRelease:
            m_keyboard.update(event.detail, false);
            return;
        case RecordedDeviceEvent::Type::buttonPress:
            takeButton(event, location);
            return;
        case RecordedDeviceEvent::Type::buttonRelease:
            return;
        }
    }

    void takeKey(const RecordedDeviceEvent& event, Point location) {
        // A key bound by a mapping request is read as bound then: the client may have unbound it again
        // before this listener could fetch the server's keymap.
        const std::vector<std::uint32_t>& bound = m_stream->boundSymbols(event.detail);
        const xkb_keysym_t symbol = bound.empty() ? m_keyboard.unshiftedSymbol(event.detail) : bound.front();
        if (isModifierKey(symbol) || m_keyboard.isActive(XKB_MOD_NAME_LOGO)) return;
        ObservedInput input;
        input.kind = ObservedInput::Kind::keyDown;
        input.location = location;
        input.keyCode = documentKeyCode(symbol);
        std::string text = bound.empty() ? m_keyboard.text(event.detail) : boundText(bound);
        if (!text.empty()) input.characters = std::move(text);
        input.modifiers.control = m_keyboard.isActive(XKB_MOD_NAME_CTRL);
        input.modifiers.alt = m_keyboard.isActive(XKB_MOD_NAME_ALT);
        input.modifiers.shift = m_keyboard.isActive(XKB_MOD_NAME_SHIFT);
        input.marker = event.ownPosted ? vantrelEventMarker : 0;
        input.time = m_seconds;
        m_handler(input);
    }

    // The text of a bound key: its shifted symbol while Shift is held, when it has one.
    [[nodiscard]] std::string boundText(const std::vector<std::uint32_t>& symbols) const {
        xkb_keysym_t symbol = symbols.front();
        if (m_keyboard.isActive(XKB_MOD_NAME_SHIFT) && symbols.size() > 1 && symbols[1] != XKB_KEY_NoSymbol)
            symbol = symbols[1];
        std::array<char, 16> buffer{};
        const int size = xkb_keysym_to_utf8(symbol, buffer.data(), buffer.size());
        // The size counts the terminating NUL.
        if (size <= 1) return {};
        return std::string(buffer.data(), static_cast<std::size_t>(size - 1));
    }

    void takeButton(const RecordedDeviceEvent& event, Point location) {
        ObservedInput input;
        input.location = location;
        input.marker = event.ownPosted ? vantrelEventMarker : 0;
        input.time = m_seconds;
        if (event.detail >= 4 && event.detail <= 7) {
            // Wheel buttons: 4 up, 5 down, 6 left, 7 right; positive amounts scroll up and left.
            input.kind = ObservedInput::Kind::scrollWheel;
            const int sign = event.detail % 2 == 0 ? 1 : -1;
            if (event.detail <= 5) {
                input.lineDeltaY = sign;
                input.pointDeltaY = sign * kPointsPerWheelClick;
            } else {
                input.lineDeltaX = sign;
                input.pointDeltaX = sign * kPointsPerWheelClick;
            }
            m_handler(input);
            return;
        }
        input.kind = ObservedInput::Kind::mouseDown;
        input.button = event.detail == 1   ? MouseButton::left
                       : event.detail == 3 ? MouseButton::right
                                           : MouseButton::middle;
        // The program's own clicks neither count nor make a user's click a multiple one.
        if (!event.ownPosted) {
            const bool repeats = m_lastPress && m_lastPress->button == event.detail &&
                                 event.time - m_lastPress->time < kMultiClickMilliseconds &&
                                 std::abs(event.rootX - m_lastPress->x) < kMultiClickDistance &&
                                 std::abs(event.rootY - m_lastPress->y) < kMultiClickDistance;
            const int count = repeats ? m_lastPress->count + 1 : 1;
            m_lastPress = LastPress{event.detail, event.time, event.rootX, event.rootY, count};
            input.clickCount = count;
        }
        m_handler(input);
    }

    struct LastPress {
        std::uint8_t button = 0;
        std::uint32_t time = 0;
        std::int16_t x = 0;
        std::int16_t y = 0;
        int count = 0;
    };

    std::optional<std::string> m_display;
    std::function<std::uint32_t()> m_ownPosterBase;
    std::function<void(const ObservedInput&)> m_handler;
    std::thread m_thread;
    bool m_attached = false;
    // Made on the listening thread before it signals; the destructor uses them after the signal.
    XCBConnection m_control;
    std::uint32_t m_context = 0;
    bool m_contextMade = false;
    // The listening thread's alone.
    Keyboard m_keyboard;
    std::optional<RecordedInputStream> m_stream;
    std::optional<LastPress> m_lastPress;
    std::optional<std::uint32_t> m_lastTime;
    std::uint64_t m_wraps = 0;
    double m_seconds = 0; // the event being taken
};

} // namespace

RecordInputSource::RecordInputSource(std::optional<std::string> display,
                                     std::function<std::uint32_t()> ownPosterBase)
    : m_display(std::move(display))
    , m_ownPosterBase(std::move(ownPosterBase)) {}

std::unique_ptr<InputListening> RecordInputSource::listen(std::function<void(const ObservedInput&)> handler) {
    auto listening = std::make_unique<RecordListening>(m_display, m_ownPosterBase, std::move(handler));
    if (!listening->start()) return nullptr;
    return listening;
}

ReservedKeys RecordInputSource::reserveKeys(const std::vector<std::uint16_t>& keyCodes) {
    return RootKeyGrab::take(m_display, keyCodes);
}

} // namespace vantrel
