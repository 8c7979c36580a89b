// tests/DataActivities/RegexSupportTest.cpp: matching, replacement templates and stopping on ICU.
#include "VantrelCore/DataActivities/RegexSupport.h"

#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

/// Every match as (start, end) in UTF-16 units.
std::vector<std::pair<int, int>> spans(std::string_view pattern, std::string_view text) {
    const auto compiled = compileRegex(pattern);
    EXPECT_NE(compiled, nullptr);
    std::vector<std::pair<int, int>> out;
    const icu::UnicodeString units = toICU(text);
    forEachMatch(*compiled, units, std::stop_token{}, [&](const icu::RegexMatcher& match) {
        UErrorCode status = U_ZERO_ERROR;
        out.emplace_back(match.start(status), match.end(status));
        return true;
    });
    return out;
}

std::string replaced(std::string_view pattern, std::string_view text, std::string_view replacement) {
    const auto compiled = compileRegex(pattern);
    EXPECT_NE(compiled, nullptr);
    return fromICU(replaceAll(*compiled, toICU(text), toICU(replacement), std::stop_token{}));
}

TEST(RegexSupportTest, CompilesOnlyValidPatterns) {
    EXPECT_NE(compileRegex(R"((?<year>\d{4})-\p{L}+)"), nullptr);
    EXPECT_NE(compileRegex(""), nullptr);
    for (std::string_view bad : {"(", "[a", "a{2,1}", "*a", R"(\p{NoSuchClass})", "(?<n>a)(?<n>b)"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(compileRegex(bad), nullptr);
    }
}

TEST(RegexSupportTest, PositionsCountUTF16Units) {
    using Spans = std::vector<std::pair<int, int>>;
    EXPECT_EQ(spans("b", "😀b€b"), (Spans{{2, 3}, {4, 5}}));
    EXPECT_EQ(spans("x*", "😀a"), (Spans{{0, 0}, {2, 2}, {3, 3}})); // never inside the surrogate pair
    EXPECT_EQ(spans("a|", "aa"), (Spans{{0, 1}, {1, 2}, {2, 2}}));
}

TEST(RegexSupportTest, VisitorEndsTheSearch) {
    const auto compiled = compileRegex("a");
    int visits = 0;
    forEachMatch(*compiled, toICU("aaa"), std::stop_token{}, [&](const icu::RegexMatcher&) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
}

struct TemplateCase {
    std::string name;
    std::string pattern;
    std::string input;
    std::string replacement;
    std::string expected;
    friend void PrintTo(const TemplateCase& c, std::ostream* out) { *out << c.name; }
};

class RegexSupportTemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(RegexSupportTemplateTest, ExpandsLikeTheStep) {
    const TemplateCase& c = GetParam();
    EXPECT_EQ(replaced(c.pattern, c.input, c.replacement), c.expected);
}

const TemplateCase kTemplateCases[] = {
    {"Plain", "b", "abc", "X", "aXc"},
    {"WholeMatch", "b+", "abbc", "[$0]", "a[bb]c"},
    {"Groups", "(a)(b)", "ab", "$2$1", "ba"},
    {"DollarAtEnd", "b", "abc", "$", "a$c"},
    {"DollarLetter", "b", "abc", "$x", "a$xc"},
    {"DollarBrace", "(b)", "abc", "${1}", "a${1}c"},
    {"BackslashDollar", "(b)", "abc", R"(\$1)", R"(a\bc)"},
    {"DoubleBackslash", "b", "abc", R"(\\)", R"(a\\c)"},
    {"DigitsAfterTheOnlyGroup", "(b)", "abc", "$10", "ab0c"},
    {"ZeroThenDigit", "(b)", "abc", "$01", "abc"},
    {"MissingGroup", "(b)", "abc", "$2", "ac"},
    {"UnusedGroup", "(x)?b", "abc", "<$1>", "a<>c"},
    {"NonASCIIGroup", "(é+)", "caféé!", "«$1»", "caf«éé»!"},
    {"SupplementaryInTemplate", "a", "bab", "😀$0", "b😀ab"},
    {"EmptyMatchesEverywhere", "", "ab", "-", "-a-b-"},
};

INSTANTIATE_TEST_SUITE_P(RegexSupportTable, RegexSupportTemplateTest, testing::ValuesIn(kTemplateCases),
                         [](const auto& info) { return info.param.name; });

TEST(RegexSupportTest, StopEndsOneLongMatch) {
    // Without a stop this match backtracks through 2^40 paths; the matcher's own callback ends it.
    const auto compiled = compileRegex("(a+)+b");
    std::stop_source source;
    source.request_stop();
    bool visited = false;
    EXPECT_THROW(forEachMatch(*compiled, toICU(std::string(40, 'a')), source.get_token(),
                              [&](const icu::RegexMatcher&) { return visited = true; }),
                 Cancelled);
    EXPECT_FALSE(visited);
}

TEST(RegexSupportTest, ExhaustedBacktrackingMemoryFailsInsteadOfMissing) {
    // Each repetition of the group keeps a backtracking entry; two million of them exceed the
    // matcher's memory, which must not read as "no match".
    const auto compiled = compileRegex("(a|b)*c");
    try {
        forEachMatch(*compiled, toICU(std::string(2'000'000, 'a')), std::stop_token{},
                     [](const icu::RegexMatcher&) { return true; });
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), "The regular expression needs more memory than this input allows.");
    }
}

TEST(RegexSupportTest, StopBetweenMatchesEndsTheSearch) {
    const auto compiled = compileRegex("a");
    std::stop_source source;
    int visits = 0;
    EXPECT_THROW(forEachMatch(*compiled, toICU("aaaa"), source.get_token(),
                              [&](const icu::RegexMatcher&) {
                                  ++visits;
                                  source.request_stop();
                                  return true;
                              }),
                 Cancelled);
    EXPECT_EQ(visits, 1);
}

} // namespace
} // namespace vantrel
