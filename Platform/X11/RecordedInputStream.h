// Platform/X11/RecordedInputStream.h: reads the X server's recorded data into device events, telling
// the program's own synthetic input from everyone else's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace vantrel {

/// One key or button going down or up, as the server processed it.
struct RecordedDeviceEvent {
    enum class Type : std::uint8_t { keyPress = 2, keyRelease = 3, buttonPress = 4, buttonRelease = 5 };
    Type type = Type::keyPress;
    std::uint8_t detail = 0; // the key code or the button
    std::uint32_t time = 0;  // the server's time in milliseconds
    std::int16_t rootX = 0;  // the pointer on the root window
    std::int16_t rootY = 0;
    bool ownPosted = false; // caused by a synthetic-input request of the program's own connection
    bool operator==(const RecordedDeviceEvent&) const = default;
};

/// Reads the data of a recording context that records the XTEST FakeInput requests of every client,
/// the keyboard-mapping requests and the key and button device events. The server records a
/// FakeInput request when it takes it and the device event it causes afterwards, so each device event
/// is matched with the earliest pending request of the same type and detail; the request's client
/// resource-id base tells whose it was. A device event without a matching request came from a real
/// device. A client's requests are carried out in order, so when one of its requests is matched, its
/// earlier ones that are still pending caused no event (the release of a key that was not down) and
/// are forgotten: they never claim a later event. Malformed data is skipped, never trusted for
/// lengths. Thread: one at a time.
class RecordedInputStream {
public:
    /// Record data categories (the RECORD protocol's).
    static constexpr std::uint8_t kFromServer = 0;
    static constexpr std::uint8_t kFromClient = 1;
    /// The requests read: XTEST's FakeInput, the core ChangeKeyboardMapping and XKEYBOARD's SetMap.
    static constexpr std::uint8_t kXTestFakeInput = 2;
    static constexpr std::uint8_t kChangeKeyboardMapping = 100;
    static constexpr std::uint8_t kXkbSetMap = 9;
    /// Requests kept waiting for their device event at most; older ones are dropped first.
    static constexpr std::size_t kPendingLimit = 64;

    /// `xtestOpcode` and `xkbOpcode` are the extensions' major opcodes (0 when absent).
    RecordedInputStream(std::uint8_t xtestOpcode, std::uint8_t xkbOpcode)
        : m_xtestOpcode(xtestOpcode)
        , m_xkbOpcode(xkbOpcode) {}

    /// Takes one reply's data: requests of the client with the resource-id base (`kFromClient`, in that
    /// client's byte order: `swapped` when it differs from ours) or server events (`kFromServer`). Gives the
    /// device events found, `ownPosted` set when the request that caused one came from `ownBase` (0: the
    /// program posts nothing).
    [[nodiscard]] std::vector<RecordedDeviceEvent> read(std::uint8_t category, std::uint32_t clientBase,
                                                        bool swapped, std::span<const std::uint8_t> data,
                                                        std::uint32_t ownBase);
    /// Whether a client asked to change the keyboard mapping since the last call.
    [[nodiscard]] bool takeKeymapChanged();
    /// The key's symbols (by shift level) as the latest core mapping request read so far bound them;
    /// empty when no such request named the key since the last keyboard-extension map change. The
    /// events of one `read` all come after the requests read before it, so this is the key's mapping
    /// when they happened, even when a client binds a key for one keystroke and unbinds it at once.
    [[nodiscard]] const std::vector<std::uint32_t>& boundSymbols(std::uint8_t keyCode) const {
        return m_bound[keyCode];
    }

private:
    struct PendingRequest {
        std::uint8_t type = 0;
        std::uint8_t detail = 0;
        std::uint32_t clientBase = 0;
    };
    void readRequests(std::uint32_t clientBase, bool swapped, std::span<const std::uint8_t> data);
    void readEvents(std::span<const std::uint8_t> data, std::uint32_t ownBase,
                    std::vector<RecordedDeviceEvent>& events);

    std::uint8_t m_xtestOpcode;
    std::uint8_t m_xkbOpcode;
    void readMapping(bool swapped, std::span<const std::uint8_t> request);

    std::deque<PendingRequest> m_pending;
    std::array<std::vector<std::uint32_t>, 256> m_bound;
    bool m_keymapChanged = false;
};

} // namespace vantrel
