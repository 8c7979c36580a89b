// tests/Runner/ConditionsTest.cpp: the condition operators and the one-line loop condition.
#include "VantrelCore/Runner/Conditions.h"

#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace vantrel {
namespace {

constexpr const char* kNeedsNumbers = "A numeric comparison needs finite numbers.";

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

struct CompareCase {
    std::string name;
    std::string left;
    std::string op;
    std::string right;
    std::optional<bool> expected; // nothing: fails with `failure`
    std::string failure;
};

const CompareCase kCompareCases[] = {
    {"NumericGreater", "10", ">", "9", true, ""},
    {"NumericGreaterWord", "10", "greater_than", "9", true, ""},
    {"TextEqualsIsNotNumeric", "10", "==", "10.0", false, ""},
    {"EqualsWord", "abc", "equals", "abc", true, ""},
    {"NotEquals", "5", "!=", "5 ", true, ""},
    {"NotEqualsWord", "a", "not_equals", "a", false, ""},
    {"CanonicallyEquivalent", "caf\u00e9", "==", "cafe\u0301", true, ""},
    {"CanonicallyEquivalentNotEquals", "caf\u00e9", "!=", "cafe\u0301", false, ""},
    {"SpacesAndTabsTrimmedForNumbers", " 7\t", "<=", "7", true, ""},
    {"LineBreakNotTrimmed", "7\n", "<=", "7", std::nullopt, kNeedsNumbers},
    {"WordIsNotNumber", "abc", ">", "1", std::nullopt, kNeedsNumbers},
    {"RightWordIsNotNumber", "1", "<", "x", std::nullopt, kNeedsNumbers},
    {"InfinityRefused", "inf", ">", "1", std::nullopt, kNeedsNumbers},
    {"NaNRefused", "nan", "<", "1", std::nullopt, kNeedsNumbers},
    {"EmptyIsNotNumber", "", ">=", "0", std::nullopt, kNeedsNumbers},
    {"HexFloat", "0x10", ">", "15", true, ""},
    {"Exponent", "1e3", ">=", "1000", true, ""},
    {"LessThanWord", "-2.5", "less_than", "-2", true, ""},
    {"ContainsIsCaseSensitive", "Hello", "contains", "hell", false, ""},
    {"Contains", "Hello", "contains", "ell", true, ""},
    {"ContainsEmptyRight", "Hello", "contains", "", false, ""},
    {"ContainsEquivalentSpelling", "un caf\u00e9 noir", "contains", "cafe\u0301", true, ""},
    {"ContainsNotInsideCharacter", "q\u0307", "contains", "q", false, ""},
    {"StartsWithEmpty", "Hello", "starts_with", "", true, ""},
    {"StartsWith", "Hello", "starts_with", "He", true, ""},
    {"StartsWithCase", "Hello", "starts_with", "he", false, ""},
    {"EndsWithEmpty", "Hello", "ends_with", "", true, ""},
    {"EndsWith", "Hello", "ends_with", "llo", true, ""},
    {"EndsWithPartOfCharacter", "e\u0301", "ends_with", "\u0301", false, ""},
    {"IsEmpty", "", "is_empty", "whatever", true, ""},
    {"SpaceIsContent", " ", "is_empty", "", false, ""},
    {"IsNotEmpty", " ", "is_not_empty", "", true, ""},
    {"IsNotEmptyOfEmpty", "", "is_not_empty", "x", false, ""},
    {"UnknownOperatorCase", "a", "EQUALS", "a", std::nullopt, "Unknown condition operator 'EQUALS'."},
    {"UnknownOperatorSingleEquals", "a", "=", "a", std::nullopt, "Unknown condition operator '='."},
    // Every candidate match in a long text lies inside a character; the text is looked at in one pass.
    {"ContainsNoneAlignedInLongText", repeated("q\u0307", 40000), "contains", "q", false, ""},
    {"ContainsAlignedAfterLongText", repeated("q\u0307", 40000) + "q", "contains", "q", true, ""},
};

class CompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareTest, DecidesOrFails) {
    const CompareCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(compare(c.left, c.op, c.right), *c.expected);
        return;
    }
    try {
        (void)compare(c.left, c.op, c.right);
        FAIL() << "expected a failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, CompareTest, testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return info.param.name; });

struct WhileCase {
    std::string name;
    std::string condition;
    std::optional<bool> expected;
    std::string failure;
};

constexpr const char* kUseACondition = R"(Use a condition such as count < 10 or status == "ready".)";

const WhileCase kWhileCases[] = {
    {"QuotedLiteral", R"(status == "ready")", true, ""},
    {"BareLiteral", "status == ready", true, ""},
    {"BareNameOfVariable", "status == other", false, ""},
    {"BareNameMatchesVariableValue", "status == same", true, ""},
    {"NoSpaces", "count<10", true, ""},
    {"GreaterOrEqualWins", "count>=3", true, ""},
    {"SpacesAround", "  count  !=  4  ", true, ""},
    {"NameIgnoresCase", "COUNT == 3", true, ""},
    {"Placeholder", "count == {{limit}}", true, ""},
    {"PlaceholderNamingVariable", "status == {{pointer}}", true, ""},
    {"EscapedQuote", R"(quoted == "say \"hi\"")", true, ""},
    {"UnicodeEscape", R"(accented == "caf\u00e9")", true, ""},
    {"BrokenLiteralLosesQuotes", R"(status == "ready)", true, ""},
    {"QuotedTextIsNotAVariableName", R"(status == "other")", false, ""},
    {"SingleEquals", "count = 3", std::nullopt, kUseACondition},
    {"NoOperator", "count", std::nullopt, kUseACondition},
    {"NoRightSide", "count ==", std::nullopt, kUseACondition},
    {"LiteralOnLeft", "\"a\" == a", std::nullopt, kUseACondition},
    {"MissingVariable", "missing == 1", std::nullopt, "Condition variable does not exist."},
    {"MissingVariableWithBadOperatorRight", "missing < x", std::nullopt,
     "Condition variable does not exist."},
    {"NumericFailurePasses", "status > 1", std::nullopt, kNeedsNumbers},
    // The right side ends at its last character that is not white space; inner spaces stay.
    {"InnerSpacesKept", "spaced == a  \t b \t", true, ""},
    {"TrailingLineBreakDropped", "status == ready\r\n", true, ""},
    {"LineBreakInsideRightSide", "status == re\nady", std::nullopt, kUseACondition},
    // With only white space after the operator, its last character is the right side.
    {"OnlySpacesAfterOperator", "blank ==  ", true, ""},
    {"OnlyLineBreakAfterOperator", "blank ==\n", std::nullopt, kUseACondition},
    // ">=" with nothing after it is read as ">" against the text "=".
    {"GreaterEqualsWithoutRightSide", "count>=", std::nullopt, kNeedsNumbers},
    {"LongSpaceRunInRightSide", "spaced == a" + std::string(40000, ' ') + "b", false, ""},
    {"LongSpaceRunAfterRightSide", "spaced == a  \t b" + std::string(40000, ' '), true, ""},
};

class WhileConditionTest : public testing::TestWithParam<WhileCase> {
protected:
    RunVariables variables{{{"status", "ready"},
                            {"count", "3"},
                            {"other", "busy"},
                            {"same", "ready"},
                            {"limit", "3"},
                            {"pointer", "same"},
                            {"quoted", "say \"hi\""},
                            {"accented", "caf\u00e9"},
                            {"spaced", "a  \t b"},
                            {"blank", " "}}};
};

TEST_P(WhileConditionTest, EvaluatesOrFails) {
    const WhileCase& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(whileCondition(c.condition, variables), *c.expected);
        return;
    }
    try {
        (void)whileCondition(c.condition, variables);
        FAIL() << "expected a failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), c.failure);
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, WhileConditionTest, testing::ValuesIn(kWhileCases),
                         [](const auto& info) { return info.param.name; });

TEST(ConditionsTest, ConditionChangesNothing) {
    RunVariables variables(std::map<std::string, std::string>{{"count", "3"}});
    EXPECT_TRUE(whileCondition("count < 10", variables));
    EXPECT_EQ(variables.all(), (std::vector<std::pair<std::string, std::string>>{{"count", "3"}}));
}

} // namespace
} // namespace vantrel
