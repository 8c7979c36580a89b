// fuzz/WindowPlacementFuzz.cpp: what the window system and an application state about a window's place,
// as the hit test reads it: a client area and a shadow property from the X server, a frame's extents from
// the application. The input is read as 32-bit values: the client area (x, y, width, height), the frame's
// extents (the same), then the property's values. The area drawn lies inside the client area, and the
// shift onto the screen is finite, and none when nothing was learnt.
#include "Platform/X11/WindowRelativeExtents.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> values(size / 4);
    if (!values.empty()) std::memcpy(values.data(), data, values.size() * 4);
    const auto value = [&](std::size_t at) { return at < values.size() ? values[at] : 0u; };
    // X gives signed 16-bit positions and unsigned 16-bit sizes; AT-SPI gives 32-bit integers.
    const Rect area{double(std::int16_t(value(0))), double(std::int16_t(value(1))),
                    double(std::uint16_t(value(2))), double(std::uint16_t(value(3)))};
    const Rect extents{double(std::int32_t(value(4))), double(std::int32_t(value(5))),
                       double(std::int32_t(value(6))), double(std::int32_t(value(7)))};
    const std::span<const std::uint32_t> margins = values.size() > 8
                                                       ? std::span<const std::uint32_t>(values).subspan(8)
                                                       : std::span<const std::uint32_t>();

    const Rect drawn = drawnWindowArea(area, margins);
    if (drawn.x < area.x || drawn.y < area.y || drawn.maxX() > area.maxX() || drawn.maxY() > area.maxY())
        std::abort();
    const WindowRelativeExtents placement = WindowRelativeExtents::of(extents, drawn);
    if (!std::isfinite(placement.offset.x) || !std::isfinite(placement.offset.y)) std::abort();
    // Nothing learnt, nothing shifted.
    if (!placement.decided && placement.offset != Point{}) std::abort();
    return 0;
}
