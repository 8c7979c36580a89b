// tests/Recording/OCRTextTest.cpp: reading order of recognised words and the unique place of a phrase.
#include "VantrelCore/Recording/OCRText.h"

#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

OCRWord word(std::string text, double x, double y, double width = 40, double height = 10,
             double confidence = 90) {
    return OCRWord{std::move(text), confidence, Rect{x, y, width, height}};
}

struct JoinCase {
    std::string name;
    std::vector<OCRWord> words;
    std::string expected;
};

std::vector<JoinCase> joinCases() {
    return {
        {"NoWords", {}, ""},
        {"CentresWithinHalfTheHeight", {word("a", 0, 10, 40, 20), word("b", 50, 14, 40, 20)}, "a b"},
        {"CentresHalfTheHeightApart", {word("a", 0, 10, 40, 20), word("b", 50, 21, 40, 20)}, "a\nb"},
        {"LineGivenRightToLeft", {word("world", 100, 0), word("Hello", 0, 0)}, "Hello world"},
        {"TwoLinesNoTrailingNewline",
         {word("d", 60, 30), word("a", 0, 0), word("c", 0, 31), word("b", 50, 1)},
         "a b\nc d"},
        // Each word is compared with the first word of its line, never with the one before it.
        {"ComparedWithTheFirstWordOfTheLine",
         {word("a", 0, 0, 40, 20), word("b", 50, 8, 40, 20), word("c", 100, 16, 40, 20)},
         "a b\nc"},
        // Sorted by y first: the higher word starts the line, and the line is then read left to right.
        {"LineStartedByItsHighestWord",
         {word("right", 100, 2), word("left", 0, 4), word("below", 0, 20), word("under", 50, 18)},
         "left right\nbelow under"},
        {"EqualPositionsKeepTheirOrder", {word("first", 0, 0), word("second", 0, 0)}, "first second"},
        {"SmallerHeightDecides", {word("big", 0, 0, 40, 40), word("small", 50, 16, 40, 4)}, "big\nsmall"},
        {"BrokenFrameGoesLast",
         {word("nan", 0, std::nan("")), word("a", 0, 0), word("b", 50, 0)},
         "a b\nnan"},
    };
}

class OCRJoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(OCRJoinTest, ReadsInOrder) {
    EXPECT_EQ(OCRText::join(GetParam().words), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OCRText, OCRJoinTest, testing::ValuesIn(joinCases()),
                         [](const auto& info) { return info.param.name; });

constexpr const char* kRefused =
    "OCR target text (up to 512 characters) and confidence (0\u2013100) are required.";
constexpr const char* kNotFound = "OCR text was not found above the confidence threshold; no click was sent.";
constexpr const char* kMultiple =
    "OCR text matches multiple targets. Narrow the screen region; no click was sent.";

struct FindCase {
    std::string name;
    std::vector<OCRWord> words;
    std::string phrase;
    std::variant<Point, std::string> expected; // the point, or the failure message
    std::int64_t minConfidence = 70;
    Point origin{};
    std::optional<Point> regionSize = std::nullopt;
};

std::vector<FindCase> findCases() {
    // "Save" spans x 0..40, y 0..10; a second word 10 high follows it.
    const OCRWord save = word("Save", 0, 0);
    const auto after = [](double x) { return word("As", x, 0, 20, 10); };
    std::string decomposed512;
    for (int i = 0; i < 512; ++i)
        decomposed512 += "e\u0301";
    return {
        {"OneWord", {word("File", 0, 0), save}, "save", Point{20, 5}},
        {"SpacingOfThePhraseIgnored", {save, after(45)}, "save  as", Point{32.5, 5}},
        {"LineBreakAndTabSplitThePhrase", {save, after(45)}, "\tSave\nAs ", Point{32.5, 5}},
        {"UnicodeSpaceSplitsThePhrase", {save, after(45)}, "Save\u00A0As", Point{32.5, 5}},
        {"GapOf48Found", {save, after(88)}, "save as", Point{54, 5}},
        {"GapOf49NotFound", {save, after(89)}, "save as", std::string(kNotFound)},
        {"GapScalesWithHeight",
         {word("Save", 0, 0, 40, 20), word("As", 119, 0, 20, 20)},
         "save as",
         Point{69.5, 10}},
        {"OverlapOf2Continues", {save, after(38)}, "save as", Point{29, 5}},
        {"OverlapOf3Breaks", {save, after(37)}, "save as", std::string(kNotFound)},
        {"OtherLineBreaks", {save, word("As", 45, 5.5, 20, 10)}, "save as", std::string(kNotFound)},
        {"HalfTheHeightLowerStillOneLine", {save, word("As", 45, 5, 20, 10)}, "save as", Point{32.5, 7.5}},
        {"WordsInTheOrderRecognised", {after(45), save}, "save as", std::string(kNotFound)},
        {"FewerWordsThanThePhrase", {save}, "save as", std::string(kNotFound)},
        {"TwiceEvenWithLowerConfidence",
         {save, word("save", 0, 100, 40, 10, 71)},
         "Save",
         std::string(kMultiple)},
        {"BelowTheThresholdIgnored", {save, word("save", 0, 100, 40, 10, 69)}, "Save", Point{20, 5}},
        {"ThresholdIsInclusive", {word("save", 0, 100, 40, 10, 70)}, "Save", Point{20, 105}},
        {"OverlappingRunsCountTwice",
         {word("a", 0, 0), word("a", 45, 0), word("a", 90, 0)},
         "a a",
         std::string(kMultiple)},
        {"CaseIgnored", {word("\u00C9COLE", 0, 0)}, "\u00E9cole", Point{20, 5}},
        {"AccentsMustMatch", {word("r\u00E9sum\u00E9", 0, 0)}, "resume", std::string(kNotFound)},
        {"ComposedAndDecomposedAccentsMatch",
         {word("r\u00E9sum\u00E9", 0, 0)},
         "re\u0301sume\u0301",
         Point{20, 5}},
        {"EmptyFrameNeverMatches", {word("Save", 0, 0, 0, 10)}, "save", std::string(kNotFound)},
        {"InsideTheRegion", {save}, "save", Point{120, 55}, 70, Point{100, 50}, Point{40, 10}},
        {"BeyondTheRegionWidth", {save}, "save", std::string(kNotFound), 70, Point{}, Point{39.5, 100}},
        {"BeyondTheRegionHeight", {save}, "save", std::string(kNotFound), 70, Point{}, Point{100, 9}},
        {"LeftOfTheRegionNotTested",
         {word("save", -30, -5)},
         "save",
         Point{-10, 0},
         70,
         Point{},
         Point{40, 10}},
        {"BlankPhraseRefused", {save}, " \n\t ", std::string(kRefused)},
        {"ConfidenceAbove100Refused", {}, "save", std::string(kRefused), 101},
        {"NegativeConfidenceRefused", {save}, "save", std::string(kRefused), -1},
        {"Confidence100Allowed", {word("save", 0, 0, 40, 10, 100)}, "save", Point{20, 5}, 100},
        {"Phrase513CharactersRefused", {save}, std::string(513, 'a'), std::string(kRefused)},
        {"Phrase512CharactersAllowed", {save}, std::string(512, 'a'), std::string(kNotFound)},
        // 512 characters of more than 512 bytes each: the limit counts what the user sees.
        {"Phrase512DecomposedCharactersAllowed", {save}, decomposed512, std::string(kNotFound)},
        {"Phrase513DecomposedCharactersRefused", {save}, decomposed512 + "e\u0301", std::string(kRefused)},
    };
}

class OCRFindUniqueTest : public testing::TestWithParam<FindCase> {};

TEST_P(OCRFindUniqueTest, FindsTheOnePlaceOrRefuses) {
    const FindCase& c = GetParam();
    std::variant<Point, std::string> actual;
    try {
        actual = OCRText::findUnique(c.words, c.phrase, c.minConfidence, c.origin, c.regionSize);
    } catch (const StepFailure& failure) {
        actual = std::string(failure.what());
    }
    if (const auto* point = std::get_if<Point>(&c.expected)) {
        ASSERT_TRUE(std::holds_alternative<Point>(actual)) << std::get<std::string>(actual);
        EXPECT_EQ(std::get<Point>(actual).x, point->x);
        EXPECT_EQ(std::get<Point>(actual).y, point->y);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(actual));
        EXPECT_EQ(std::get<std::string>(actual), std::get<std::string>(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(OCRText, OCRFindUniqueTest, testing::ValuesIn(findCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
