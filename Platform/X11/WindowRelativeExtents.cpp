// Platform/X11/WindowRelativeExtents.cpp: the comparison of a frame's extents with its X window.
#include "Platform/X11/WindowRelativeExtents.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Toolkits round their extents to whole pixels.
constexpr double kSlack = 1;

} // namespace

WindowRelativeExtents WindowRelativeExtents::of(const Rect& frameExtents, const Rect& windowFrame) {
    WindowRelativeExtents result;
    const bool atOrigin = std::abs(frameExtents.x) <= kSlack && std::abs(frameExtents.y) <= kSlack;
    const bool windowAtOrigin = std::abs(windowFrame.x) <= kSlack && std::abs(windowFrame.y) <= kSlack;
    const bool fits = frameExtents.width <= windowFrame.width + kSlack &&
                      frameExtents.height <= windowFrame.height + kSlack;
    const bool smaller =
        frameExtents.width < windowFrame.width - kSlack || frameExtents.height < windowFrame.height - kSlack;
    if (!atOrigin || !fits) {
        // Screen extents, unless the window is at the origin too and the frame merely outgrows it.
        result.decided = !windowAtOrigin || !atOrigin;
        return result;
    }
    if (windowAtOrigin && !smaller) return result; // both readings agree: no shift, nothing learnt
    const Point inset{std::max(0.0, (windowFrame.width - frameExtents.width) / 2),
                      std::max(0.0, (windowFrame.height - frameExtents.height) / 2)};
    result.offset = Point{windowFrame.x + inset.x, windowFrame.y + inset.y};
    result.decided = true;
    return result;
}

std::optional<Point> popupShift(const Rect& menuExtents, const Rect& popup) {
    constexpr double sizeSlack = 2;
    if (std::abs(menuExtents.width - popup.width) > sizeSlack ||
        std::abs(menuExtents.height - popup.height) > sizeSlack)
        return std::nullopt;
    return Point{popup.x - menuExtents.x, popup.y - menuExtents.y};
}

Rect drawnWindowArea(const Rect& clientArea, std::span<const std::uint32_t> shadowMargins) {
    if (shadowMargins.size() < 4) return clientArea;
    const double left = shadowMargins[0];
    const double right = shadowMargins[1];
    const double top = shadowMargins[2];
    const double bottom = shadowMargins[3];
    const double width = clientArea.width - left - right;
    const double height = clientArea.height - top - bottom;
    if (!(width > 0) || !(height > 0)) return clientArea;
    return Rect{clientArea.x + left, clientArea.y + top, width, height};
}

} // namespace vantrel
