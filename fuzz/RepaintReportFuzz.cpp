// fuzz/RepaintReportFuzz.cpp: an X event, as the X server (or a client sending events) may deliver it,
// read as a report of drawing. The input's first byte is the extension's event code, the rest the event.
// Only the extension's notification of full length is a report, and its rectangle is never of negative
// size.
#include "Platform/X11/RepaintReport.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t firstEvent = data[0];
    const std::span event(data + 1, size - 1);
    const auto report = repaintReport(event, firstEvent);
    if (!report) return 0;
    fuzz::check(event.size() >= 32, "a short event read as a report");
    fuzz::check((event[0] & 0x7f) == (firstEvent & 0x7f), "another event read as a report");
    fuzz::check(report->area.width >= 0 && report->area.height >= 0, "a rectangle of negative size");
    return 0;
}
