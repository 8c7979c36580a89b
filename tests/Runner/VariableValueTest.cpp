// tests/Runner/VariableValueTest.cpp: a variable's value, its text written once from a kept form, previews.
#include "VantrelCore/Runner/VariableValue.h"

#include "TestSupport/PiecesForm.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using testsupport::PiecesForm;

// Two threads read the text of one kept value at once, as the application's thread reads an event
// while the run worker goes on: the form writes its text once and both see the same text.
TEST(VariableValueTest, ConcurrentReadersWriteTheTextOnce) {
    std::vector<std::string> pieces;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        pieces.push_back("{\"row\":" + std::to_string(i) + "},");
        expected += pieces.back();
    }
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const auto form = std::make_shared<const PiecesForm>(pieces);
        const VariableValue value = VariableValue::kept(form);
        const VariableValue copy = value; // the event's copy of the variable's value
        std::latch start(2);
        const std::string* seenByOther = nullptr;
        std::thread other([&] {
            start.arrive_and_wait();
            seenByOther = &copy.text();
        });
        start.arrive_and_wait();
        const std::string& seen = value.text();
        other.join();
        EXPECT_EQ(form->wholeTexts(), 1);
        EXPECT_EQ(seenByOther, &seen); // one kept text, not two
        EXPECT_EQ(seen, expected);
    }
}

// Reading a kept value piece by piece (as the headless tool prints it) keeps no whole text; reading
// the text afterwards writes it once, and from then on the pieces are that one text.
TEST(VariableValueTest, PiecesComeFromTheFormUntilTheTextIsWritten) {
    const auto form = std::make_shared<const PiecesForm>(std::vector<std::string>{"ab", "c", "de"});
    const VariableValue value = VariableValue::kept(form);
    std::vector<std::string> seen;
    const auto collect = [&seen](std::string_view piece) {
        seen.emplace_back(piece);
        return true;
    };
    EXPECT_TRUE(value.write(collect));
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "c", "de"}));
    EXPECT_EQ(form->wholeTexts(), 0);
    EXPECT_EQ(value.text(), "abcde");
    seen.clear();
    EXPECT_TRUE(value.write(collect));
    EXPECT_EQ(seen, std::vector<std::string>{"abcde"});
    EXPECT_EQ(form->wholeTexts(), 1);
    EXPECT_EQ(value, VariableValue("abcde"));
    EXPECT_EQ(VariableValue(), VariableValue(""));
}

struct PreviewCase {
    std::string name;
    std::vector<std::string> pieces; // the value's text, in the pieces a kept form hands out
    std::size_t maxBytes;
    std::string expected;
    bool cut;
};

// "\xC3\xA9" is é (two bytes), "\xE2\x82\xAC" is € (three), "\xF0\x9F\x98\x80" an emoji (four).
const PreviewCase kPreviewCases[] = {
    {"Empty", {}, 10, "", false},
    {"EmptyWithNoRoom", {}, 0, "", false},
    {"ShorterThanTheBound", {"ab", "c"}, 10, "abc", false},
    {"ExactlyTheBound", {"ab", "c"}, 3, "abc", false},
    {"OneByteBeyond", {"ab", "cd"}, 3, "abc", true},
    {"NoRoom", {"abc"}, 0, "", true},
    {"CutBeforeATwoByteCharacter", {"h\xC3\xA9llo"}, 2, "h", true},
    {"TwoByteCharacterWhole", {"h\xC3\xA9llo"}, 3, "h\xC3\xA9", true},
    {"CutInsideAThreeByteCharacter", {"ab", "\xE2\x82\xAC", "x"}, 4, "ab", true},
    {"ThreeByteCharacterWholeAtTheEnd", {"ab", "\xE2\x82\xAC"}, 5, "ab\xE2\x82\xAC", false},
    {"CutInsideAFourByteCharacter", {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, 7, "\xF0\x9F\x98\x80", true},
    {"CutAfterAFourByteCharacter", {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, 4, "\xF0\x9F\x98\x80", true},
};

class VariableValuePreviewTest : public testing::TestWithParam<PreviewCase> {};

// The same preview whether the value is plain text, a kept form not yet written, or one written already.
TEST_P(VariableValuePreviewTest, IsCutBetweenCharacters) {
    const PreviewCase& c = GetParam();
    std::string text;
    for (const auto& piece : c.pieces)
        text += piece;
    const VariableValue written = VariableValue::kept(std::make_shared<const PiecesForm>(c.pieces));
    (void)written.text();
    const std::vector<std::pair<std::string, VariableValue>> values = {
        {"plain", VariableValue(text)},
        {"kept", VariableValue::kept(std::make_shared<const PiecesForm>(c.pieces))},
        {"written", written},
    };
    for (const auto& [kind, value] : values) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(value.preview(c.maxBytes), (VariableValue::Preview{c.expected, c.cut}));
    }
}

INSTANTIATE_TEST_SUITE_P(VariableValue, VariableValuePreviewTest, testing::ValuesIn(kPreviewCases),
                         [](const auto& info) { return info.param.name; });

// A preview asks a kept form for no more pieces than it shows, and never for the whole text.
TEST(VariableValueTest, APreviewWritesOnlyThePiecesItShows) {
    const auto form = std::make_shared<const PiecesForm>(std::vector<std::string>(1000, "0123456789"));
    const VariableValue value = VariableValue::kept(form);
    EXPECT_EQ(value.preview(25), (VariableValue::Preview{"0123456789012345678901234", true}));
    EXPECT_EQ(form->piecesWritten(), 3);
    EXPECT_EQ(form->wholeTexts(), 0);
}

} // namespace
} // namespace vantrel
