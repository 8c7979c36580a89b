// Platform/X11/WindowRelativeExtents.h: telling extents given relative to a window from screen extents,
// and the shift that puts them on the screen.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

/// What a window's accessibility frame says about the extents of its application. GTK 4 answers a
/// request for screen extents with extents relative to its window (X11 gives it no place on the screen),
/// so its frame sits at (0, 0) wherever the window is, inset by the margin it draws its own border in.
struct WindowRelativeExtents {
    /// The shift from the application's extents to the screen: (0, 0) for screen extents.
    Point offset;
    /// Whether the frame and the X window tell the two kinds apart: a window at the screen's origin with
    /// no margin looks the same either way.
    bool decided = false;

    /// Compares the frame's extents with the X window's client area without the shadow the client says
    /// it draws (root coordinates). A frame at (0, 0) no larger than a window elsewhere, or smaller than
    /// the window, is relative: the shift is the window's origin plus the margin left, taken as even on
    /// both sides of each axis (without a compositor GTK draws no shadow, only an even border, and does
    /// not say so).
    [[nodiscard]] static WindowRelativeExtents of(const Rect& frameExtents, const Rect& windowFrame);
};

/// The shift that puts a window-relative menu's extents, and its items', on the screen, where the menu shows
/// in the popup window at `popup` (root coordinates): the one that lays the menu over the popup. GTK 4
/// gives an open popover's extents with its own size but placed where it hangs from what opened it in its
/// parent window (a menu button's origin), or at (0, 0), never where the popup stands. None when the
/// menu's size is not the popup's (a pixel of rounding allowed): it is not the menu shown there.
[[nodiscard]] std::optional<Point> popupShift(const Rect& menuExtents, const Rect& popup);

/// The part of a window's client area that its application draws the window in: the area less the
/// shadow margins of `_GTK_FRAME_EXTENTS` (left, right, top, bottom, as the property lists them) when the
/// property holds four of them and they leave some of the area; the whole area otherwise.
[[nodiscard]] Rect drawnWindowArea(const Rect& clientArea, std::span<const std::uint32_t> shadowMargins);

} // namespace vantrel
