// Platform/Qt/OverlayLogic.h: where the floating surfaces go: the highlight frame, the heads-up panel's
// placement, the picker's outline bars and its hint.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

namespace vantrel {

/// A top-left rectangle (y downward from the primary screen's top) in bottom-left coordinates (y upward
/// from the primary screen's bottom): y becomes `primaryScreenHeight` − y − height, the rest unchanged.
/// Pass 0 when there is no screen. Qt places windows in top-left coordinates, so the surfaces here do
/// not use it; it stays for callers that speak the bottom-left convention.
[[nodiscard]] Rect cocoaRect(const Rect& rect, double primaryScreenHeight);
/// The rectangle with `by` added on every side (negative shrinks).
[[nodiscard]] Rect grown(const Rect& rect, double by);

/// The highlight window over a target: the target grown by 4 on every side.
[[nodiscard]] Rect highlightFrame(const Rect& target);

/// Where the heads-up panel's top-left corner goes, for a panel now at `panel` (top-left coordinates)
/// on a screen whose work area is `workArea`. Anchored: 12 below the work area's top and 16 from its
/// right edge. Otherwise the panel keeps its place, except that its top never lies above the work
/// area's top and its right edge never closer than 16 to the work area's right. Either way its left
/// edge is at least 8 right of the work area's left; the bottom is not bounded.
[[nodiscard]] Point hudPanelOrigin(const Rect& panel, const Rect& workArea, bool anchorTop);

/// The four bars of the picker's outline around an element frame, 3 thick, on the frame grown by 3.
struct OutlineBars {
    Rect top;
    Rect bottom;
    Rect left;
    Rect right;
    bool operator==(const OutlineBars&) const = default;
};
/// The bars around `element` (top-left coordinates in and out).
[[nodiscard]] OutlineBars outlineBars(const Rect& element);

/// The picker hint's top-left corner: horizontally centred on the work area, its top 12 below the
/// work area's top.
[[nodiscard]] Point pickerHintOrigin(double hintWidth, const Rect& workArea);

} // namespace vantrel
