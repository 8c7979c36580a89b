// tests/PlatformQt/RecordEntryLogicTest.cpp: the entry form's name rule, warning, submit rules and
// quick choices.
#include "Platform/Qt/RecordEntryLogic.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

struct NameCase {
    std::string name;
    std::string text;
    bool valid = false;
    bool warns = false;
};

class VariableNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(VariableNameTest, FollowsTheRule) {
    const NameCase& c = GetParam();
    EXPECT_EQ(isValidVariableName(c.text), c.valid);
    EXPECT_EQ(showsNameWarning(c.text), c.warns);
}

INSTANTIATE_TEST_SUITE_P(Table, VariableNameTest,
                         testing::ValuesIn(std::vector<NameCase>{
                             {"CamelCase", "customerName", true, false},
                             {"LeadingUnderscore", "_tmp", true, false},
                             {"LetterThenDigit", "a1", true, false},
                             {"SpacesAround", "  total  ", true, false},
                             {"TabsAround", "\ttotal\t", true, false},
                             {"LeadingDigit", "1abc", false, true},
                             {"Dash", "my-name", false, true},
                             {"InnerSpace", "first name", false, true},
                             {"NonASCIILetter", "\xC3\xA9t\xC3\xA9", false, true},
                             // Empty or only blanks: not valid, but no warning either.
                             {"Empty", "", false, false},
                             {"OnlySpaces", "   ", false, false},
                             // A line break is not trimmed: the name stays invalid and warns.
                             {"TrailingNewline", "total\n", false, true},
                         }),
                         [](const auto& info) { return info.param.name; });

struct SubmitCase {
    std::string name;
    RecordEntryForm form;
    std::optional<RecordEntryResult> expected;
};

class SubmitTest : public testing::TestWithParam<SubmitCase> {};

TEST_P(SubmitTest, ReportsByTheModeShown) {
    const SubmitCase& c = GetParam();
    EXPECT_EQ(submitResult(c.form), c.expected);
    EXPECT_EQ(canSubmit(c.form), c.expected.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SubmitTest,
    testing::ValuesIn(std::vector<SubmitCase>{
        {"TextAsTyped", {false, "  hello \n", "", ""}, RecordEntryText{"  hello \n"}},
        {"TextOfSpacesCounts", {false, "   ", "", ""}, RecordEntryText{"   "}},
        {"EmptyTextDoesNothing", {false, "", "name", "value"}, std::nullopt},
        {"VariableNameTrimmedValueAsTyped",
         {true, "", "  total ", " 42 "},
         RecordEntryVariable{"total", " 42 "}},
        {"VariableWithEmptyValue", {true, "", "total", ""}, RecordEntryVariable{"total", ""}},
        {"InvalidNameDoesNothing", {true, "text", "1abc", "v"}, std::nullopt},
        {"EmptyNameDoesNothing", {true, "text", "", "v"}, std::nullopt},
        // Switched from variable to text mode: the name and value play no part.
        {"TextModeIgnoresVariableFields", {false, "typed", "total", "42"}, RecordEntryText{"typed"}},
        {"VariableModeIgnoresText", {true, "typed", "total", "42"}, RecordEntryVariable{"total", "42"}},
    }),
    [](const auto& info) { return info.param.name; });

TEST(RecordEntryLogicTest, OnlyTheFirstSixKnownNamesBecomeQuickChoices) {
    EXPECT_TRUE(quickChoices({}).empty());
    EXPECT_EQ(quickChoices({"a", "b"}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(quickChoices({"a", "b", "c", "d", "e", "f", "g", "h"}),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(RecordEntryLogicTest, SubmitLabelFollowsTheMode) {
    EXPECT_EQ(submitLabel(true).toStdString(), "Use this variable");
    EXPECT_EQ(submitLabel(false).toStdString(), "Use this text");
}

} // namespace
} // namespace vantrel
