// fuzz/RecordedInputStreamFuzz.cpp: the X server's recorded data as the input listener reads it. The input
// is read twice.
// As raw chunks: a category byte, a byte-order byte, the client's resource-id base (4 bytes) and a length
// (2 bytes) followed by that many data bytes. Device events come out only of server data, and one is the
// program's own only after a request of the program's connection was read.
// As a server's history, two bytes a step: clients' synthetic-input requests taken (recorded when taken),
// the server carrying out the oldest request waiting (a release of a key or button that is not down
// does nothing; anything else is an event, recorded then), and real devices' events. The history knows
// whose request caused each event; the stream only guesses, from the requests it read. Wherever the
// guess cannot go wrong, it must be right: an event is the program's own exactly when the program's
// request caused it, and a client's requests that were carried out before the one that caused an event
// claim no later event. The guess cannot go wrong while no other request of the event's kind and key is
// outstanding: taken before the event's own request and not yet carried out, or carried out without an
// event and not yet followed by an event of its client. A history reaches such a moment and goes on
// unchecked from there.
#include "Platform/X11/RecordedInputStream.h"

#include "FuzzCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

constexpr std::uint8_t kXTest = 132;
constexpr std::uint8_t kXkb = 135;
constexpr std::uint32_t kOwnBase = 0x00400000;
// The program and two other clients (xdotool, another automation tool).
constexpr std::array<std::uint32_t, 3> kClients = {kOwnBase, 0x00600000, 0x00800000};

void readRawChunks(std::span<const std::uint8_t> rest) {
    RecordedInputStream stream(kXTest, kXkb);
    bool ownRequestSeen = false;
    while (rest.size() >= 8) {
        const std::uint8_t category = rest[0] % 3;
        const bool swapped = (rest[1] & 1) != 0;
        std::uint32_t base = 0;
        std::memcpy(&base, rest.data() + 2, sizeof base);
        if ((rest[1] & 2) != 0) base = kOwnBase;
        std::uint16_t length = 0;
        std::memcpy(&length, rest.data() + 6, sizeof length);
        rest = rest.subspan(8);
        const std::size_t taken = std::min<std::size_t>(length, rest.size());
        const std::span<const std::uint8_t> chunk = rest.first(taken);
        rest = rest.subspan(taken);
        if (category == RecordedInputStream::kFromClient && base == kOwnBase) ownRequestSeen = true;
        const auto events = stream.read(category, base, swapped, chunk, kOwnBase);
        fuzz::check(category == RecordedInputStream::kFromServer || events.empty(),
                    "only server data holds device events");
        fuzz::check(events.size() <= chunk.size() / 32, "one event per 32 bytes at most");
        for (const RecordedDeviceEvent& event : events) {
            const auto type = static_cast<std::uint8_t>(event.type);
            fuzz::check(type >= 2 && type <= 5, "device events are key and button events");
            fuzz::check(!event.ownPosted || ownRequestSeen, "an own event follows an own request");
        }
        (void)stream.takeKeymapChanged();
    }
}

struct Request {
    std::size_t client = 0; // index into kClients
    std::uint8_t type = 0;  // 2 key press … 5 button release
    std::uint8_t detail = 0;
    bool carriedOut = false;
    bool causedEvent = false;
    bool settled =
        false; // carried out, and known so to the stream: it or a later one of its client caused an event
};

// A FakeInput request as the client sends it, in its byte order.
std::vector<std::uint8_t> fakeInput(std::uint8_t type, std::uint8_t detail, bool swapped) {
    std::vector<std::uint8_t> bytes(36, 0);
    bytes[0] = kXTest;
    bytes[1] = RecordedInputStream::kXTestFakeInput;
    const std::uint16_t length = 9;
    bytes[2] = swapped ? std::uint8_t(length >> 8) : std::uint8_t(length & 0xFF);
    bytes[3] = swapped ? std::uint8_t(length & 0xFF) : std::uint8_t(length >> 8);
    bytes[4] = type;
    bytes[5] = detail;
    return bytes;
}

