// tests/Platform/X11/RecordedInputStreamTest.cpp: which device events the listener takes as the program's
// own: requests matched to events by type and detail, other clients, real devices and malformed data.
#include "Platform/X11/RecordedInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr std::uint8_t kXTest = 132;
constexpr std::uint8_t kXkb = 135;
constexpr std::uint32_t kOwn = 0x00400000;
constexpr std::uint32_t kOther = 0x00600000;
constexpr std::uint8_t kKeyPress = 2;
constexpr std::uint8_t kKeyRelease = 3;
constexpr std::uint8_t kButtonPress = 4;

using Bytes = std::vector<std::uint8_t>;

// A FakeInput request in the client's byte order (swapped: the other order).
Bytes fakeInput(std::uint8_t type, std::uint8_t detail, bool swapped = false) {
    Bytes request(36, 0);
    request[0] = kXTest;
    request[1] = 2;
    request[swapped ? 3 : 2] = 9;
    request[4] = type;
    request[5] = detail;
    return request;
}

Bytes deviceEvent(std::uint8_t type, std::uint8_t detail, std::uint32_t time = 0, std::int16_t x = 10,
                  std::int16_t y = 20) {
    Bytes event(32, 0);
    event[0] = type;
    event[1] = detail;
    std::memcpy(event.data() + 4, &time, 4);
    std::memcpy(event.data() + 20, &x, 2);
    std::memcpy(event.data() + 22, &y, 2);
    return event;
}

Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes join(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Chunk {
    std::uint8_t category;
    std::uint32_t base;
    Bytes data;
    bool swapped = false;
};

struct StreamCase {
    std::string name;
    std::vector<Chunk> chunks;
    std::vector<bool> ownPosted; // of every device event read, in order
};

const StreamCase kCases[] = {
    {"OwnRequestMarksItsEvent",
     {{1, kOwn, fakeInput(kButtonPress, 1)}, {0, 0, deviceEvent(kButtonPress, 1)}},
     {true}},
    {"AnotherClientsRequestIsTheUsers",
     {{1, kOther, fakeInput(kButtonPress, 1)}, {0, 0, deviceEvent(kButtonPress, 1)}},
     {false}},
    {"EventWithoutRequestCameFromADevice", {{0, 0, deviceEvent(kKeyPress, 38)}}, {false}},
    {"RequestsMatchByTypeAndDetail",
     {{1, kOwn, fakeInput(kKeyPress, 38)},
      {1, kOther, fakeInput(kKeyPress, 39)},
      {0, 0, join({deviceEvent(kKeyPress, 39), deviceEvent(kKeyPress, 38)})}},
     {false, true}},
    // The release of a key that was not down makes no event; once a later request of the same client
    // made its event, the release claims none either.
    {"RequestWithoutEventIsForgotten",
     {{1, kOwn, join({fakeInput(kKeyRelease, 50), fakeInput(kKeyPress, 38)})},
      {0, 0, deviceEvent(kKeyPress, 38)},
      {1, kOther, fakeInput(kKeyRelease, 50)},
      {0, 0, deviceEvent(kKeyRelease, 50)}},
     {true, false}},
    // However long the server's clock ran in between.
    {"RequestWaitsForItsEvent",
     {{1, kOwn, fakeInput(kKeyRelease, 50)}, {0, 0, deviceEvent(kKeyRelease, 50, 900000)}},
     {true}},
    {"AnotherClientsMatchLeavesAPendingRequest",
     {{1, kOwn, fakeInput(kKeyRelease, 50)},
      {1, kOther, fakeInput(kKeyPress, 38)},
      {0, 0, join({deviceEvent(kKeyPress, 38), deviceEvent(kKeyRelease, 50)})}},
     {false, true}},
    {"EachRequestMarksOneEvent",
     {{1, kOwn, fakeInput(kKeyPress, 38)},
      {0, 0, join({deviceEvent(kKeyPress, 38), deviceEvent(kKeyPress, 38)})}},
     {true, false}},
    {"SwappedClientLengthsAreRead",
     {{1, kOwn, join({fakeInput(kKeyPress, 38, true), fakeInput(kButtonPress, 1, true)}), true},
      {0, 0, deviceEvent(kButtonPress, 1)}},
     {true}},
    {"TruncatedRequestIsIgnored",
     {{1, kOwn, truncated(fakeInput(kButtonPress, 1), 20)}, {0, 0, deviceEvent(kButtonPress, 1)}},
     {false}},
    {"OtherEventsAndAPartialEventAreSkipped",
     {{0, 0, join({deviceEvent(6, 0), deviceEvent(kKeyPress, 38), Bytes(10, kKeyPress)})}},
     {false}},
};

class RecordedInputStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(RecordedInputStreamTest, TellsOwnEventsApart) {
    RecordedInputStream stream(kXTest, kXkb);
    std::vector<bool> ownPosted;
    for (const Chunk& chunk : GetParam().chunks) {
        for (const RecordedDeviceEvent& event :
             stream.read(chunk.category, chunk.base, chunk.swapped, chunk.data, kOwn))
            ownPosted.push_back(event.ownPosted);
    }
    EXPECT_EQ(ownPosted, GetParam().ownPosted);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordedInputStreamTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(RecordedInputStreamEventsTest, EventFieldsAreRead) {
    RecordedInputStream stream(kXTest, kXkb);
    const std::uint32_t time = 123456;
    Bytes event = deviceEvent(kButtonPress, 3, time, -5, 700);
    event[0] |= 0x80; // sent by a client: still the same event
    const auto events = stream.read(0, 0, false, event, kOwn);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0],
              (RecordedDeviceEvent{RecordedDeviceEvent::Type::buttonPress, 3, time, -5, 700, false}));
}

