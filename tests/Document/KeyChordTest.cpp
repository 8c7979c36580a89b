// tests/Document/KeyChordTest.cpp: chord text parsing, canonical and display texts, key codes.
#include "VantrelCore/Document/KeyChord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

struct ParseCase {
    std::string name;
    std::string text;
    std::optional<KeyChord> expected;
};

const KeyModifiers kNone{};

const std::vector<ParseCase> kParseCases = {
    {"BlanksAround", "  Cmd+S \n", KeyChord(KeyModifiers::command(), "s")},
    {"Braced", "{ctrl+alt+delete}", KeyChord(KeyModifiers::control() | KeyModifiers::option(), "delete")},
    {"BracedKey", "{Enter}", KeyChord(kNone, "enter")},
    {"EmptyBraces", "{}", std::nullopt},
    {"Blank", " \t ", std::nullopt},
    {"ModifierOnly", "shift", std::nullopt},
    {"LonePlus", "+", KeyChord(kNone, "+")},
    {"CommandPlus", "cmd++", KeyChord(KeyModifiers::command(), "+")},
    {"UntrimmedPieceBeforePlusPlus", "cmd ++", KeyChord(kNone, "+")},
    {"SpacedPlainForm", "ctrl + c", KeyChord(KeyModifiers::control(), "c")},
    {"LaterKeyWins", "a+b", KeyChord(kNone, "b")},
    {"Win", "Win+R", KeyChord(KeyModifiers::command(), "r")},
    {"Super", "super+r", KeyChord(KeyModifiers::command(), "r")},
    {"EscAlias", "ESC", KeyChord(kNone, "escape")},
    {"ReturnAlias", "Return", KeyChord(kNone, "enter")},
    {"PgDnAlias", "PgDn", KeyChord(kNone, "pagedown")},
    {"Symbols", "⌘+⇧+4", KeyChord(KeyModifiers::command() | KeyModifiers::shift(), "4")},
    {"UnknownKey", "Hello", KeyChord(kNone, "hello")},
    {"FunctionKey", "fn+f13", KeyChord(KeyModifiers::function(), "f13")},
    {"AllModifiers", "fn+cmd+shift+opt+ctl+x",
     KeyChord(KeyModifiers::function() | KeyModifiers::command() | KeyModifiers::shift() |
                  KeyModifiers::option() | KeyModifiers::control(),
              "x")},
    {"BraceThenBlanks", "{ alt+x }", KeyChord(KeyModifiers::option(), "x")},
};

class KeyChordParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyChordParseTest, Parses) {
    EXPECT_EQ(KeyChord::parse(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(KeyChord, KeyChordParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return info.param.name; });

TEST(KeyChordTest, EveryModifierWordInAnyCase) {
    const std::vector<std::pair<std::string, KeyModifiers>> words = {
        {"cmd", KeyModifiers::command()},     {"Command", KeyModifiers::command()},
        {"META", KeyModifiers::command()},    {"super", KeyModifiers::command()},
        {"⌘", KeyModifiers::command()},       {"win", KeyModifiers::command()},
        {"Windows", KeyModifiers::command()}, {"ctrl", KeyModifiers::control()},
        {"Control", KeyModifiers::control()}, {"CTL", KeyModifiers::control()},
        {"⌃", KeyModifiers::control()},       {"alt", KeyModifiers::option()},
        {"Option", KeyModifiers::option()},   {"OPT", KeyModifiers::option()},
        {"⌥", KeyModifiers::option()},        {"Shift", KeyModifiers::shift()},
        {"⇧", KeyModifiers::shift()},         {"FN", KeyModifiers::function()},
    };
    for (const auto& [word, flag] : words) {
        SCOPED_TRACE(word);
        EXPECT_EQ(KeyChord::parse(word + "+k"), KeyChord(flag, "k"));
    }
    EXPECT_EQ(KeyChord::parse("alternate+k"), KeyChord(kNone, "k")); // not a modifier word: a key
}

TEST(KeyChordTest, EveryAliasInAnyCase) {
    const std::vector<std::pair<std::string, std::string>> aliases = {
        {"Return", "enter"},       {"RET", "enter"},        {"esc", "escape"},    {"Back", "backspace"},
        {"bksp", "backspace"},     {"BS", "backspace"},     {"del", "delete"},    {"ForwardDelete", "delete"},
        {"pgdn", "pagedown"},      {"Spacebar", "space"},   {"ArrowUp", "up"},    {"arrowdown", "down"},
        {"ArrowLeft", "left"},     {"ARROWRIGHT", "right"}, {"PgUp", "pageup"},   {"page_up", "pageup"},
        {"Page_Down", "pagedown"}, {"Enter", "enter"},      {"pageup", "pageup"}, {"page-up", "page-up"},
    };
    for (const auto& [alias, key] : aliases) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(KeyChord::parse("shift+" + alias), KeyChord(KeyModifiers::shift(), key));
    }
    // A blank piece is dropped in the plain form; before a final "++" the plus key replaces it.
    EXPECT_EQ(KeyChord::parse("ctrl+ +x"), KeyChord(KeyModifiers::control(), "x"));
    EXPECT_EQ(KeyChord::parse("ctrl+ ++"), KeyChord(KeyModifiers::control(), "+"));
}

// Keys are shown by their names on this desktop, never by the Mac's key signs: a named key by its own
// name, each word capitalized, but Return; the two keys whose canonical names are words by their signs.
TEST(KeyChordTest, DisplayNames) {
    const std::vector<std::pair<std::string, std::string>> chosen = {
        {"enter", "Return"},
        {"pageup", "Page Up"},
        {"backspace", "Backspace"},
        {"space", "Space"},
        {"plus", "+"},
        {"minus", "-"},
        {"+", "+"},
        {"=", "="},
        {"f13", "F13"},
        {"é", "É"},
    };
    for (const auto& [key, name] : chosen) {
        SCOPED_TRACE(key);
        EXPECT_EQ(KeyChord(kNone, key).displayText(), name);
    }
    std::set<std::string> shown;
    for (const auto& [key, code] : KeyChord::baseKeyCodes()) {
        SCOPED_TRACE(key);
        const std::string name = KeyChord(kNone, key).displayText();
        EXPECT_TRUE(shown.insert(name).second) << "\"" << name << "\" shows two keys";
        EXPECT_EQ(KeyChord(KeyModifiers::control() | KeyModifiers::option() | KeyModifiers::shift(), key)
                      .displayText(),
                  "Ctrl+Alt+Shift+" + name);
        const bool named = key.size() > 1 && std::all_of(key.begin(), key.end(), [](unsigned char c) {
                               return std::isalnum(c) != 0;
                           });
        if (!named || key == "enter") continue;
        std::string words;
        for (std::size_t at = 0; at < name.size(); ++at) {
            const unsigned char c = name[at];
            if (c == ' ') continue;
            const bool startsWord = at == 0 || name[at - 1] == ' ';
            EXPECT_EQ(std::isupper(c) != 0, startsWord && std::isalpha(c) != 0) << name;
            words += static_cast<char>(std::tolower(c));
        }
        EXPECT_EQ(words, key);
    }
    EXPECT_EQ(KeyChord(KeyModifiers::function() | KeyModifiers::option(), "enter").displayText(),
              "Alt+Return");
    EXPECT_EQ(KeyChord(KeyModifiers::function(), "a").text(), "fn+a");
}

TEST(KeyChordTest, CtrlPlusPlusCIsTheKeyCAfterPlusPieces) {
    // "ctrl++c" does not end with "++": split at every "+", empty pieces dropped.
    EXPECT_EQ(KeyChord::parse("ctrl++c"), KeyChord(KeyModifiers::control(), "c"));
}

TEST(KeyChordTest, CanonicalAndDisplayTexts) {
    const auto chord = KeyChord::parse(" Cmd+S ");
    ASSERT_TRUE(chord);
    EXPECT_EQ(chord->text(), "cmd+s");
    const KeyChord all(KeyModifiers::command() | KeyModifiers::control() | KeyModifiers::option() |
                           KeyModifiers::shift() | KeyModifiers::function(),
                       "f5");
    EXPECT_EQ(all.text(), "ctrl+alt+shift+cmd+fn+f5");
    // The keys posted here: Command and Control are one Control key, the function flag none.
    struct Case {
        KeyChord chord;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {*chord, "Ctrl+S"},
        {all, "Ctrl+Alt+Shift+F5"},
        {KeyChord(KeyModifiers::command(), "space"), "Ctrl+Space"},
        {KeyChord(KeyModifiers::control(), "s"), "Ctrl+S"},
        {KeyChord(KeyModifiers::shift() | KeyModifiers::command(), "r"), "Ctrl+Shift+R"},
        {KeyChord(KeyModifiers::option(), "f4"), "Alt+F4"},
        {KeyChord(KeyModifiers::command(), "+"), "Ctrl++"},
        {KeyChord(KeyModifiers::function(), "f5"), "F5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.chord.displayText(), c.shown);
    }
    EXPECT_EQ(KeyChord(KeyModifiers::command(), "+").text(), "cmd++");
    EXPECT_EQ(KeyChord(KeyModifiers::shift() | KeyModifiers::command(), "z").text(), "shift+cmd+z");
}

TEST(KeyChordTest, KeyCodes) {
    EXPECT_EQ(KeyChord::parse("{ctrl+alt+delete}")->keyCode(), 117);
    EXPECT_EQ(KeyChord::parse("⌘+⇧+4")->keyCode(), 21);
    EXPECT_EQ(KeyChord::parse("cmd+plus")->keyCode(), 24);
    EXPECT_EQ(KeyChord::parse("minus")->keyCode(), 27);
    EXPECT_EQ(KeyChord::parse("+")->keyCode(), std::nullopt);
    EXPECT_EQ(KeyChord::parse("cmd++")->keyCode(), std::nullopt);
    EXPECT_EQ(KeyChord::parse("f13")->keyCode(), std::nullopt);
    EXPECT_EQ(KeyChord(kNone, "A").keyCode(), std::nullopt); // looked up exactly as stored
    EXPECT_EQ(KeyChord::name(24), "=");
    EXPECT_EQ(KeyChord::name(27), "-");
    EXPECT_EQ(KeyChord::name(36), "enter");
    EXPECT_EQ(KeyChord::name(10), std::nullopt);
}

TEST(KeyChordTest, TablesAreComplete) {
    EXPECT_EQ(KeyChord::baseKeyCodes().size(), 73u);
    EXPECT_EQ(KeyChord::keyCodes().size(), 75u);
    EXPECT_EQ(KeyChord::namesByCode().size(), 73u); // every code occurs once
    for (const auto& [name, code] : KeyChord::baseKeyCodes()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KeyChord::name(code), name);
        // Every known key, with any modifiers, survives its canonical text.
        const KeyChord chord(KeyModifiers::control() | KeyModifiers::shift(), name);
        EXPECT_EQ(KeyChord::parse(chord.text()), chord);
    }
    const KeyChord plus(KeyModifiers::command(), "+");
    EXPECT_EQ(KeyChord::parse(plus.text()), plus);
}

TEST(KeyChordTest, TablesBuiltOnceFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<const void*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &KeyChord::keyCodes(); });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<const void*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(KeyChordTest, EqualityAndHash) {
    const KeyChord a(KeyModifiers::command(), "s");
    EXPECT_EQ(a, KeyChord(KeyModifiers{1}, "s"));
    EXPECT_NE(a, KeyChord(KeyModifiers::command(), "S"));
    EXPECT_NE(a, KeyChord(KeyModifiers::control(), "s"));
    EXPECT_EQ(a.hash(), KeyChord(KeyModifiers::command(), "s").hash());
}

} // namespace
} // namespace vantrel
