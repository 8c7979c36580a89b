// fuzz/WindowPlacementFuzz.cpp: what the window system and an application state about a window's place,
// as the hit test reads it: a client area and a shadow property from the X server, a frame's extents from
// the application. The input is read as 32-bit values: the client area (x, y, width, height), the frame's
// extents (the same), a move of the window (x, y), then the property's values. The area drawn lies inside
// the client area. Extents away from the screen's origin are screen extents and are not shifted; a
// frame that is the window itself tells nothing and shifts nothing; nothing learnt, nothing shifted.
// Extents read as relative are put inside the window, and move with it when the window moves.
#include "Platform/X11/WindowRelativeExtents.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// The comparison's slack: toolkits round their extents to whole pixels.
constexpr double kSlack = 1;

bool nearOrigin(double x, double y) {
    return std::abs(x) <= kSlack && std::abs(y) <= kSlack;
}

std::string shown(const Point& point) {
    return std::to_string(point.x) + ", " + std::to_string(point.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> values(size / 4);
    if (!values.empty()) std::memcpy(values.data(), data, values.size() * 4);
    const auto value = [&](std::size_t at) { return at < values.size() ? values[at] : 0u; };
    // X gives signed 16-bit positions and unsigned 16-bit sizes; AT-SPI gives 32-bit integers.
    const Rect area{double(std::int16_t(value(0))), double(std::int16_t(value(1))),
                    double(std::uint16_t(value(2))), double(std::uint16_t(value(3)))};
    const Rect extents{double(std::int32_t(value(4))), double(std::int32_t(value(5))),
                       double(std::int32_t(value(6))), double(std::int32_t(value(7)))};
    const Point move{double(std::int16_t(value(8))), double(std::int16_t(value(9)))};
    const std::span<const std::uint32_t> margins = values.size() > 10
                                                       ? std::span<const std::uint32_t>(values).subspan(10)
                                                       : std::span<const std::uint32_t>();

    const Rect drawn = drawnWindowArea(area, margins);
    fuzz::check(drawn.x >= area.x && drawn.y >= area.y && drawn.maxX() <= area.maxX() &&
                    drawn.maxY() <= area.maxY(),
                "the drawn area lies inside the client area");
    const WindowRelativeExtents placement = WindowRelativeExtents::of(extents, drawn);
    const Point offset = placement.offset;
    fuzz::check(placement.decided || offset == Point{}, "nothing learnt, nothing shifted", "0, 0",
                shown(offset));
    fuzz::check(nearOrigin(extents.x, extents.y) || offset == Point{},
                "extents away from the origin are screen extents", "0, 0", shown(offset));
    fuzz::check(WindowRelativeExtents::of(drawn, drawn).offset == Point{},
                "a frame that is the window tells nothing and shifts nothing");
    if (offset == Point{}) return 0;

    // Relative extents: put inside the window they are relative to, give or take the slack of the
    // frame's place and, on the far side, of its size too.
    const Rect placed{extents.x + offset.x, extents.y + offset.y, extents.width, extents.height};
    fuzz::check(placed.x >= drawn.x - kSlack && placed.y >= drawn.y - kSlack &&
                    placed.maxX() <= drawn.maxX() + 2 * kSlack && placed.maxY() <= drawn.maxY() + 2 * kSlack,
                "relative extents are put inside their window", shown({drawn.x, drawn.y}),
                shown({placed.x, placed.y}));
    // The window moved elsewhere (away from the origin, where a frame could also be its screen
    // extents): the same frame moves with it.
    const Rect moved{drawn.x + move.x, drawn.y + move.y, drawn.width, drawn.height};
    if (nearOrigin(drawn.x, drawn.y) || nearOrigin(moved.x, moved.y)) return 0;
    const WindowRelativeExtents after = WindowRelativeExtents::of(extents, moved);
    fuzz::check(after.decided && after.offset == Point{offset.x + move.x, offset.y + move.y},
                "relative extents move with their window", shown({offset.x + move.x, offset.y + move.y}),
                shown(after.offset));
    return 0;
}
