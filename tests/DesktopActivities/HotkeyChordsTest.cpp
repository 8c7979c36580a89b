// tests/DesktopActivities/HotkeyChordsTest.cpp: the chords of a hotkey step, mapped and checked.
#include "VantrelCore/DesktopActivities/HotkeyChords.h"

#include "TestSupport/RunHarness.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

using Chords = std::vector<std::string>; // each chord's text form

struct HotkeyCase {
    std::string name;
    std::string stepJSON;                       // the whole step object
    std::variant<Chords, std::string> expected; // the chords, or the failure message
};

std::vector<HotkeyCase> hotkeyCases() {
    const std::string noKey = "Choose at least one key for the shortcut.";
    return {
        {"TwoChordsInOrder", R"({"properties": {"keys": "cmd+c, cmd+v", "platform": "macos"}})",
         Chords{"cmd+c", "cmd+v"}},
        {"ControlBecomesCommandWithoutPlatform", R"({"properties": {"keys": "ctrl+c"}})", Chords{"cmd+c"}},
        {"ControlBecomesCommandElsewhere", R"({"properties": {"keys": "ctrl+c", "platform": "windows"}})",
         Chords{"cmd+c"}},
        {"ControlStaysWhenMadeHere", R"({"properties": {"keys": "ctrl+c", "platform": "macos"}})",
         Chords{"ctrl+c"}},
        {"PlatformAtTheTopLevel", R"({"platform": "macos", "properties": {"keys": "ctrl+c"}})",
         Chords{"ctrl+c"}},
        {"PlatformOnlyExactlyMacos", R"({"properties": {"keys": "ctrl+c", "platform": "MacOS"}})",
         Chords{"cmd+c"}},
        {"PlatformNotText", R"({"properties": {"keys": "ctrl+c", "platform": true}})", Chords{"cmd+c"}},
        {"ControlAndCommandUnchanged", R"({"properties": {"keys": "ctrl+cmd+q"}})", Chords{"ctrl+cmd+q"}},
        {"OtherModifiersStay", R"({"properties": {"keys": "ctrl+shift+s"}})", Chords{"shift+cmd+s"}},
        {"WithoutControlUnchanged", R"({"properties": {"keys": "alt+f4"}})", Chords{"alt+f4"}},
        {"ArrayJoinedWithPlus", R"({"properties": {"keys": ["cmd", "shift", "4"], "platform": "macos"}})",
         Chords{"shift+cmd+4"}},
        {"ArrayNumberElement", R"({"properties": {"keys": ["cmd", "shift", 4], "platform": "macos"}})",
         Chords{"shift+cmd+4"}},
        {"ArraySkipsContainersAndNull", R"({"properties": {"keys": ["cmd", {}, null, [1], "k"]}})",
         Chords{"cmd+k"}},
        {"ArrayElementsNotResolved", R"({"properties": {"keys": ["cmd", "{{shortcutKey}}"]}})",
         std::string("Unknown key \u201C{{shortcutkey}}\u201D.")},
        {"PlaceholderResolvedBeforeParsing", R"({"properties": {"keys": "{{shortcut}}"}})", Chords{"cmd+s"}},
        {"SpacesAndTabsTrimmed", "{\"properties\": {\"keys\": \" \\t{enter}\\t \"}}", Chords{"enter"}},
        {"CommasAndSpacesOnly", R"({"properties": {"keys": " , ,  "}})", noKey},
        {"KeysAbsent", R"({"properties": {}})", noKey},
        {"NothingParses", R"({"properties": {"keys": "{}, +cmd"}})", noKey},
        {"EmptyArray", R"({"properties": {"keys": []}})", noKey},
        {"UnparsablePieceDropped", R"({"properties": {"keys": "{}, tab"}})", Chords{"tab"}},
        {"AccentedCharacterPasses", R"({"properties": {"keys": "cmd+\u00e9"}})", Chords{"cmd+\u00e9"}},
        {"DecomposedCharacterIsOneCharacter", R"({"properties": {"keys": "cmd+e\u0301"}})",
         Chords{"cmd+e\u0301"}},
        {"UnknownKeyName", R"({"properties": {"keys": "cmd+foo"}})",
         std::string("Unknown key \u201Cfoo\u201D.")},
        {"FirstUnknownKeyNamed", R"({"properties": {"keys": "cmd+a, bar, baz"}})",
         std::string("Unknown key \u201Cbar\u201D.")},
        {"PlusAndMinusKnown", R"({"properties": {"keys": "cmd+plus, cmd+minus"}})",
         Chords{"cmd+plus", "cmd+minus"}},
    };
}

class HotkeyChordsTest : public testing::TestWithParam<HotkeyCase> {};

TEST_P(HotkeyChordsTest, ReadsMapsAndChecks) {
    testsupport::RunHarness harness;
    harness.set("shortcut", "cmd+s");
    harness.set("shortcutKey", "s");
    JSONObject raw = *JSONValue::parse(GetParam().stepJSON).asObject();
    raw.set("type", "hotkey");
    const Activity step(std::move(raw));

    std::variant<Chords, std::string> actual;
    try {
        Chords texts;
        for (const KeyChord& chord : hotkeyChords(harness.runner, step, harness.scope()))
            texts.push_back(chord.text());
        actual = texts;
    } catch (const StepFailure& failure) {
        actual = std::string(failure.what());
    }
    EXPECT_EQ(actual, GetParam().expected);
    EXPECT_TRUE(harness.driver.calls().empty()) << "reading the chords presses nothing";
}

INSTANTIATE_TEST_SUITE_P(HotkeyChords, HotkeyChordsTest, testing::ValuesIn(hotkeyCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel
