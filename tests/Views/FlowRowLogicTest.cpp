// Tests of the flow layout's measuring and placing rules.
#include "Views/Editor/FlowRowLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

struct FlowCase {
    std::string name;
    std::vector<QSize> items;
    std::optional<int> width;
    QSize size;
    std::vector<QPoint> places; ///< inside bounds at (10, 20) of the case's width
};

TEST(FlowRowLogicTest, MeasuresAndPlacesByTheSameRule) {
    const int spacing = 6;
    const FlowCase cases[] = {
        {"NoItems", {}, 200, {0, 0}, {}},
        {"OneLine", {{50, 20}, {60, 30}}, 200, {116, 30}, {{10, 20}, {66, 20}}},
        {"ExactFit", {{97, 20}, {97, 20}}, 200, {200, 20}, {{10, 20}, {113, 20}}},
        {"WrapsAfterSpacing", {{97, 20}, {98, 20}}, 200, {98, 46}, {{10, 20}, {10, 46}}},
        {"TallestItemSetsLineHeight",
         {{80, 20}, {80, 32}, {80, 10}},
         170,
         {166, 48},
         {{10, 20}, {96, 20}, {10, 58}}},
        {"WideItemSitsAloneAndOverflows", {{300, 20}, {40, 20}}, 100, {300, 46}, {{10, 20}, {10, 46}}},
        {"WideItemAfterOthersStartsALine",
         {{40, 20}, {300, 20}, {40, 20}},
         100,
         {300, 72},
         {{10, 20}, {10, 46}, {10, 72}}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measureFlow(c.items, c.width, spacing), c.size);
        EXPECT_EQ(placeFlow(c.items, QRect(10, 20, *c.width, 500), spacing), c.places);
    }
}

TEST(FlowRowLogicTest, NoProposedWidthKeepsOneLine) {
    const std::vector<QSize> items = {{300, 20}, {300, 25}, {300, 10}};
    EXPECT_EQ(measureFlow(items, std::nullopt, 6), QSize(912, 25));
}

} // namespace
} // namespace vantrel
