// tests/Support/NumbersTest.cpp: reading numbers from text, number text, and range-checked integers.
#include "VantrelCore/Support/Numbers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct ReadCase {
    std::string name;
    std::string text;
    std::optional<double> expected;
};

class NumberFromTextTest : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberFromTextTest, ReadsTheWholeTextOrNothing) {
    const auto& c = GetParam();
    EXPECT_EQ(numberFromText(c.text), c.expected);
}

const ReadCase kReadCases[] = {
    {"Plain", "42", 42},
    {"LeadingPlus", "+1.5", 1.5},
    {"Negative", "-3.5", -3.5},
    {"Exponent", "1e3", 1000},
    {"UpperExponent", "2.5E-2", 0.025},
    {"LeadingFullStop", ".5", 0.5},
    {"TrailingFullStop", "5.", 5},
    {"SpacesAndTabsTrimmed", " \t42\t ", 42},
    {"NoBreakSpaceTrimmed", "\u00a07\u00a0", 7},
    {"IdeographicSpaceTrimmed", "\u30008\u3000", 8},
    {"LineBreakAfterRefused", "42\n", std::nullopt},
    {"LineBreakBeforeRefused", "\n42", std::nullopt},
    {"CarriageReturnRefused", "42\r", std::nullopt},
    {"InnerSpaceRefused", "4 2", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlySpaces", "  ", std::nullopt},
    {"OnlySign", "-", std::nullopt},
    {"TwoSigns", "+-1", std::nullopt},
    {"Comma", "1,5", std::nullopt},
    {"LeftOver", "12a", std::nullopt},
    {"ExponentWithoutDigits", "1e", std::nullopt},
    {"Hex", "0x1F", 31},
    {"HexUpper", "0X10", 16},
    {"HexFloat", "0x1.8p3", 12},
    {"NegativeHex", "-0x10", -16},
    {"HexWithoutDigits", "0x", std::nullopt},
    {"HexWithSign", "0x-1", std::nullopt},
    {"HexLeftOver", "0x1g", std::nullopt},
    {"Infinity", "inf", kInfinity},
    {"InfinityWord", "Infinity", kInfinity},
    {"NegativeInfinity", "-INF", -kInfinity},
    {"NaNParentheses", "nan(1)", std::nullopt},
    {"Overflow", "1e400", std::nullopt},
    {"NegativeOverflow", "-1e400", std::nullopt},
    {"UnderflowToZero", "1e-400", std::nullopt},
    {"Subnormal", "1e-310", 1e-310},
    {"Zero", "0", 0},
    {"ZeroWithExponent", "0e-500", 0},
    {"BigInteger", "12345678901234567890", 12345678901234567890.0},
};
INSTANTIATE_TEST_SUITE_P(Table, NumberFromTextTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

TEST(NumbersTest, NaNTextReadsAsNaNInAnyCase) {
    for (const char* text : {"nan", "NaN", "-nan", " NAN "}) {
        SCOPED_TRACE(text);
        const auto value = numberFromText(text);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(std::isnan(*value));
    }
}

TEST(NumbersTest, DecimalIntegerTakesOnlySignAndDigitsWithinRange) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"-42", -42},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"7.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"\u0665", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decimalInteger(text), expected);
    }
}

TEST(NumbersTest, UntrimmedReadingRefusesSurroundingSpace) {
    EXPECT_EQ(numberFromUntrimmedText("7.0"), 7.0);
    EXPECT_EQ(numberFromUntrimmedText(" 7.0"), std::nullopt);
    EXPECT_EQ(numberFromUntrimmedText("7.0\t"), std::nullopt);
}

