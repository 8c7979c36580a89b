// Tests of where popovers open: on the preferred side of the anchor when it fits, flipped when only the
// other side has room, on the roomier side when neither has, and always inside the available area.
#include "Widgets/Controls/PopoverPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct PlacementCase {
    std::string name;
    QRect anchor;
    QSize size;
    PopoverSide preferred;
    int gap;
    QPoint expected;
};

// A 1920 x 1080 screen whose top 30 pixels hold a panel.
const QRect kAvailable(0, 30, 1920, 1050);

const PlacementCase kCases[] = {
    // The picker above its "Add step here" button, with room above: as it always opened.
    {"AboveWhenItFits", QRect(900, 600, 120, 28), QSize(320, 420), PopoverSide::above, 0, QPoint(800, 180)},
    // The fault the user met: a button near the top sent the picker above the screen.
    {"FlipsBelowWhenTheTopHasNoRoom", QRect(900, 284, 120, 28), QSize(320, 420), PopoverSide::above, 0,
     QPoint(800, 312)},
    {"BelowWhenItFits", QRect(100, 100, 40, 20), QSize(200, 300), PopoverSide::below, 4, QPoint(20, 124)},
    {"FlipsAboveWhenTheBottomHasNoRoom", QRect(100, 1000, 40, 20), QSize(200, 300), PopoverSide::below, 4,
     QPoint(20, 696)},
    // Neither side holds it: the roomier side, pushed inside the area.
    {"RoomierSideAndInsideWhenNeitherFits", QRect(500, 400, 40, 20), QSize(200, 700), PopoverSide::above, 0,
     QPoint(420, 380)},
    {"KeptInsideOnTheLeftAndRight", QRect(0, 600, 30, 20), QSize(320, 420), PopoverSide::above, 0,
     QPoint(0, 180)},
    {"KeptInsideOnTheRight", QRect(1900, 600, 20, 20), QSize(320, 420), PopoverSide::above, 0,
     QPoint(1600, 180)},
    // Larger than the screen: its top-left corner shows, where the first entries are.
    {"LargerThanTheAreaStartsAtItsTopLeft", QRect(900, 500, 20, 20), QSize(2400, 1200), PopoverSide::below, 0,
     QPoint(0, 30)},
};

class PopoverPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPlacementTest, StaysOnScreenBesideItsAnchor) {
    const PlacementCase& c = GetParam();
    const QPoint at = popoverPosition(kAvailable, c.anchor, c.size, c.preferred, c.gap);
    EXPECT_EQ(at, c.expected);
    if (c.size.width() <= kAvailable.width() && c.size.height() <= kAvailable.height()) {
        EXPECT_TRUE(kAvailable.contains(QRect(at, c.size)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PopoverPlacementTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