std::vector<std::uint8_t> deviceEvent(std::uint8_t type, std::uint8_t detail) {
    std::vector<std::uint8_t> bytes(32, 0);
    bytes[0] = type;
    bytes[1] = detail;
    return bytes;
}

void replayHistory(std::span<const std::uint8_t> steps) {
    RecordedInputStream stream(kXTest, kXkb);
    std::vector<Request> requests;
    std::array<bool, 512> down{}; // keys 0–255, then buttons
    const auto isDown = [&](std::uint8_t type, std::uint8_t detail) -> bool& {
        return down[(type >= 4 ? 256 : 0) + detail];
    };
    // An event of this kind and key, caused by `cause` (a request's place, or none for a device): true
    // when no other request could be taken for its cause.
    const auto unambiguous = [&](std::uint8_t type, std::uint8_t detail, std::size_t cause) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const Request& other = requests[i];
            if (i == cause || other.type != type || other.detail != detail || other.settled) continue;
            if (cause == requests.size() || i < cause) return false;
        }
        return true;
    };
    // A small key and button range, so that histories meet the same keys often.
    const auto detailOf = [](std::uint8_t byte) { return std::uint8_t(8 + byte % 6); };
    for (std::size_t at = 0; at + 2 <= steps.size(); at += 2) {
        const std::uint8_t op = steps[at];
        const std::uint8_t arg = steps[at + 1];
        const std::uint8_t type = std::uint8_t(2 + (arg >> 6));
        const std::uint8_t detail = detailOf(arg);
        std::vector<RecordedDeviceEvent> events;
        std::size_t cause = requests.size(); // a device's event unless a request caused it
        bool emitted = false;
        switch (op % 3) {
        case 0: { // a client's request is taken
            // The stream keeps a bounded number waiting; histories stay within it.
            if (requests.size() >= RecordedInputStream::kPendingLimit) return;
            const std::size_t client = (op >> 2) % kClients.size();
            const bool swapped = (op & 0x80) != 0;
            requests.push_back({client, type, detail});
            events = stream.read(RecordedInputStream::kFromClient, kClients[client], swapped,
                                 fakeInput(type, detail, swapped), kOwnBase);
            fuzz::check(events.empty(), "requests hold no device events");
            continue;
        }
        case 1: { // the server carries out the oldest request waiting
            std::size_t next = 0;
            while (next < requests.size() && requests[next].carriedOut)
                ++next;
            if (next == requests.size()) continue;
            Request& request = requests[next];
            request.carriedOut = true;
            const bool release = request.type == 3 || request.type == 5;
            bool& pressed = isDown(request.type, request.detail);
            if (release && !pressed) continue; // nothing happens, and nothing tells the stream so
            pressed = !release;
            request.causedEvent = true;
            cause = next;
            emitted = true;
            break;
        }
        default: { // a real device
            bool& pressed = isDown(type, detail);
            const bool release = type == 3 || type == 5;
            if (release && !pressed) continue;
            pressed = !release;
            emitted = true;
            break;
        }
        }
        if (!emitted) continue;
        const std::uint8_t eventType = cause < requests.size() ? requests[cause].type : type;
        const std::uint8_t eventDetail = cause < requests.size() ? requests[cause].detail : detail;
        const bool checked = unambiguous(eventType, eventDetail, cause);
        events = stream.read(RecordedInputStream::kFromServer, 0, false, deviceEvent(eventType, eventDetail),
                             kOwnBase);
        fuzz::check(events.size() == 1, "one event read for one recorded");
        if (!checked) return; // the stream may guess wrong from here on
        const bool own = cause < requests.size() && requests[cause].client == 0;
        fuzz::check(events.front().ownPosted == own,
                    own ? "the program's own event is known as its own"
                        : "another's event is not the program's",
                    std::to_string(cause), std::to_string(at));
        // The stream now knows the cause's client carried out everything up to it.
        if (cause < requests.size()) {
            for (std::size_t i = 0; i <= cause; ++i) {
                if (requests[i].client == requests[cause].client && requests[i].carriedOut)
                    requests[i].settled = true;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readRawChunks({data, size});
    replayHistory({data, size});
    return 0;
}
