// tests/Platform/X11/WindowRelativeExtentsTest.cpp: telling a toolkit's window-relative extents from
// screen extents by its frame and the X window, and the shift onto the screen.
#include "Platform/X11/WindowRelativeExtents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

TEST(WindowRelativeExtentsTest, FrameAndWindowTellTheKindAndTheShift) {
    struct Case {
        const char* what;
        Rect frame;  // the accessibility frame's extents
        Rect window; // the X window's client area
        Point offset;
        bool decided;
    };
    const Case cases[] = {
        {"screen extents: the frame is where the window is",
         {300, 200, 400, 300},
         {300, 200, 400, 300},
         {},
         true},
        {"screen extents with decorations around the frame",
         {295, 180, 410, 325},
         {300, 200, 400, 300},
         {},
         true},
        {"relative extents of a moved window", {0, 0, 400, 300}, {300, 200, 400, 300}, {300, 200}, true},
        {"relative extents inside an even border", {0, 0, 355, 498}, {777, 304, 365, 508}, {782, 309}, true},
        {"relative extents of a window at the origin inside a border",
         {0, 0, 90, 90},
         {0, 0, 100, 100},
         {5, 5},
         true},
        {"a window at the origin without a border tells nothing",
         {0, 0, 400, 300},
         {0, 0, 400, 300},
         {},
         false},
        {"a frame at the origin larger than its window is on the screen",
         {0, 0, 420, 330},
         {0, 0, 400, 300},
         {},
         false},
        {"a frame at the origin larger than a window elsewhere",
         {0, 0, 800, 600},
         {300, 200, 400, 300},
         {},
         true},
        {"rounding by a pixel still reads as the origin",
         {1, 0, 400, 300},
         {300, 200, 400, 300},
         {300, 200},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = WindowRelativeExtents::of(c.frame, c.window);
        EXPECT_EQ(placement.offset, c.offset);
        EXPECT_EQ(placement.decided, c.decided);
    }
}

TEST(WindowRelativeExtentsTest, TheDrawnAreaLeavesOutTheShadowTheClientStates) {
    const Rect area{100, 50, 400, 300};
    struct Case {
        const char* what;
        std::vector<std::uint32_t> margins; // left, right, top, bottom
        Rect drawn;
    };
    const Case cases[] = {
        {"no property", {}, area},
        {"an uneven shadow", {12, 12, 7, 17}, {112, 57, 376, 276}},
        {"fewer than four values", {12, 12, 7}, area},
        {"more than four values: the first four", {1, 2, 3, 4, 99}, {101, 53, 397, 293}},
        {"margins that leave nothing", {200, 200, 0, 0}, area},
        {"margins larger than the window", {4000000000u, 0, 0, 0}, area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawnWindowArea(area, c.margins), c.drawn);
    }
}

// The main menu of a GTK 4 editor, read while open: its popover hangs from the menu button at (536, 6) of
// the window, and the X server shows it at (1037, 304); its items come in the same coordinates as the
// popover, so the shift lays them on the popup.
TEST(WindowRelativeExtentsTest, AMenuOfThePopupsSizeIsLaidOverThePopup) {
    const Rect popup{1037, 304, 263, 587};
    struct Case {
        const char* what;
        Rect menu;
        std::optional<Point> shift;
    };
    const Case cases[] = {
        {"hung from a menu button in its window", {536, 6, 263, 587}, Point{501, 298}},
        {"relative to the popup itself", {0, 0, 263, 587}, Point{1037, 304}},
        {"on the screen already", {1037, 304, 263, 587}, Point{0, 0}},
        {"a pixel of rounding", {536, 6, 264, 586}, Point{501, 298}},
        {"the extents of the item that opened it", {536, 6, 34, 34}, std::nullopt},
        {"another menu, wider", {536, 6, 300, 587}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(popupShift(c.menu, popup), c.shift);
    }
}

} // namespace
} // namespace vantrel
