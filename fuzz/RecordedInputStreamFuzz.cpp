// fuzz/RecordedInputStreamFuzz.cpp: the X server's recorded data as the input listener reads it; a chunk is
// a category byte, a byte-order byte, the client's resource-id base (4 bytes) and a length (2 bytes)
// followed by that many data bytes. Device events come out only of server data, and one is the
// program's own only after a request of the program's connection was read.
#include "Platform/X11/RecordedInputStream.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

using namespace vantrel;

namespace {

constexpr std::uint8_t kXTest = 132;
constexpr std::uint8_t kXkb = 135;
constexpr std::uint32_t kOwnBase = 0x00400000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordedInputStream stream(kXTest, kXkb);
    std::span<const std::uint8_t> rest(data, size);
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
    return 0;
}
