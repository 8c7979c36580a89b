// tests/Support/TextTest.cpp: white-space sets, case, normalisation, graphemes, UTF-16 and UTF-8 repair.
#include "VantrelCore/Support/Text.h"

#include "VantrelCore/Support/UnicodeString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(TextTest, WhiteSpaceSets) {
    struct Case {
        char32_t c;
        bool spaceOrTab;
        bool whitespaceOrNewline;
    };
    const std::vector<Case> cases = {
        {U' ', true, true},        {U'\t', true, true},       {U'\u00A0', true, true},
        {U'\u2003', true, true},   {U'\u3000', true, true},   {U'\n', false, true},
        {U'\r', false, true},      {U'\v', false, true},      {U'\f', false, true},
        {U'\u0085', false, true},  {U'\u2028', false, true},  {U'\u2029', false, true},
        {U'\u200B', false, false}, {U'a', false, false},      {U'\u00AD', false, false},
        {U'\0', false, false},     {U'\u1680', true, true},   {U'\u202F', true, true},
        {U'\u205F', true, true},   {U'\u180E', false, false}, {U'\uFEFF', false, false},
        {U'\u001C', false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(isSpaceOrTab(c.c), c.spaceOrTab);
        EXPECT_EQ(isWhitespaceOrNewline(c.c), c.whitespaceOrNewline);
    }
}

TEST(TextTest, TrimsRemoveOnlyTheirSet) {
    EXPECT_EQ(trimSpaces(" \t\u00A0a b\u3000 "), "a b");
    EXPECT_EQ(trimSpaces("\na\n"), "\na\n");
    EXPECT_EQ(trimWhitespace("\r\n\u2028 a b \u0085\n"), "a b");
    EXPECT_EQ(trimSpaces("   "), "");
    EXPECT_EQ(trimWhitespace(""), "");
    EXPECT_EQ(trimSpaces("é"), "é");
    // Ill-formed bytes are not white space and stop the trim.
    EXPECT_EQ(trimSpaces(" \xff "), "\xff");
    EXPECT_TRUE(isBlank(" \n\t\u00A0"));
    EXPECT_FALSE(isBlank(" x "));
    EXPECT_TRUE(isBlank(""));
}

TEST(TextTest, CaseMappingIsLocaleIndependent) {
    EXPECT_EQ(lowercased("HeLLo 123"), "hello 123");
    EXPECT_EQ(uppercased("hello"), "HELLO");
    EXPECT_EQ(lowercased("ÄÖÜ ΣΑΣ"), "äöü σας"); // final sigma
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(lowercased("I"), "i"); // never the Turkish dotless i
    EXPECT_EQ(uppercased("i"), "I");
    EXPECT_EQ(lowercased("İ"), "i̇");
}

TEST(TextTest, NormalisationComparesCanonicalEquivalents) {
    const std::string precomposed = "caf\u00E9";
    const std::string decomposed = "cafe\u0301";
    EXPECT_NE(precomposed, decomposed);
    EXPECT_EQ(nfc(decomposed), precomposed);
    EXPECT_EQ(nfc("plain"), "plain");
    EXPECT_TRUE(equalNFC(precomposed, decomposed));
    EXPECT_FALSE(equalNFC("cafe", precomposed));
    EXPECT_FALSE(equalNFC("a", "b"));
}

TEST(TextTest, GraphemesCountUserPerceivedCharacters) {
    struct Case {
        std::string name;
        std::string text;
        std::size_t graphemes;
        std::size_t utf16;
    };
    const std::vector<Case> cases = {
        {"Empty", "", 0, 0},           {"ASCII", "abc", 3, 3},
        {"CRLFIsOne", "a\r\nb", 3, 4}, {"CombiningMark", "e\u0301x", 2, 3},
        {"Emoji", "😀", 1, 2},          {"FamilyZWJ", "👨‍👩‍👧", 1, 8},
        {"Flag", "🇩🇪", 1, 4},          {"Mixed", "añ👍🏽z", 4, 7},
        {"Hangul", "한국어", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeCount(c.text), c.graphemes);
        EXPECT_EQ(utf16Length(c.text), c.utf16);
    }
}

