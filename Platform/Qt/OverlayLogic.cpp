// Platform/Qt/OverlayLogic.cpp: the geometry of the floating surfaces.
#include "Platform/Qt/OverlayLogic.h"

#include <algorithm>

namespace vantrel {

namespace {
constexpr double kHighlightMargin = 4;
constexpr double kOutlineMargin = 3;
constexpr double kOutlineThickness = 3;
constexpr double kPanelTopGap = 12;
constexpr double kPanelRightGap = 16;
constexpr double kPanelLeftGap = 8;
constexpr double kHintTopGap = 12;
} // namespace

Rect cocoaRect(const Rect& rect, double primaryScreenHeight) {
    return Rect{rect.x, primaryScreenHeight - rect.y - rect.height, rect.width, rect.height};
}

Rect grown(const Rect& rect, double by) {
    return Rect{rect.x - by, rect.y - by, rect.width + 2 * by, rect.height + 2 * by};
}

Rect highlightFrame(const Rect& target) {
    return grown(target, kHighlightMargin);
}

Point hudPanelOrigin(const Rect& panel, const Rect& workArea, bool anchorTop) {
    const double rightmostLeft = workArea.maxX() - panel.width - kPanelRightGap;
    double top = workArea.y + kPanelTopGap;
    double left = rightmostLeft;
    if (!anchorTop) {
        top = std::max(panel.y, workArea.y);
        left = std::min(panel.x, rightmostLeft);
    }
    left = std::max(left, workArea.x + kPanelLeftGap);
    return Point{left, top};
}

OutlineBars outlineBars(const Rect& element) {
    const Rect o = grown(element, kOutlineMargin);
    return OutlineBars{
        .top = Rect{o.x, o.y, o.width, kOutlineThickness},
        .bottom = Rect{o.x, o.maxY() - kOutlineThickness, o.width, kOutlineThickness},
        .left = Rect{o.x, o.y, kOutlineThickness, o.height},
        .right = Rect{o.maxX() - kOutlineThickness, o.y, kOutlineThickness, o.height},
    };
}

Point pickerHintOrigin(double hintWidth, const Rect& workArea) {
    return Point{workArea.midX() - hintWidth / 2, workArea.y + kHintTopGap};
}

} // namespace vantrel
