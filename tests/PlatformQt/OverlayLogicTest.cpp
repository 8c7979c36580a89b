// tests/PlatformQt/OverlayLogicTest.cpp: where the highlight, the heads-up panel, the picker's outline
// and its hint go.
#include "Platform/Qt/OverlayLogic.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(OverlayLogicTest, TopLeftCornerRectangleFlipsAndGrowsIntoTheHighlightFrame) {
    // (0, 0, 100, 50) on a screen 900 high: the bottom-left frame of the outline is (−4, 846, 108, 58).
    EXPECT_EQ(cocoaRect(Rect{0, 0, 100, 50}, 900), (Rect{0, 850, 100, 50}));
    EXPECT_EQ(grown(cocoaRect(Rect{0, 0, 100, 50}, 900), 4), (Rect{-4, 846, 108, 58}));
    EXPECT_EQ(cocoaRect(Rect{10, 20, 30, 40}, 0), (Rect{10, -60, 30, 40})) << "no screen counts as height 0";
    // The windows are placed in top-left coordinates, so only the growth applies.
    EXPECT_EQ(highlightFrame(Rect{0, 0, 100, 50}), (Rect{-4, -4, 108, 58}));
}

struct PlacementCase {
    std::string name;
    Rect panel;
    bool anchorTop = false;
    Point expected;
};

// A work area below a 32-high panel on a 1920 × 1080 screen.
const Rect kWorkArea{0, 32, 1920, 1048};

class HUDPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(HUDPlacementTest, PlacesThePanel) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(hudPanelOrigin(c.panel, kWorkArea, c.anchorTop), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HUDPlacementTest,
    testing::ValuesIn(std::vector<PlacementCase>{
        {"AnchoredGoesTopRight", {700, 500, 400, 60}, true, {1920 - 400 - 16, 32 + 12}},
        {"DraggedToTheMiddleStays", {700, 500, 400, 60}, false, {700, 500}},
        // A wider content would bring the right edge within 16 of the work area's right: it moves left
        // just enough.
        {"WiderContentMovesLeftJustEnough", {1500, 500, 600, 60}, false, {1920 - 600 - 16, 500}},
        {"TopNeverAboveTheWorkArea", {700, 5, 400, 60}, false, {700, 32}},
        {"NoLowerBound", {700, 2000, 400, 60}, false, {700, 2000}},
        {"WiderThanTheWorkAreaHeldEightFromTheLeft", {100, 100, 2000, 60}, true, {8, 44}},
        {"LeftOfTheWorkAreaHeldEightIn", {-300, 100, 200, 60}, false, {8, 100}},
    }),
    [](const auto& info) { return info.param.name; });

TEST(OverlayLogicTest, OutlineBarsSurroundTheElementThreeOut) {
    // An element at (100, 100, 200, 50): bars 206 long and 3 thick at top and bottom, 56 high at the sides.
    const OutlineBars bars = outlineBars(Rect{100, 100, 200, 50});
    EXPECT_EQ(bars.top, (Rect{97, 97, 206, 3}));
    EXPECT_EQ(bars.bottom, (Rect{97, 150, 206, 3}));
    EXPECT_EQ(bars.left, (Rect{97, 97, 3, 56}));
    EXPECT_EQ(bars.right, (Rect{300, 97, 3, 56}));
}

TEST(OverlayLogicTest, HintSitsTopCentreOfTheWorkArea) {
    EXPECT_EQ(pickerHintOrigin(400, kWorkArea), (Point{760, 44}));
    // A second screen to the right: centred on that screen's work area.
    EXPECT_EQ(pickerHintOrigin(400, Rect{1920, 0, 1280, 1024}), (Point{1920 + 640 - 200, 12}));
}

} // namespace
} // namespace vantrel