TEST(TextTest, GraphemeSliceKeepsClustersWholeAndClamps) {
    const std::string text = "a👨‍👩‍👧e\u0301b";
    EXPECT_EQ(graphemeSlice(text, 1, 1), "👨‍👩‍👧");
    EXPECT_EQ(graphemeSlice(text, 2, 1), "e\u0301");
    EXPECT_EQ(graphemeSlice(text, 2, 100), "e\u0301b");
    EXPECT_EQ(graphemeSlice(text, 10, 2), "");
    EXPECT_EQ(graphemeSlice(text, 0, 0), "");
    EXPECT_EQ(graphemeSlice("abc", 1, std::string::npos), "bc");
}

TEST(TextTest, ReplacingAllScansLeftToRightWithoutOverlapsOrRescanning) {
    EXPECT_EQ(replacingAll("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(replacingAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replacingAll("ab", "a", "aa"), "aab");
    EXPECT_EQ(replacingAll("abc", "x", "y"), "abc");
    EXPECT_EQ(replacingAll("", "x", "y"), "");
    EXPECT_EQ(replacingAll("xx", "x", ""), "");
}

TEST(TextTest, GraphemeBoundariesAreByteOffsetsEndingAtTheSize) {
    using Offsets = std::vector<std::size_t>;
    EXPECT_EQ(graphemeBoundaries(""), Offsets({0}));
    EXPECT_EQ(graphemeBoundaries("a\r\nb"), Offsets({0, 1, 3, 4}));
    // "a", a family of three joined by zero-width joiners (18 bytes), "e" with a combining acute, "b".
    EXPECT_EQ(graphemeBoundaries("a👨‍👩‍👧e\u0301b"), Offsets({0, 1, 19, 22, 23}));
}

TEST(TextTest, UTF16SliceCountsCodeUnitsAndReplacesCutPairs) {
    const std::string text = "a😀b"; // units: a, high, low, b
    EXPECT_EQ(utf16Slice(text, 0, 1), "a");
    EXPECT_EQ(utf16Slice(text, 1, 2), "😀");
    EXPECT_EQ(utf16Slice(text, 0, 2), "a\uFFFD");
    EXPECT_EQ(utf16Slice(text, 2, 2), "\uFFFDb");
    EXPECT_EQ(utf16Slice(text, 3, 100), "b");
    EXPECT_EQ(utf16Slice(text, 9, 1), "");
    EXPECT_EQ(utf16Slice("é", 0, std::string::npos), "é");
}

TEST(TextTest, UTF8ValidationAndLossyDecoding) {
    struct Case {
        std::string name;
        std::string bytes;
        bool valid;
        std::string decoded;
    };
    const std::vector<Case> cases = {
        {"ASCII", "abc", true, "abc"},
        {"Multibyte", "é😀", true, "é😀"},
        {"LoneContinuation",
         "a\x80"
         "b",
         false, "a\uFFFDb"},
        {"TruncatedSequence", "\xE2\x82", false, "\uFFFD"},
        {"TruncatedThenASCII",
         "\xF0\x9F\x98"
         "a",
         false, "\uFFFDa"},
        {"Overlong", "\xC0\xAF", false, "\uFFFD\uFFFD"},
        {"EncodedSurrogate", "\xED\xA0\x80", false, "\uFFFD\uFFFD\uFFFD"},
        {"BeyondUnicode", "\xF4\x90\x80\x80", false, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"InvalidByte", "\xFF", false, "\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUTF8(c.bytes), c.valid);
        EXPECT_EQ(decodeUTF8Lossy(c.bytes), c.decoded);
    }
}

TEST(TextTest, AppendUTF8EncodesAndReplacesNonScalarValues) {
    std::string out;
    for (const char32_t c : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'})
        appendUTF8(out, c);
    EXPECT_EQ(out, "a\u00E9\u20AC\U0001F600");
    out.clear();
    appendUTF8(out, 0xD800);
    appendUTF8(out, 0x110000);
    EXPECT_EQ(out, "\uFFFD\uFFFD");
}

TEST(TextTest, ICUConversionsRoundTripAndRepair) {
    const std::string text = "Zoë 😀";
    const icu::UnicodeString unicode = toICU(text);
    EXPECT_EQ(unicode.length(), 6);
    EXPECT_EQ(fromICU(unicode), text);
    EXPECT_EQ(fromICU(toICU("a\xff")), "a\uFFFD");
    icu::UnicodeString lone;
    lone.append(static_cast<char16_t>(0xD83D));
    EXPECT_EQ(fromICU(lone), "\uFFFD");
}

} // namespace
} // namespace vantrel
