// tests/Recording/GeometryTest.cpp: rectangle edges, containment and the JSON forms of points and rectangles.
#include "VantrelCore/Recording/Geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace vantrel {
namespace {

TEST(GeometryTest, DerivedEdges) {
    const Rect rect{10, 20, 30, 40};
    EXPECT_EQ(rect.midX(), 25);
    EXPECT_EQ(rect.midY(), 40);
    EXPECT_EQ(rect.maxX(), 40);
    EXPECT_EQ(rect.maxY(), 60);
}

TEST(GeometryTest, ContainsIncludesEveryEdge) {
    const Rect rect{10, 20, 30, 40};
    for (const Point inside : {Point{10, 20}, Point{40, 60}, Point{40, 20}, Point{10, 60}, Point{25, 40}}) {
        EXPECT_TRUE(rect.contains(inside)) << inside.x << "," << inside.y;
    }
    for (const Point outside : {Point{9.999, 20}, Point{40.001, 60}, Point{25, 60.5}, Point{25, 19}}) {
        EXPECT_FALSE(rect.contains(outside)) << outside.x << "," << outside.y;
    }
}

TEST(GeometryTest, SignedZerosAreEqualAndHashAlike) {
    EXPECT_EQ((Rect{0.0, -0.0, 1, 1}), (Rect{-0.0, 0.0, 1, 1}));
    EXPECT_EQ((Rect{0.0, -0.0, 1, 1}).hash(), (Rect{-0.0, 0.0, 1, 1}).hash());
    EXPECT_EQ((Point{-0.0, 2}).hash(), (Point{0.0, 2}).hash());
    EXPECT_NE((Rect{1, 2, 3, 4}), (Rect{1, 2, 4, 3}));
}

TEST(GeometryTest, StepFormWritesEdges) {
    EXPECT_EQ((Rect{10, 20, 30, 40}).json(),
              JSONValue(JSONObject{{"left", 10}, {"top", 20}, {"right", 40}, {"bottom", 60}}));
}

struct RectFromCase {
    std::string name;
    std::optional<JSONValue> value;
    std::optional<Rect> expected;
};

const RectFromCase kRectFromCases[] = {
    {"Numbers", JSONObject{{"left", 10}, {"top", 20}, {"right", 40}, {"bottom", 60}}, Rect{10, 20, 30, 40}},
    {"TextsAndBools", JSONObject{{"left", " 1.5\t"}, {"top", false}, {"right", "4"}, {"bottom", true}},
     Rect{1.5, 0, 2.5, 1}},
    {"Absent", std::nullopt, std::nullopt},
    {"NotObject", JSONValue("10,20,40,60"), std::nullopt},
    {"MissingEdge", JSONObject{{"left", 10}, {"top", 20}, {"right", 40}}, std::nullopt},
    {"WordEdge", JSONObject{{"left", "ten"}, {"top", 20}, {"right", 40}, {"bottom", 60}}, std::nullopt},
    {"NullEdge", JSONObject{{"left", nullptr}, {"top", 20}, {"right", 40}, {"bottom", 60}}, std::nullopt},
    {"ZeroWidth", JSONObject{{"left", 10}, {"top", 20}, {"right", 10}, {"bottom", 60}}, std::nullopt},
    {"NegativeHeight", JSONObject{{"left", 10}, {"top", 60}, {"right", 40}, {"bottom", 20}}, std::nullopt},
    {"NaNEdge", JSONObject{{"left", "nan"}, {"top", 20}, {"right", 40}, {"bottom", 60}}, std::nullopt},
    {"InfiniteEdge", JSONObject{{"left", 10}, {"top", 20}, {"right", "inf"}, {"bottom", 60}}, std::nullopt},
    {"WidthBeyondRange", JSONObject{{"left", -1e308}, {"top", 20}, {"right", 1e308}, {"bottom", 60}},
     std::nullopt},
};

class GeometryRectFromTest : public testing::TestWithParam<RectFromCase> {};

TEST_P(GeometryRectFromTest, ReadsEdgesOrGivesNothing) {
    const RectFromCase& c = GetParam();
    EXPECT_EQ(Rect::from(c.value ? &*c.value : nullptr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Geometry, GeometryRectFromTest, testing::ValuesIn(kRectFromCases),
                         [](const auto& info) { return info.param.name; });

TEST(GeometryTest, CodedFormsRoundTrip) {
    const Rect rect{1.5, -2, 300, 40.25};
    EXPECT_EQ(rect.codedJSON(),
              JSONValue(JSONObject{{"x", 1.5}, {"y", -2}, {"width", 300}, {"height", 40.25}}));
    EXPECT_EQ(Rect::fromCodedJSON(rect.codedJSON()), rect);
    EXPECT_EQ(Point::fromCodedJSON(Point{3, 4}.codedJSON()), (Point{3, 4}));
}

TEST(GeometryTest, CodedFormsNeedEveryKeyAsNumber) {
    EXPECT_EQ(Rect::fromCodedJSON(JSONObject{{"x", 1}, {"y", 2}, {"width", 3}}), std::nullopt);
    EXPECT_EQ(Rect::fromCodedJSON(JSONObject{{"x", 1}, {"y", 2}, {"width", 3}, {"height", "4"}}),
              std::nullopt);
    EXPECT_EQ(Point::fromCodedJSON(JSONObject{{"x", 1}}), std::nullopt);
    EXPECT_EQ(Point::fromCodedJSON(JSONValue("1,2")), std::nullopt);
}

} // namespace
} // namespace vantrel
