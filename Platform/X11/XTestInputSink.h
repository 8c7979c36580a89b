// Platform/X11/XTestInputSink.h: synthetic input through the XTEST extension on a connection of our own.
#pragma once

#include "Platform/InputSink.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vantrel {

/// Posts input with XTEST `FakeInput` requests on one long-lived X connection opened for it alone. The
/// X server attributes every request to the connection that sent it, so the listener tells our own
/// events apart by this connection's resource-id base (`resourceIdBase`), the X counterpart of
/// `vantrelEventMarker`.
///
/// Keys are mapped through xkbcommon's view of the server's keymap. A character that no key of the
/// keymap makes (without modifiers or with Shift) is typed by binding one of a few spare key codes to
/// its keysym. An application turns a key code into a keysym when it reads the key, with the keymap
/// the server has then, so a binding stays until the application that got the key has answered a ping
/// (`_NET_WM_PING`, answered only after the events before it): a free code is taken first, else the
/// least recently used one, and all are removed again when the sink goes. Scrolling is wheel button
/// clicks, one per 40 pixels and at least one per event. Thread: any; `m_mutex` serialises posts and
/// guards the held keys and buttons and the spare key bindings.
class XTestInputSink final : public InputSink {
public:
    /// Pixels of one wheel click: the line size that scroll steps assume.
    static constexpr int kPixelsPerWheelClick = 40;
    /// How many spare key codes are bound at most at one time.
    static constexpr std::size_t kSpareKeyCodes = 8;
    /// How long a spare binding waits, before it is replaced, for the application that got its key to
    /// answer a ping; also how long the sink waits in all, when it goes, for every application still to
    /// answer.
    static constexpr std::chrono::milliseconds kBindingHold{3000};

    /// Nothing without a display, or without the XTEST or XKB extension.
    [[nodiscard]] static std::unique_ptr<XTestInputSink> connect();
    ~XTestInputSink() override;

    [[nodiscard]] PostResult post(const InputEvent& event) override;
    void releaseAll() override;
    /// Pings the client window that holds the input focus and waits for its answer; false when it did
    /// not answer in time, does not take pings, or nothing has the focus.
    bool awaitTaken(std::chrono::milliseconds bound, const std::stop_token& stop) override;

    /// The resource-id base of the posting connection: every `FakeInput` request it sends is recorded
    /// with this client id, which is how a listener recognises (and drops) the program's own input.
    [[nodiscard]] std::uint32_t resourceIdBase() const;

private:
    struct Connection;
    struct KeyStroke {
        std::uint8_t keyCode = 0;
        bool shift = false;
    };
    /// A spare key code and what it is bound to now.
    struct SpareKey {
        std::uint8_t code = 0;
        std::uint32_t keysym = 0; // 0: unbound
        std::uint64_t lastUse = 0;
        /// The client window that got the key made through it and has not yet answered a ping since.
        std::uint32_t unread = 0;
    };
    explicit XTestInputSink(std::unique_ptr<Connection> connection);

    [[nodiscard]] PostResult fake(std::uint8_t type, std::uint8_t detail, std::optional<Point> at);
    [[nodiscard]] PostResult key(std::uint8_t keyCode, bool down);
    [[nodiscard]] PostResult button(std::uint8_t button, bool down);
    [[nodiscard]] std::optional<KeyStroke> strokeFor(std::uint32_t keysym);
    [[nodiscard]] PostResult postKey(const KeyEvent& event);
    [[nodiscard]] PostResult postText(const TextEvent& event);
    [[nodiscard]] PostResult postScroll(const ScrollEvent& event);
    /// The spare key code to bind the keysym to, waiting first for the application that got the key
    /// of the binding it replaces.
    [[nodiscard]] SpareKey* spareFor(std::uint32_t keysym);
    /// The managed client window that holds the input focus and takes pings; 0 when none.
    [[nodiscard]] std::uint32_t focusedPingWindow();
    /// Pings the window and waits for its answer until the bound or the stop.
    bool ping(std::uint32_t window, std::chrono::milliseconds bound, const std::stop_token& stop);

    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_heldKeys; // in the order pressed
    std::vector<std::uint8_t> m_heldButtons;
    std::map<std::string, std::vector<std::uint8_t>> m_heldText; // text down -> keys still down
    std::vector<SpareKey> m_spares;
    std::uint64_t m_uses = 0;
    std::uint32_t m_pings = 0; // the token of the last ping sent
};

} // namespace vantrel