// A core ChangeKeyboardMapping request binding `symbols` (per key, two levels each) from `first`.
Bytes changeMapping(std::uint8_t first, const std::vector<std::uint32_t>& symbols, bool swapped = false) {
    const std::size_t keys = symbols.size() / 2;
    Bytes request(8 + symbols.size() * 4, 0);
    request[0] = 100;
    request[1] = static_cast<std::uint8_t>(keys);
    const auto units = static_cast<std::uint16_t>(request.size() / 4);
    request[swapped ? 3 : 2] = static_cast<std::uint8_t>(units);
    request[4] = first;
    request[5] = 2;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const std::uint32_t symbol = swapped ? __builtin_bswap32(symbols[i]) : symbols[i];
        std::memcpy(request.data() + 8 + i * 4, &symbol, 4);
    }
    return request;
}

TEST(RecordedInputStreamEventsTest, KeysBoundByMappingRequestsAreKept) {
    using Symbols = std::vector<std::uint32_t>;
    RecordedInputStream stream(kXTest, kXkb);
    EXPECT_TRUE(stream.boundSymbols(200).empty());
    (void)stream.read(1, kOther, false, changeMapping(200, {0xE9, 0xC9, 0x2603, 0}), kOwn);
    EXPECT_EQ(stream.boundSymbols(200), (Symbols{0xE9, 0xC9}));
    EXPECT_EQ(stream.boundSymbols(201), (Symbols{0x2603, 0}));
    (void)stream.read(1, kOther, true, changeMapping(200, {0, 0}, true), kOwn);
    EXPECT_EQ(stream.boundSymbols(200), (Symbols{0, 0}));
    // A request whose keys would not fit in it changes nothing.
    Bytes cut = changeMapping(201, {0x41, 0x61});
    cut[1] = 3;
    (void)stream.read(1, kOther, false, cut, kOwn);
    EXPECT_EQ(stream.boundSymbols(201), (Symbols{0x2603, 0}));
    // A change of the whole map leaves only the server's own keymap to tell.
    const Bytes xkbSetMap{kXkb, 9, 1, 0};
    (void)stream.read(1, kOther, false, xkbSetMap, kOwn);
    EXPECT_TRUE(stream.boundSymbols(200).empty());
    EXPECT_TRUE(stream.boundSymbols(201).empty());
}

TEST(RecordedInputStreamEventsTest, KeyboardMappingRequestsAreNoted) {
    RecordedInputStream stream(kXTest, kXkb);
    EXPECT_FALSE(stream.takeKeymapChanged());
    const Bytes changeMapping{100, 1, 2, 0, 0, 0, 0, 0};
    (void)stream.read(1, kOther, false, changeMapping, kOwn);
    EXPECT_TRUE(stream.takeKeymapChanged());
    EXPECT_FALSE(stream.takeKeymapChanged());
    const Bytes xkbSetMap{kXkb, 9, 1, 0};
    (void)stream.read(1, kOther, false, xkbSetMap, kOwn);
    EXPECT_TRUE(stream.takeKeymapChanged());
    const Bytes xkbOther{kXkb, 8, 1, 0};
    (void)stream.read(1, kOther, false, xkbOther, kOwn);
    EXPECT_FALSE(stream.takeKeymapChanged());
}

} // namespace
} // namespace vantrel