TEST(NumbersTest, ReadingAndWritingIgnoreTheProcessLocale) {
    // Builds a German locale (decimal comma) in a temporary folder, so the test does not depend on
    // which locales the machine has installed.
    char folderTemplate[] = "/tmp/orvo-locale-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder = folderTemplate;
    struct Cleanup {
        std::filesystem::path folder;
        std::string previous = std::setlocale(LC_ALL, nullptr);
        ~Cleanup() {
            std::setlocale(LC_ALL, previous.c_str());
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the decimal-comma locale is not in effect";

    EXPECT_EQ(numberFromText("1.5"), 1.5);
    EXPECT_EQ(numberFromText("1,5"), std::nullopt);
    EXPECT_EQ(numberToText(2.5), "2.5");
    EXPECT_EQ(shortestNumberText(2.5e-7), "2.5e-07");
}

struct TextCase {
    std::string name;
    double value;
    std::string numberToText;
    std::string numberText;
};

TEST(NumbersTest, NumberTextForms) {
    const std::vector<TextCase> cases = {
        {"Three", 3, "3", "3"},
        {"NegativeZero", -0.0, "0", "0"},
        {"Fraction", 0.5, "0.5", "0.5"},
        {"NegativeFraction", -12.125, "-12.125", "-12.125"},
        {"OneTenth", 0.1, "0.1", "0.1"},
        {"SmallestPlain", 0.0001, "0.0001", "0.0001"},
        {"TenMillionth", 0.00001, "1e-05", "1e-05"},
        {"ExponentMantissa", 2.5e-7, "2.5e-07", "2.5e-07"},
        {"BelowThreshold", 999999999999999.0, "999999999999999", "999999999999999"},
        {"OneE15", 1e15, "1000000000000000", "1e+15"},
        {"OneE18", 1e18, "1000000000000000000", "1e+18"},
        {"TwoPow63", 9223372036854775808.0, "9.223372036854776e+18", "9.223372036854776e+18"},
        {"MinInt64", -9223372036854775808.0, "-9223372036854775808", "-9.223372036854776e+18"},
        {"OneE19", 1e19, "1e+19", "1e+19"},
        {"OneE300", 1e300, "1e+300", "1e+300"},
        {"FractionAboveThreshold", 1e15 + 0.5, "1.0000000000000005e+15", "1.0000000000000005e+15"},
        {"NaN", kNaN, "nan", "nan"},
        {"Infinity", kInfinity, "inf", "inf"},
        {"MinusInfinity", -kInfinity, "-inf", "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numberToText(c.value), c.numberToText);
        EXPECT_EQ(numberText(c.value), c.numberText);
    }
}

TEST(NumbersTest, ShortestTextReadsBackTheSameNumber) {
    for (const double value :
         {0.1, 1.0 / 3, 2.0 / 3 * 1e-9, 123456.789e200, 5e-324, 1.7976931348623157e308}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(numberFromText(shortestNumberText(value)), value);
    }
}

TEST(NumbersTest, WholeNumbers) {
    EXPECT_TRUE(isWholeNumber(3));
    EXPECT_TRUE(isWholeNumber(-0.0));
    EXPECT_TRUE(isWholeNumber(1e300));
    EXPECT_FALSE(isWholeNumber(2.5));
    EXPECT_FALSE(isWholeNumber(kNaN));
    EXPECT_FALSE(isWholeNumber(kInfinity));
}

TEST(NumbersTest, TruncationIsRangeCheckedBeforeConverting) {
    EXPECT_EQ(truncatedInt64(2.9), 2);
    EXPECT_EQ(truncatedInt64(-2.9), -2);
    EXPECT_EQ(truncatedInt64(-9223372036854775808.0), kMin);
    EXPECT_EQ(truncatedInt64(9223372036854774784.0), 9223372036854774784LL); // largest double below 2^63
    EXPECT_EQ(truncatedInt64(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(truncatedInt64(-9223372036854777856.0), std::nullopt); // next double below -2^63
    EXPECT_EQ(truncatedInt64(1e30), std::nullopt);
    EXPECT_EQ(truncatedInt64(kNaN), std::nullopt);
    EXPECT_EQ(truncatedInt64(-kInfinity), std::nullopt);
}

TEST(NumbersTest, SaturatingArithmeticClampsInsteadOfOverflowing) {
    EXPECT_EQ(saturatingAdd(1, 2), 3);
    EXPECT_EQ(saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(saturatingAdd(kMin, -1), kMin);
    EXPECT_EQ(saturatingAdd(kMax, kMin), -1);
    EXPECT_EQ(saturatingMultiply(-4, 5), -20);
    EXPECT_EQ(saturatingMultiply(kMax, 2), kMax);
    EXPECT_EQ(saturatingMultiply(kMin, -1), kMax);
    EXPECT_EQ(saturatingMultiply(kMin, 2), kMin);
    EXPECT_EQ(saturatingMultiply(-kMax, 3), kMin);
}

} // namespace
} // namespace vantrel
