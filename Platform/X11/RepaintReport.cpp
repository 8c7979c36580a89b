// Platform/X11/RepaintReport.cpp: the notification's words, as the extension's protocol lays them out.
#include "Platform/X11/RepaintReport.h"

#include <cstring>

namespace vantrel {

namespace {

// Every X event is 32 bytes.
constexpr std::size_t kEventSize = 32;
// The event code's top bit says that a client sent it; the code is the rest.
constexpr std::uint8_t kSentByClient = 0x80;

template <typename Word> [[nodiscard]] Word wordAt(std::span<const std::uint8_t> event, std::size_t offset) {
    Word word{};
    std::memcpy(&word, event.data() + offset, sizeof word);
    return word;
}

} // namespace

std::optional<RepaintReport> repaintReport(std::span<const std::uint8_t> event, std::uint8_t firstEvent) {
    if (event.size() < kEventSize || (event[0] & ~kSentByClient) != firstEvent) return std::nullopt;
    // Code, level, sequence number, drawable, damage, time, then the rectangle drawn (x, y, width, height).
    RepaintReport report;
    report.drawable = wordAt<std::uint32_t>(event, 4);
    report.time = wordAt<std::uint32_t>(event, 12);
    report.area = Rect{double(wordAt<std::int16_t>(event, 16)), double(wordAt<std::int16_t>(event, 18)),
                       double(wordAt<std::uint16_t>(event, 20)), double(wordAt<std::uint16_t>(event, 22))};
    return report;
}

} // namespace vantrel
