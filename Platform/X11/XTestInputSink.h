// Platform/X11/XTestInputSink.h: synthetic input through the XTEST extension on a connection of our own.
#pragma once

#include "Platform/InputSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
/// its keysym; the bindings are reused round-robin, so a binding is only replaced long after the
/// application read it, and all are removed again when the sink goes. Scrolling is wheel button
/// clicks, one per 40 pixels and at least one per event. Thread: any; `m_mutex` serialises posts and
/// guards the held keys and buttons and the spare key bindings.
class XTestInputSink final : public InputSink {
public:
    /// Pixels of one wheel click: the line size that scroll steps assume.
    static constexpr int kPixelsPerWheelClick = 40;
    /// How many spare key codes are bound at most at one time.
    static constexpr std::size_t kSpareKeyCodes = 4;

    /// Nothing without a display, or without the XTEST or XKB extension.
    [[nodiscard]] static std::unique_ptr<XTestInputSink> connect();
    ~XTestInputSink() override;

    [[nodiscard]] PostResult post(const InputEvent& event) override;
    void releaseAll() override;

    /// The resource-id base of the posting connection: every `FakeInput` request it sends is recorded
    /// with this client id, which is how a listener recognises (and drops) the program's own input.
    [[nodiscard]] std::uint32_t resourceIdBase() const;

private:
    struct Connection;
    struct KeyStroke {
        std::uint8_t keyCode = 0;
        bool shift = false;
    };
    explicit XTestInputSink(std::unique_ptr<Connection> connection);

    [[nodiscard]] PostResult fake(std::uint8_t type, std::uint8_t detail, std::optional<Point> at);
    [[nodiscard]] PostResult key(std::uint8_t keyCode, bool down);
    [[nodiscard]] PostResult button(std::uint8_t button, bool down);
    [[nodiscard]] std::optional<KeyStroke> strokeFor(std::uint32_t keysym);
    [[nodiscard]] PostResult postKey(const KeyEvent& event);
    [[nodiscard]] PostResult postText(const TextEvent& event);
    [[nodiscard]] PostResult postScroll(const ScrollEvent& event);

    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    std::vector<std::uint8_t> m_heldKeys; // in the order pressed
    std::vector<std::uint8_t> m_heldButtons;
    std::map<std::string, std::vector<std::uint8_t>> m_heldText;  // text down -> keys still down
    std::vector<std::pair<std::uint8_t, std::uint32_t>> m_spares; // spare key code -> bound keysym (0: none)
    std::size_t m_nextSpare = 0;
};

} // namespace vantrel
