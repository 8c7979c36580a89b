// tests/DataActivities/TextStepsTest.cpp: string_operation and regex steps run through the runner.
#include "TestSupport/RunHarness.h"
#include "VantrelCore/Support/Cancellation.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantrel {
namespace {

using testsupport::RunHarness;

struct TextCase {
    std::string name;
    std::string type;
    JSONObject properties;
    std::string expected; // the stored result, or the failure message when `fails`
    bool fails = false;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

JSONObject text(std::string input, std::string operation, JSONObject more = {}) {
    more.set("input", std::move(input));
    more.set("operation", std::move(operation));
    return more;
}

std::vector<TextCase> stringCases() {
    return {
        {"ConcatAppends", "string_operation", text("ab", "concat", {{"append", "cd"}}), "abcd"},
        {"ConcatIsTheDefault", "string_operation", {{"input", "ab"}, {"append", "!"}}, "ab!"},
        {"PlaceholdersAreResolved", "string_operation",
         text("Hi {{who}}", "concat", {{"append", " {{who}}"}}), "Hi Ada Ada"},
        {"SplitKeepsEmptyPieces", "string_operation", text("a,b,,c,", "split"), R"(["a","b","","c",""])"},
        {"SplitLeadingDelimiter", "string_operation", text(";a", "split", {{"delimiter", ";"}}),
         R"(["","a"])"},
        {"SplitEmptyInput", "string_operation", text("", "split"), R"([""])"},
        {"SplitLongDelimiterAsAWhole", "string_operation", text("a::b:c", "split", {{"delimiter", "::"}}),
         R"(["a","b:c"])"},
        {"SplitNonASCII", "string_operation", text("日本→語→😀", "split", {{"delimiter", "→"}}),
         R"(["日本","語","😀"])"},
        {"SplitEscapesJSON", "string_operation", text("a\"b,c\\d", "split"), R"(["a\"b","c\\d"])"},
        {"SplitEmptyDelimiter", "string_operation", text("a", "split", {{"delimiter", ""}}),
         "Split delimiter must not be empty.", true},
        {"ReplaceWithoutOverlap", "string_operation",
         text("aaa", "replace", {{"find", "aa"}, {"replaceWith", "b"}}), "ba"},
        {"ReplaceIsLiteralAndCaseSensitive", "string_operation",
         text("A.a.$1", "replace", {{"find", "."}, {"replaceWith", "\\$0"}}), "A\\$0a\\$0$1"},
        {"ReplaceWithNothing", "string_operation", text("a-b-c", "replace", {{"find", "-"}}), "abc"},
        {"ReplaceEmptyFind", "string_operation", text("abc", "replace", {{"replaceWith", "x"}}),
         "Find text must not be empty.", true},
        {"SubstringMiddle", "string_operation", text("Hello", "substring", {{"start", 1}, {"length", 3}}),
         "ell"},
        {"SubstringDefaultLengthTooLong", "string_operation", text("Hello", "substring"),
         "Substring must stay inside the input.", true},
        {"SubstringEmptyAtEnd", "string_operation", text("Hello", "substring", {{"start", 5}, {"length", 0}}),
         ""},
        {"SubstringStartBeyondEnd", "string_operation",
         text("Hello", "substring", {{"start", 6}, {"length", 0}}), "Substring must stay inside the input.",
         true},
        {"SubstringCountsUTF16Units", "string_operation",
         text("😀é€x", "substring", {{"start", 2}, {"length", 2}}), "é€"},
        {"SubstringHalvesASurrogatePair", "string_operation",
         text("😀x", "substring", {{"start", 0}, {"length", 1}}), "\uFFFD"},
        {"SubstringLengthPastEnd", "string_operation", text("😀x", "substring", {{"start", 1}, {"length", 3}}),
         "Substring must stay inside the input.", true},
        {"StartWithSpacesAndTabs", "string_operation",
         text("Hello", "substring", {{"start", " \t2 "}, {"length", "+3"}}), "llo"},
        {"StartMinusZero", "string_operation", text("Hi", "substring", {{"start", "-0"}, {"length", 2}}),
         "Hi"},
        {"StartFromPlaceholder", "string_operation",
         text("Hello", "substring", {{"start", "{{n}}"}, {"length", 1}}), "l"},
        {"StartWithLineBreak", "string_operation",
         text("Hello", "substring", {{"start", "1\n"}, {"length", 1}}),
         "start must be a non-negative integer.", true},
        {"StartNegative", "string_operation", text("Hello", "substring", {{"start", -1}, {"length", 1}}),
         "start must be a non-negative integer.", true},
        {"StartEmptyHasNoDefault", "string_operation",
         text("Hello", "substring", {{"start", ""}, {"length", 1}}), "start must be a non-negative integer.",
         true},
        {"StartFraction", "string_operation", text("Hello", "substring", {{"start", "1.0"}, {"length", 1}}),
         "start must be a non-negative integer.", true},
        {"StartBeyond64Bits", "string_operation",
         text("Hello", "substring", {{"start", "9223372036854775808"}, {"length", 1}}),
         "start must be a non-negative integer.", true},
        {"StartLargestAccepted", "string_operation",
         text("Hello", "substring", {{"start", "9223372036854775807"}, {"length", 1}}),
         "Substring must stay inside the input.", true},
        {"LargestLengthDoesNotWrapAround", "string_operation",
         text("Hello", "substring", {{"start", 1}, {"length", "9223372036854775807"}}),
         "Substring must stay inside the input.", true},
        {"BadStartReportedBeforeBadLength", "string_operation",
         text("Hello", "substring", {{"start", "x"}, {"length", "y"}}),
         "start must be a non-negative integer.", true},
        {"BadLength", "string_operation", text("Hello", "substring", {{"length", "two"}}),
         "length must be a non-negative integer.", true},
        {"TrimWhitespaceAndLineBreaks", "string_operation", text(" \t\u3000a b\r\n\u2028", "trim"), "a b"},
        {"UppercaseSharpS", "string_operation", text("straße ǆ", "uppercase"), "STRASSE Ǆ"},
        {"LowercaseWithoutLocale", "string_operation", text("ÀİI", "lowercase"), "ài̇i"},
        {"LengthCountsUTF16Units", "string_operation", text("😀é", "length"), "3"},
        {"LengthOfEmpty", "string_operation", text("", "length"), "0"},
        {"OperationIsCaseSensitive", "string_operation", text("a", "Concat"),
         "Unknown string operation 'Concat'.", true},
        {"OperationResolvedInMessage", "string_operation", text("a", "{{op}}"),
         "Unknown string operation 'shout'.", true},
    };
}

JSONObject regex(std::string pattern, std::string input, std::string operation, JSONObject more = {}) {
    more.set("pattern", std::move(pattern));
    more.set("input", std::move(input));
    more.set("operation", std::move(operation));
    return more;
}

JSONObject replacing(std::string pattern, std::string input, std::string replaceWith) {
    return regex(std::move(pattern), std::move(input), "replace", {{"replaceWith", std::move(replaceWith)}});
}

std::vector<TextCase> regexCases() {
    return {
        {"MatchGivesFirstWholeMatch", "regex", regex(R"((\d)(\d*))", "ab 123 45", "match"), "123"},
        {"MatchIsTheDefault", "regex", {{"pattern", "b+"}, {"input", "abbbc"}}, "bbb"},
        {"MatchNothingStoresEmpty", "regex", regex(R"(\d)", "abc", "match"), ""},
        {"TestTrue", "regex", regex("b", "abc", "test"), "true"},
        {"TestFalse", "regex", regex("x", "abc", "test"), "false"},
        {"CaseSensitive", "regex", regex("A", "a", "test"), "false"},
        {"CaretOnlyAtStartOfInput", "regex", regex("^b", "a\nb", "test"), "false"},
        {"DollarBeforeFinalLineBreak", "regex", regex("a$", "ba\n", "test"), "true"},
        {"DollarNotBeforeInnerLineBreak", "regex", regex("a$", "a\nb", "test"), "false"},
        {"DotSkipsLineBreak", "regex", regex("a.b", "a\nb", "test"), "false"},
        {"UnicodeLetterClass", "regex", regex(R"(\p{L}+)", "42 日本語 text", "match"), "日本語"},
        {"UppercaseClass", "regex", regex(R"(\p{Lu})", "éÉ", "match"), "É"},
        {"DotTakesASupplementaryCharacter", "regex", regex(".", "😀a", "match_all"), R"(["😀","a"])"},
        {"MatchAllInOrder", "regex", regex(R"(\d+)", "a1b22c333", "match_all"), R"(["1","22","333"])"},
        {"MatchAllNone", "regex", regex(R"(\d)", "abc", "match_all"), "[]"},
        {"MatchAllEmptyMatchesAdvance", "regex", regex("x*", "ab", "match_all"), R"(["","",""])"},
        {"MatchAllOnEmptyInput", "regex", regex("x*", "", "match_all"), R"([""])"},
        {"MatchAllWithoutOverlap", "regex", regex("aa", "aaaaa", "match_all"), R"(["aa","aa"])"},
        {"ReplaceGroups", "regex", replacing(R"((\w+)@(\w+))", "ada@home, bob@work", "$2:$1"),
         "home:ada, work:bob"},
        {"ReplaceWholeMatch", "regex", replacing(R"(\d+)", "a1b22", "<$0>"), "a<1>b<22>"},
        {"BackslashBeforeDollarIsLiteral", "regex", replacing("(b)", "abc", R"(\$1)"), R"(a\bc)"},
        {"BackslashesStandForThemselves", "regex", replacing("b", "abc", R"(\n\\)"), R"(a\n\\c)"},
        {"DollarWithoutDigitIsLiteral", "regex", replacing("b", "abc", "$x$"), "a$x$c"},
        {"NamedGroupSyntaxIsLiteral", "regex", replacing("(b)", "abc", "${1}"), "a${1}c"},
        {"LongestExistingGroupNumber", "regex", replacing("(a)", "a", "$12"), "a2"},
        {"TwoDigitGroup", "regex", replacing("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "abcdefghijkl", "$12$1"),
         "la"},
        {"MissingGroupGivesNothing", "regex", replacing("(a)", "xa", "[$9]"), "x[]"},
        {"NonParticipatingGroupGivesNothing", "regex", replacing("(a)|b", "ab", "[$1]"), "[a][]"},
        {"ReplaceEmptyMatches", "regex", replacing("x*", "abc", "-"), "-a-b-c-"},
        {"ReplaceNonASCII", "regex", replacing("é+", "caféé thé", "e"), "cafe the"},
        {"ReplaceAroundSupplementary", "regex", replacing("a", "😀a😀", "$0$0"), "😀aa😀"},
        {"ReplaceWithEmptyDefault", "regex", regex(R"(\s)", "a b c", "replace"), "abc"},
        {"InvalidPattern", "regex", regex("(", "a", "match"), "The regular expression is not valid.", true},
        {"InvalidPatternBeforeUnknownOperation", "regex", regex("[a", "a", "nope"),
         "The regular expression is not valid.", true},
        {"UnknownOperation", "regex", regex("a", "a", "Match"), "Unknown regex operation.", true},
    };
}

class TextStepsTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextStepsTest, GivesResultOrFailure) {
    const TextCase& c = GetParam();
    RunHarness harness({.outputVariable = "result"});
    harness.set("who", "Ada");
    harness.set("n", "2");
    harness.set("op", "shout");
    if (c.fails) {
        EXPECT_EQ(harness.failure(c.type, c.properties), c.expected);
        EXPECT_EQ(harness.value("result"), std::nullopt);
    } else {
        EXPECT_EQ(harness.output(c.type, c.properties), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(TextStepsStringOperation, TextStepsTest, ::testing::ValuesIn(stringCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(TextStepsRegex, TextStepsTest, ::testing::ValuesIn(regexCases()),
                         [](const auto& info) { return info.param.name; });

TEST(TextStepsOutputTest, BlankSaveToVariableStoresNothing) {
    RunHarness harness({.outputVariable = "result"});
    harness.execute("string_operation", text("a", "concat", {{"saveToVariable", "  "}}));
    harness.execute("regex", regex("a", "a", "match", {{"saveToVariable", ""}}));
    EXPECT_TRUE(harness.variableEvents().empty());
}

TEST(TextStepsOutputTest, EmptyMatchIsStoredAndReported) {
    RunHarness harness({.outputVariable = "result"});
    harness.execute("regex", regex("x", "abc", "match", {{"saveToVariable", "found"}}));
    ASSERT_EQ(harness.variableEvents().size(), 1u);
    EXPECT_EQ(harness.variableEvents()[0], (std::pair<std::string, std::string>{"found", ""}));
    EXPECT_EQ(harness.value("found"), "");
}

TEST(TextStepsStopTest, StoppedRunEndsALongMatchWithCancelled) {
    // Nested repetition without a final "b" backtracks for minutes unless the stop is seen inside the
    // match itself.
    RunHarness harness({.outputVariable = "result"});
    harness.runner.requestStop();
    EXPECT_THROW(harness.execute("regex", regex("(a+)+b", std::string(40, 'a'), "test")), Cancelled);
    EXPECT_EQ(harness.value("result"), std::nullopt);
}

} // namespace
} // namespace vantrel
