// fuzz/RepaintReportFuzz.cpp: an X event, as the X server (or a client sending events) may deliver it,
// read as a report of drawing. The input's first byte is the extension's event code, the rest the event.
// Only the extension's notification of full length is a report, and it says what the event's bytes say.
// Those are read here another way than the reader reads them: byte by byte, in the order this client
// speaks to the server, at the places the DAMAGE protocol's encoding of DamageNotify gives (code, level,
// sequence number, drawable, damage, timestamp, area, drawable's geometry), an X RECTANGLE being a
// signed x and y and an unsigned width and height of 16 bits each.
#include "Platform/X11/RepaintReport.h"

#include "FuzzCheck.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace vantrel;

namespace {

// xcb speaks to the server in the host's byte order.
std::uint32_t unsignedAt(std::span<const std::uint8_t> event, std::size_t offset, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::size_t byte =
            std::endian::native == std::endian::little ? offset + bytes - 1 - i : offset + i;
        value = (value << 8) | event[byte];
    }
    return value;
}

double signed16At(std::span<const std::uint8_t> event, std::size_t offset) {
    const std::uint32_t value = unsignedAt(event, offset, 2);
    return value >= 0x8000 ? double(value) - 0x10000 : double(value);
}

std::string shown(const RepaintReport& report) {
    return "drawable " + std::to_string(report.drawable) + " time " + std::to_string(report.time) + " area " +
           std::to_string(report.area.x) + "," + std::to_string(report.area.y) + " " +
           std::to_string(report.area.width) + "x" + std::to_string(report.area.height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t firstEvent = data[0];
    const std::span event(data + 1, size - 1);
    const auto report = repaintReport(event, firstEvent);
    // The server sets the top bit of the code in an event a client sent; the rest is the code.
    const bool isNotification = event.size() >= 32 && (event[0] & 0x7f) == firstEvent;
    fuzz::check(report.has_value() == isNotification,
                report ? "another or a short event read as a report" : "a notification not read");
    if (!report) return 0;
    RepaintReport stated;
    stated.drawable = unsignedAt(event, 4, 4);
    stated.time = unsignedAt(event, 12, 4);
    stated.area = Rect{signed16At(event, 16), signed16At(event, 18), double(unsignedAt(event, 20, 2)),
                       double(unsignedAt(event, 22, 2))};
    fuzz::check(*report == stated, "the report says what the event says", shown(stated), shown(*report));
    return 0;
}
