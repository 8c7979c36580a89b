// tests/Recording/RecordingAssemblerTest.cpp: raw input assembled into exactly the recorded step forms.
#include "VantrelCore/Recording/RecordingAssembler.h"

#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Support/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Key codes of the key table.
constexpr std::uint16_t kKeyA = 0;
constexpr std::uint16_t kKeyS = 1;
constexpr std::uint16_t kKeyEnter = 36;
constexpr std::uint16_t kKeyTab = 48;
constexpr std::uint16_t kKeySpace = 49;
constexpr std::uint16_t kKeyBackspace = 51;
constexpr std::uint16_t kKeyF5 = 96;
constexpr std::uint16_t kKeyLeft = 123;
constexpr std::uint16_t kNoName = 200; // not in the table

const KeyModifiers kCommand = KeyModifiers::command();
const KeyModifiers kShift = KeyModifiers::shift();

ElementSnapshot editorElement(std::string role, std::string title, Rect frame) {
    ElementSnapshot element;
    element.bundleId = "com.example.editor";
    element.appName = "Editor";
    element.pid = 42;
    element.windowTitle = "Invoice";
    element.role = std::move(role);
    element.title = std::move(title);
    element.frame = frame;
    return element;
}

const ElementSnapshot kName = editorElement("AXTextField", "Name", {10, 20, 200, 30});
const ElementSnapshot kCity = editorElement("AXTextField", "City", {10, 60, 200, 30});
const ElementSnapshot kOK = editorElement("AXButton", "OK", {100, 200, 80, 20});

ElementSnapshot passwordField() {
    ElementSnapshot element = editorElement("AXTextField", "Password", {10, 100, 200, 30});
    element.subrole = "AXSecureTextField";
    element.isSecure = true;
    return element;
}
const ElementSnapshot kPassword = passwordField();

// The Name field as the focus reports it once the field is known to be secure: the same target.
ElementSnapshot nameTurnedSecure() {
    ElementSnapshot element = kName;
    element.isSecure = true;
    return element;
}

ElementSnapshot dockItem(std::string title) {
    ElementSnapshot element;
    element.bundleId = "com.apple.dock";
    element.role = "AXDockItem";
    element.subrole = "AXApplicationDockItem";
    element.title = std::move(title);
    element.frame = Rect{300, 1000, 60, 60};
    return element;
}
const ElementSnapshot kNotes = dockItem("Notes");

ElementSnapshot otherApplication() {
    ElementSnapshot element = editorElement("AXScrollArea", "", {0, 0, 800, 600});
    element.title = std::nullopt;
    element.bundleId = "com.example.viewer";
    element.appName = "Viewer";
    return element;
}
const ElementSnapshot kViewerArea = otherApplication();

ElementSnapshot withoutAppName() {
    ElementSnapshot element = kViewerArea;
    element.appName = std::nullopt;
    return element;
}

RawInput key(std::uint16_t code, std::optional<std::string> characters,
             std::optional<ElementSnapshot> focused = kName, KeyModifiers modifiers = {}, double time = 0) {
    return KeyDownInput{code, std::move(characters), modifiers, std::move(focused), time};
}

// A key press whose focus lookup failed (an error or a time-out).
RawInput unknownFocusKey(std::string characters) {
    KeyDownInput input{kKeyA, std::move(characters), {}, std::nullopt, 0};
    input.focusUnknown = true;
    return input;
}

// A key press with the focus name the desktop announced; its lookup failed when `unknown`.
RawInput namedKey(std::string characters, std::optional<ElementSnapshot> focused, std::string identity,
                  bool unknown = false) {
    KeyDownInput input{kKeyA, std::move(characters), {}, std::move(focused), 0};
    input.focusUnknown = unknown;
    input.focusIdentity = std::move(identity);
    return input;
}

// The Name field as a lookup reads it while the application updates it: its role did not come.
ElementSnapshot nameWithoutRole() {
    ElementSnapshot element = kName;
    element.role = std::nullopt;
    return element;
}

// One key press per given text.
std::vector<RawInput> keys(std::vector<std::string> pieces,
                           const std::optional<ElementSnapshot>& focused = kName) {
    std::vector<RawInput> inputs;
    for (std::string& piece : pieces)
        inputs.push_back(key(kKeyA, std::move(piece), focused));
    return inputs;
}

RawInput press(Point point, std::optional<ElementSnapshot> element, double time, int clickCount = 1,
               MouseButton button = MouseButton::left) {
    return MouseDownInput{point, button, clickCount, std::move(element), time};
}

// A press whose element was never looked up: the recording ended first.
RawInput unlookedPress(Point point, double time, int clickCount = 1) {
    MouseDownInput press{point, MouseButton::left, clickCount, std::nullopt, time};
    press.elementUnknown = true;
    return press;
}

RawInput wheel(Point pixels, Point lines, std::optional<ElementSnapshot> element, double time,
               Point point = {400, 300}) {
    return ScrollInput{point, lines, pixels, std::move(element), time};
}

// A whole step as the document holds it, without its random id.
struct Step {
    std::string type;
    std::string name;
    JSONObject properties;
    bool disabled = false;
};

JSONObject targeted(JSONObject properties, const ElementSnapshot& element, std::optional<Point> point) {
    Activity scratch("scratch", "", std::move(properties));
    element.apply(scratch, point);
    return scratch.properties();
}

Point centre(const ElementSnapshot& element) {
    return {element.frame->midX(), element.frame->midY()};
}

Step typed(std::string name, std::string text, const std::optional<ElementSnapshot>& element = kName) {
    JSONObject properties{{"text", text}, {"typingMode", "instant"}};
    if (element)
        return {"type", std::move(name), targeted(std::move(properties), *element, centre(*element))};
    properties.set("platform", "macos");
    return {"type", std::move(name), std::move(properties)};
}

Step typedSecurely(const std::optional<ElementSnapshot>& element) {
    JSONObject properties{{"text", ""}, {"sensitive", true}, {"typingMode", "instant"}};
    if (element) {
        properties = targeted(std::move(properties), *element, centre(*element));
    } else {
        properties.set("platform", "macos");
    }
    return {"type", "Type securely (excluded, text not recorded)", std::move(properties), true};
}

Step hotkey(std::string name, std::string keysText) {
    return {"hotkey", std::move(name), JSONObject{{"keys", keysText}, {"platform", "macos"}}};
}

Step click(std::string name, const ElementSnapshot& element, Point point, std::string clickType = "left") {
    return {"click", std::move(name),
            targeted(JSONObject{{"clickType", clickType}, {"timeout", 5000}}, element, point)};
}

Step clickAtPoint(std::string name, double x, double y, std::string clickType = "left") {
    return {"click", std::move(name),
            JSONObject{{"clickType", clickType},
                       {"timeout", 5000},
                       {"platform", "macos"},
                       {"selectorEngine", "coordinates"},
                       {"x", x},
                       {"y", y}}};
}

Step openApp(std::string title) {
    return {"open_application", "Open " + title, JSONObject{{"path", title}, {"platform", "macos"}}};
}

Step scrolled(std::string direction, double pixels, double lines, double amount,
              const std::optional<ElementSnapshot>& element, Point point = {400, 300}) {
    JSONObject properties{
        {"direction", direction}, {"macPixelDelta", pixels}, {"macLineDelta", lines}, {"amount", amount}};
    std::string name = "Scroll " + direction;
    if (!element) {
        properties.set("platform", "macos");
        properties.set("x", std::round(point.x));
        properties.set("y", std::round(point.y));
        return {"scroll", std::move(name), std::move(properties)};
    }
    name += " in " + element->appName.value_or("app");
    return {"scroll", std::move(name), targeted(std::move(properties), *element, point)};
}

// Compares every member of the step but its id, which is checked for its form.
void expectStep(const Activity& actual, const Step& expected) {
    JSONObject raw = actual.raw();
    const JSONValue* id = raw.find("id");
    ASSERT_NE(id, nullptr);
    ASSERT_TRUE(id->isString());
    EXPECT_EQ(id->asString()->size(), 36u);
    EXPECT_EQ(lowercased(*id->asString()), *id->asString());
    raw.erase("id");
    JSONObject wanted{{"type", expected.type}, {"name", expected.name}, {"properties", expected.properties}};
    if (expected.disabled) wanted.set("isDisabled", true);
    EXPECT_EQ(JSONValue(raw).encoded(true), JSONValue(wanted).encoded(true));
}

void expectSteps(const std::vector<Activity>& actual, const std::vector<Step>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    std::set<std::string> ids;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        expectStep(actual[i], expected[i]);
        ids.insert(actual[i].id());
    }
    EXPECT_EQ(ids.size(), actual.size()) << "every step has an id of its own";
}

std::vector<Activity> assemble(const std::vector<RawInput>& inputs) {
    RecordingAssembler assembler;
    for (const RawInput& input : inputs)
        assembler.add(input);
    return assembler.finish();
}

template <typename... Parts> std::vector<RawInput> concat(Parts... parts) {
    std::vector<RawInput> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

struct AssemblyCase {
    std::string name;
    std::vector<RawInput> inputs;
    std::vector<Step> expected;
};

std::vector<AssemblyCase> typingCases() {
    const std::string forty(40, 'x');
    std::vector<std::string> fortyOneAccents(41, "e\u0301");
    std::string accentText;
    for (const std::string& accent : fortyOneAccents)
        accentText += accent;
    std::string accentPreview;
    for (int i = 0; i < 40; ++i)
        accentPreview += "e\u0301";
    return {
        {"TypedTextThenClickElsewhere",
         concat(keys({"H", "i"}), std::vector<RawInput>{press({140, 210}, kOK, 1)}),
         {typed("Type \u201CHi\u201D", "Hi"),
          click("Click \u201COK\u201D button in Editor", kOK, {140, 210})}},
        {"BackspaceEditsPendingText",
         concat(keys({"a", "b", "c"}),
                std::vector<RawInput>{key(kKeyBackspace, "\x7F"), key(kKeyBackspace, "\x7F")}, keys({"d"})),
         {typed("Type \u201Cad\u201D", "ad")}},
        {"BackspaceBeyondThePendingKeysIsAKey",
         concat(keys({"a"}), std::vector<RawInput>{key(kKeyBackspace, "\x7F"), key(kKeyBackspace, "\x7F")}),
         {hotkey("Press Backspace", "backspace")}},
        {"BackspaceRemovesWholeCharacters",
         concat(keys({"a", "e\u0301", "\U0001F44D\U0001F3FD", "\U0001F1EB", "\U0001F1F7"}),
                std::vector<RawInput>{key(kKeyBackspace, "\x7F"), key(kKeyBackspace, "\x7F"),
                                      key(kKeyBackspace, "\x7F")}),
         // The flag's two key presses make one character, which one backspace removes; the count of
         // key presses still keeps the typing alive.
         {typed("Type \u201Ca\u201D", "a")}},
        {"FocusOnAnotherFieldSplitsTyping",
         concat(keys({"a"}, kName), keys({"b"}, kCity)),
         {typed("Type \u201Ca\u201D", "a", kName), typed("Type \u201Cb\u201D", "b", kCity)}},
        {"KeyWithoutFocusContinuesTyping",
         concat(keys({"a"}, kName), keys({"b"}, std::nullopt), keys({"c"}, kName)),
         {typed("Type \u201Cabc\u201D", "abc", kName)}},
        {"TypingWithoutFocusHasNoTarget",
         keys({"o", "k"}, std::nullopt),
         {typed("Type \u201Cok\u201D", "ok", std::nullopt)}},
        {"FortyCharactersUncut",
         keys(std::vector<std::string>(40, "x")),
         {typed("Type \u201C" + forty + "\u201D", forty)}},
        {"FortyOneCharactersCut",
         keys(std::vector<std::string>(41, "x")),
         {typed("Type \u201C" + forty + "\u2026\u201D", forty + "x")}},
        {"PreviewCountsCharactersNotBytes",
         keys(fortyOneAccents),
         {typed("Type \u201C" + accentPreview + "\u2026\u201D", accentText)}},
        {"ShiftLetterIsTyped", {key(kKeyA, "A", kName, kShift)}, {typed("Type \u201CA\u201D", "A")}},
        {"SpaceIsTyped",
         concat(keys({"a"}), std::vector<RawInput>{key(kKeySpace, " ")}, keys({"b"})),
         {typed("Type \u201Ca b\u201D", "a b")}},
        {"UnnamedKeyWithTextIsTyped", {key(kNoName, "\u00E9")}, {typed("Type \u201C\u00E9\u201D", "\u00E9")}},
        {"FinishFlushesTyping", keys({"z"}), {typed("Type \u201Cz\u201D", "z")}},
    };
}

std::vector<AssemblyCase> keyCases() {
    return {
        {"CommandSIsAShortcut",
         concat(keys({"a"}), std::vector<RawInput>{key(kKeyS, "s", kName, kCommand)}),
         {typed("Type \u201Ca\u201D", "a"), hotkey("Press Ctrl+S", "cmd+s")}},
        {"ControlWithoutKeyNameUsesCharacters",
         {key(kNoName, "\u00C4", kName, KeyModifiers::control() | kShift)},
         {hotkey("Press Ctrl+Shift+\u00C4", "ctrl+shift+\u00E4")}},
        {"ShortcutWithNeitherNameNorCharactersMakesNothing",
         concat(keys({"a"}), std::vector<RawInput>{key(kNoName, std::nullopt, kName, kCommand)}),
         {typed("Type \u201Ca\u201D", "a")}},
        {"ReturnIsAHotkey",
         concat(keys({"a"}), std::vector<RawInput>{key(kKeyEnter, "\r")}),
         {typed("Type \u201Ca\u201D", "a"), hotkey("Press Return", "enter")}},
        {"TabIsAHotkey", {key(kKeyTab, "\t")}, {hotkey("Press Tab", "tab")}},
        {"ArrowIsAHotkey", {key(kKeyLeft, "\uF702")}, {hotkey("Press Left", "left")}},
        {"FunctionModifierIsDropped",
         {key(kKeyF5, "\uF708", kName, KeyModifiers::function())},
         {hotkey("Press F5", "f5")}},
        {"NamedKeyWithoutCharacters", {key(kKeyF5, std::nullopt)}, {hotkey("Press F5", "f5")}},
        {"UnnamedKeyWithoutCharactersOnlyFlushes",
         concat(keys({"a"}), std::vector<RawInput>{key(kNoName, std::nullopt)}, keys({"b"})),
         {typed("Type \u201Ca\u201D", "a"), typed("Type \u201Cb\u201D", "b")}},
        {"DeadKeyWithEmptyCharacters", {key(kKeyA, "")}, {hotkey("Press A", "a")}},
        {"FormatCharacterMakesAHotkey", {key(kKeyA, "a\u200D")}, {hotkey("Press A", "a")}},
        {"ControlCharacterOfUnnamedKey", {key(kNoName, "\x1B")}, {hotkey("Press \x1B", "\x1B")}},
    };
}

std::vector<AssemblyCase> secureCases() {
    return {
        {"SecureFieldRecordsNoCharacters", keys({"p", "w", "d"}, kPassword), {typedSecurely(kPassword)}},
        {"SecureFieldBackspaceKeepsAStep",
         concat(keys({"p", "w"}, kPassword), std::vector<RawInput>{key(kKeyBackspace, "\x7F", kPassword)}),
         {typedSecurely(kPassword)}},
        {"SecureFieldAllKeysTakenBack",
         concat(keys({"p"}, kPassword), std::vector<RawInput>{key(kKeyBackspace, "\x7F", kPassword)}),
         {}},
        {"ClearTextFieldThenSecureFieldSplits",
         concat(keys({"a", "b"}, kName), keys({"c"}, kPassword)),
         {typed("Type \u201Cab\u201D", "ab"), typedSecurely(kPassword)}},
        // The first keys of a password field may arrive before its focus can be read.
        {"KeysWithoutFocusThenSecureFieldStaySecret",
         concat(keys({"s", "e"}, std::nullopt), keys({"c", "r"}, kPassword)),
         {typedSecurely(std::nullopt)}},
        {"SameFieldTurningSecureDropsItsText",
         concat(keys({"s", "e"}, kName), keys({"c"}, nameTurnedSecure())),
         {typedSecurely(kName)}},
        {"SecureTypingContinuesWithoutFocus",
         concat(keys({"p"}, kPassword), keys({"w"}, std::nullopt)),
         {typedSecurely(kPassword)}},
        // A focus lookup that failed or timed out may have hidden a password field.
        {"FailedFocusLookupTypesSecurely",
         {unknownFocusKey("p"), unknownFocusKey("w")},
         {typedSecurely(std::nullopt)}},
        {"FailedFocusLookupHidesTheWholePendingText",
         concat(keys({"s", "e"}, std::nullopt), std::vector<RawInput>{unknownFocusKey("c")}),
         {typedSecurely(std::nullopt)}},
        {"FailedFocusLookupInKnownFieldHidesItsText",
         concat(keys({"s", "e"}, kName), std::vector<RawInput>{unknownFocusKey("c")}),
         {typedSecurely(kName)}},
        {"FieldWhoseSecurityWasNotReadTypesSecurely",
         {KeyDownInput{kKeyA, "p", {}, kName, 0, true}, KeyDownInput{kKeyA, "w", {}, kName, 0, true}},
         {typedSecurely(kName)}},
        {"NothingFocusedStillTypesInTheClear",
         keys({"h", "i"}, std::nullopt),
         {typed("Type \u201Chi\u201D", "hi", std::nullopt)}},
        // The focus name tells whether the focus stayed on the field, whatever one lookup answered.
        {"SameFocusNameIsOneStepWhateverTheSnapshotSays",
         {namedKey("G", kName, "f1"), namedKey("r", kName, "f1"), namedKey("a", nameWithoutRole(), "f1"),
          namedKey("c", kCity, "f1"), namedKey("e", kName, "f1")},
         {typed("Type \u201CGrace\u201D", "Grace")}},
        {"FailedLookupWhileTheFocusStaysKeepsTheText",
         {namedKey("s", kName, "f1"), namedKey("e", std::nullopt, "f1", true), namedKey("c", kName, "f1")},
         {typed("Type \u201Csec\u201D", "sec")}},
        {"FailedLookupAfterTheFocusMovedTypesSecurely",
         {namedKey("s", kName, "f1"), namedKey("e", kName, "f1"), namedKey("c", std::nullopt, "f2", true),
          namedKey("r", std::nullopt, "f2", true)},
         {typed("Type \u201Cse\u201D", "se"), typedSecurely(std::nullopt)}},
        {"FailedFirstLookupStaysSecureOnceTheFieldIsKnown",
         {namedKey("p", std::nullopt, "f1", true), namedKey("w", kName, "f1")},
         {typedSecurely(std::nullopt)}},
        {"SameFocusNameKnownSecureDropsTheText",
         {namedKey("s", kName, "f1"), namedKey("e", kPassword, "f1")},
         {typedSecurely(kName)}},
        // Lookups trail the keys: the rest of a password read after the focus went on to a button is
        // still the password, and no key of it starts a step in the clear.
        {"SecureTypingIsNotLeftByALaterLookup",
         {namedKey("s", kPassword, "f2"), namedKey("3", std::nullopt, "f2", true), namedKey("r", kCity, "f3"),
          namedKey("e", kName, "f3")},
         {typedSecurely(kPassword)}},
        {"FocusNameOnlyOnOneSideComparesSnapshots",
         {namedKey("a", kName, "f1"), key(kKeyA, "b", kCity)},
         {typed("Type \u201Ca\u201D", "a"), typed("Type \u201Cb\u201D", "b", kCity)}},
        {"FailedFocusLookupOfShortcutStaysAHotkey",
         {KeyDownInput{kKeyA, "a", kCommand, std::nullopt, 0, true}},
         {hotkey("Press Ctrl+A", "cmd+a")}},
    };
}

std::vector<AssemblyCase> clickCases() {
    const std::string okButton = "\u201COK\u201D button";
    return {
        {"ClickWithoutElementRoundsThePoint",
         {press({10.5, -2.5}, std::nullopt, 0)},
         {clickAtPoint("Click point", 11, -3)}},
        {"ClickNotLookedUpIsKeptDisabled", {unlookedPress({10.5, -2.5}, 0)}, {[] {
             Step step = clickAtPoint("Click point", 11, -3);
             step.disabled = true;
             return step;
         }()}},
        {"DoubleClickNotLookedUpStaysDisabled",
         {unlookedPress({5, 5}, 0), unlookedPress({5, 5}, 0.1, 2)},
         {[] {
             Step step = clickAtPoint("Double-click point", 5, 5);
             step.properties.set("clickType", "double");
             step.disabled = true;
             return step;
         }()}},
        {"RightClick",
         {press({140, 210}, kOK, 0, 1, MouseButton::right)},
         {click("Right-click " + okButton + " in Editor", kOK, {140, 210}, "right")}},
        {"MiddleClick",
         {press({140, 210}, kOK, 0, 1, MouseButton::middle)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}, "middle")}},
        {"DoubleClickInsideTheWindow", {press({140, 210}, kOK, 1.0), press({142, 208}, kOK, 1.3, 2)}, {[&] {
             Step step = click("Double-click " + okButton, kOK, {140, 210});
             step.properties.set("clickType", "double");
             return step;
         }()}},
        {"DoubleClickWithoutElement",
         {press({5, 5}, std::nullopt, 0), press({5, 5}, std::nullopt, 0.1, 2)},
         {[] {
             Step step = clickAtPoint("Double-click point", 5, 5);
             step.properties.set("clickType", "double");
             return step;
         }()}},
        {"SixPointsApartIsTwoClicks",
         {press({140, 210}, kOK, 1.0), press({146, 210}, kOK, 1.1, 2)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}),
          click("Click " + okButton + " in Editor", kOK, {146, 210})}},
        {"SevenPointsApartIsTwoClicks",
         {press({140, 210}, kOK, 1.0), press({140, 217}, kOK, 1.1, 2)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}),
          click("Click " + okButton + " in Editor", kOK, {140, 217})}},
        {"SixTenthsApartIsTwoClicks",
         {press({140, 210}, kOK, 1.0), press({140, 210}, kOK, 1.6, 2)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}),
          click("Click " + okButton + " in Editor", kOK, {140, 210})}},
        {"SecondPressCountingOneNeverMerges",
         {press({140, 210}, kOK, 1.0), press({140, 210}, kOK, 1.1, 1)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}),
          click("Click " + okButton + " in Editor", kOK, {140, 210})}},
        {"TripleClickIsDoubleThenSingle",
         {press({140, 210}, kOK, 1.0), press({140, 210}, kOK, 1.1, 2), press({140, 210}, kOK, 1.2, 3)},
         {[&] {
              Step step = click("Double-click " + okButton, kOK, {140, 210});
              step.properties.set("clickType", "double");
              return step;
          }(),
          click("Click " + okButton + " in Editor", kOK, {140, 210})}},
        {"RightClickNeverDoubles",
         {press({140, 210}, kOK, 1.0, 1, MouseButton::right),
          press({140, 210}, kOK, 1.1, 2, MouseButton::right)},
         {click("Right-click " + okButton + " in Editor", kOK, {140, 210}, "right"),
          click("Right-click " + okButton + " in Editor", kOK, {140, 210}, "right")}},
        {"TypingBetweenClicksPreventsDoubleClick",
         {press({140, 210}, kOK, 1.0), key(kKeyA, "a", kName, {}, 1.05), press({140, 210}, kOK, 1.1, 2)},
         {click("Click " + okButton + " in Editor", kOK, {140, 210}), typed("Type \u201Ca\u201D", "a"),
          click("Click " + okButton + " in Editor", kOK, {140, 210})}},
        {"DockClickOpensTheApplication", {press({330, 1030}, kNotes, 0)}, {openApp("Notes")}},
        {"DockDoubleClickOpensOnce",
         {press({330, 1030}, kNotes, 0), press({330, 1030}, kNotes, 0.3, 2)},
         {openApp("Notes")}},
        {"DockClickAgainLaterOpensAgain",
         {press({330, 1030}, kNotes, 0), press({330, 1030}, kNotes, 1.0)},
         {openApp("Notes"), openApp("Notes")}},
        // The dropped repeat leaves the first press as the last click, so a third press 0.7 s after the
        // first opens again although it is only 0.4 s after the second.
        {"DroppedDockRepeatKeepsTheFirstTime",
         {press({330, 1030}, kNotes, 0), press({330, 1030}, kNotes, 0.3), press({330, 1030}, kNotes, 0.7)},
         {openApp("Notes"), openApp("Notes")}},
        {"AnotherDockApplicationIsAnotherStep",
         {press({330, 1030}, kNotes, 0), press({390, 1030}, dockItem("Mail"), 0.2)},
         {openApp("Notes"), openApp("Mail")}},
        {"RightClickOnDockIsAClick",
         {press({330, 1030}, kNotes, 0, 1, MouseButton::right)},
         {click("Right-click \u201CNotes\u201D dockitem", kNotes, {330, 1030}, "right")}},
        {"DockItemWithoutTitleIsAClick",
         {press({330, 1030}, dockItem(""), 0)},
         {click("Click dockitem", dockItem(""), {330, 1030})}},
    };
}

std::vector<AssemblyCase> scrollCases() {
    std::vector<RawInput> fiveDown;
    for (int i = 0; i < 5; ++i)
        fiveDown.push_back(wheel({0, -12.5}, {0, -1.25}, kViewerArea, 0.2 * i, {400.0 + i, 300}));
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        // The step keeps the target and point of its first event.
        {"FiveEventsMerge", fiveDown, {scrolled("down", 62.5, 6.25, 6, kViewerArea)}},
        {"ExactlyTheWindowStillMerges",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), wheel({0, 10}, {0, 1}, kViewerArea, 0.9)},
         {scrolled("up", 20, 2, 2, kViewerArea)}},
        {"PauseStartsANewStep",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), wheel({0, 10}, {0, 1}, kViewerArea, 1.0)},
         {scrolled("up", 10, 1, 1, kViewerArea), scrolled("up", 10, 1, 1, kViewerArea)}},
        {"DirectionChangeStartsANewStep",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), wheel({0, -10}, {0, -1}, kViewerArea, 0.1)},
         {scrolled("up", 10, 1, 1, kViewerArea), scrolled("down", 10, 1, 1, kViewerArea)}},
        {"ApplicationChangeStartsANewStep",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), wheel({0, 10}, {0, 1}, kOK, 0.1)},
         {scrolled("up", 10, 1, 1, kViewerArea), scrolled("up", 10, 1, 1, kOK)}},
        {"ClickInBetweenStartsANewStep",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), press({5, 5}, std::nullopt, 0.1),
          wheel({0, 10}, {0, 1}, kViewerArea, 0.2)},
         {scrolled("up", 10, 1, 1, kViewerArea), clickAtPoint("Click point", 5, 5),
          scrolled("up", 10, 1, 1, kViewerArea)}},
        {"KeyInBetweenStartsANewStep",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), key(kKeyTab, "\t", kName, {}, 0.1),
          wheel({0, 10}, {0, 1}, kViewerArea, 0.2)},
         {scrolled("up", 10, 1, 1, kViewerArea), hotkey("Press Tab", "tab"),
          scrolled("up", 10, 1, 1, kViewerArea)}},
        {"HorizontalLeftAndRight",
         {wheel({8, 1}, {1, 0}, kViewerArea, 0), wheel({-8, 1}, {-1, 0}, kViewerArea, 0.1)},
         {scrolled("left", 8, 1, 1, kViewerArea), scrolled("right", 8, 1, 1, kViewerArea)}},
        {"EqualMagnitudesCountAsVertical",
         {wheel({5, -5}, {1, -1}, kViewerArea, 0)},
         {scrolled("down", 5, 1, 1, kViewerArea)}},
        {"NothingScrolledMakesNoStepButFlushesTyping",
         concat(keys({"a"}), std::vector<RawInput>{wheel({0, 0}, {0, 0}, kViewerArea, 0)}),
         {typed("Type \u201Ca\u201D", "a")}},
        {"DroppedEventKeepsTheLastScroll",
         {wheel({0, 10}, {0, 1}, kViewerArea, 0), wheel({0, 0}, {0, 3}, kViewerArea, 0.1),
          wheel({0, 10}, {0, 1}, kViewerArea, 0.2)},
         {scrolled("up", 20, 2, 2, kViewerArea)}},
        {"FractionOfALineIsAmountOne",
         {wheel({0, 3}, {0, 0.3}, kViewerArea, 0)},
         {scrolled("up", 3, 0.3, 1, kViewerArea)}},
        {"WithoutElement",
         {wheel({0, 10}, {0, 1}, std::nullopt, 0, {10.5, 20.4})},
         {scrolled("up", 10, 1, 1, std::nullopt, {10.5, 20.4})}},
        {"WithoutElementMergesWithoutElement",
         {wheel({0, 10}, {0, 1}, std::nullopt, 0), wheel({0, 10}, {0, 1}, std::nullopt, 0.5)},
         {scrolled("up", 20, 2, 2, std::nullopt)}},
        {"ElementWithoutApplicationNameSaysApp",
         {wheel({0, -10}, {0, -1}, withoutAppName(), 0)},
         {scrolled("down", 10, 1, 1, withoutAppName())}},
        {"NonFiniteAmountsAreDropped",
         {wheel({0, infinity}, {0, 1}, kViewerArea, 0),
          wheel({std::nan(""), std::nan("")}, {0, 1}, kViewerArea, 0)},
         {}},
    };
}

class RecordingAssemblerTest : public testing::TestWithParam<AssemblyCase> {};

TEST_P(RecordingAssemblerTest, MakesTheRecordedSteps) {
    expectSteps(assemble(GetParam().inputs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Typing, RecordingAssemblerTest, testing::ValuesIn(typingCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Keys, RecordingAssemblerTest, testing::ValuesIn(keyCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Secure, RecordingAssemblerTest, testing::ValuesIn(secureCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Clicks, RecordingAssemblerTest, testing::ValuesIn(clickCases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Scrolls, RecordingAssemblerTest, testing::ValuesIn(scrollCases()),
                         [](const auto& info) { return info.param.name; });

// The target keys written out once in full, so that the table above does not only agree with itself.
TEST(RecordingAssemblerFormTest, ClickStepHoldsTheWholeTarget) {
    const std::vector<Activity> steps = assemble({press({140.4, 210.5}, kOK, 0)});
    ASSERT_EQ(steps.size(), 1u);
    const JSONValue expected = JSONValue::parse(R"({
        "applicationName": "Editor", "clickType": "left",
        "elementRect": {"bottom": 220, "left": 100, "right": 180, "top": 200},
        "platform": "macos", "selector": "ax:app=com.example.editor;role=AXButton;title=OK",
        "selectorEngine": "auto",
        "selectorParts": [
            {"enabled": true, "key": "bundle_id", "label": "Application", "value": "com.example.editor"},
            {"enabled": false, "key": "app_name", "label": "Application name", "value": "Editor"},
            {"enabled": false, "key": "window", "label": "Window", "value": "Invoice"},
            {"enabled": true, "key": "role", "label": "Role", "value": "AXButton"},
            {"enabled": true, "key": "title", "label": "Title", "value": "OK"}],
        "timeout": 5000, "windowTitle": "Invoice", "x": 140, "y": 211})");
    EXPECT_EQ(JSONValue(steps[0].properties()).encoded(true), expected.encoded(true));
    EXPECT_EQ(steps[0].name(), "Click \u201COK\u201D button in Editor");
}

TEST(RecordingAssemblerFormTest, SecretNeverReachesTheSteps) {
    // Whatever order focus and keys arrive in, no step may hold a character of the password.
    const std::vector<std::vector<RawInput>> recordings = {
        concat(keys({"h", "u", "n"}, std::nullopt), keys({"t", "e", "r"}, kPassword)),
        concat(keys({"h", "u", "n"}, kName), keys({"t", "e", "r"}, nameTurnedSecure())),
        concat(keys({"h", "u", "n"}, kPassword), keys({"t", "e", "r"}, std::nullopt)),
        {namedKey("h", kPassword, "f1"), namedKey("u", std::nullopt, "f1", true),
         namedKey("n", kName, "f1", true)},
        {namedKey("h", std::nullopt, "f2", true), namedKey("u", std::nullopt, "f2", true),
         namedKey("n", kName, "f2")},
    };
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        SCOPED_TRACE("recording " + std::to_string(i));
        for (const Activity& step : assemble(recordings[i])) {
            const std::string text = JSONValue(step.raw()).jsonText();
            EXPECT_EQ(text.find("hun"), std::string::npos) << text;
            EXPECT_EQ(text.find("ter"), std::string::npos) << text;
        }
    }
}

TEST(RecordingAssemblerStateTest, EachInputEndsWhatThePendingStateTable) {
    RecordingAssembler assembler;
    assembler.add(press({1, 1}, std::nullopt, 0));
    assembler.add(wheel({0, 10}, {0, 1}, kViewerArea, 0.1));
    ASSERT_TRUE(assembler.lastClick());
    ASSERT_TRUE(assembler.lastScroll());
    EXPECT_EQ(assembler.lastScroll()->direction, "up");
    EXPECT_EQ(assembler.lastScroll()->bundle, "com.example.viewer");

    assembler.add(key(kKeyA, "a", kName, {}, 0.2));
    EXPECT_FALSE(assembler.lastScroll()) << "a key press forgets the last scroll";
    EXPECT_TRUE(assembler.lastClick()) << "a key press keeps the last click";
    ASSERT_TRUE(assembler.typing());
    EXPECT_EQ(assembler.typing()->count, 1);

    assembler.add(wheel({0, 10}, {0, 1}, kViewerArea, 0.3));
    EXPECT_FALSE(assembler.typing()) << "a scroll flushes typing";
    EXPECT_TRUE(assembler.lastClick()) << "a scroll keeps the last click";

    assembler.add(key(kKeyA, "b", kName, {}, 0.4));
    assembler.append(Activity("wait", "Wait 1 s", JSONObject{{"duration", 1000}}));
    EXPECT_FALSE(assembler.typing());
    EXPECT_FALSE(assembler.lastClick()) << "append forgets the last click";
    EXPECT_FALSE(assembler.lastScroll()) << "append forgets the last scroll";

    const std::vector<std::string> types = [&] {
        std::vector<std::string> found;
        for (const Activity& step : assembler.activities())
            found.push_back(step.type());
        return found;
    }();
    EXPECT_EQ(types, (std::vector<std::string>{"click", "scroll", "type", "scroll", "type", "wait"}));
    EXPECT_EQ(assembler.activities().back().name(), "Wait 1 s");

    assembler.add(key(kKeyA, "c", kName, {}, 0.5));
    const std::vector<Activity> finished = assembler.finish();
    EXPECT_EQ(finished.size(), 7u);
    EXPECT_EQ(finished.back().property("text")->stringValue(), "c");
    EXPECT_TRUE(assembler.activities().empty()) << "finish moves the steps out";
}

TEST(RecordingAssemblerBuildersTest, TypeStep) {
    expectStep(RecordingAssembler::typeStep("Hello", std::nullopt, kName),
               typed("Type \u201CHello\u201D", "Hello"));
    expectStep(RecordingAssembler::typeStep("", std::nullopt, std::nullopt),
               typed("Type \u201C\u201D", "", std::nullopt));
    expectStep(RecordingAssembler::typeStep("{{email}}", std::string("Type the email"), kCity),
               typed("Type the email", "{{email}}", kCity));
    ElementSnapshot frameless = kName;
    frameless.frame = std::nullopt;
    const Activity step = RecordingAssembler::typeStep("x", std::nullopt, frameless);
    EXPECT_EQ(step.property("x"), nullptr) << "no point without a frame";
    EXPECT_EQ(step.property("selector")->stringValue(),
              "ax:app=com.example.editor;role=AXTextField;title=Name");
}

TEST(RecordingAssemblerBuildersTest, SetTargetRenamesOnlyDefaultNames) {
    struct Case {
        std::string type;
        std::string name;
        std::string expectedName;
    };
    const std::vector<Case> cases = {
        {"click", "", "Click \u201COK\u201D button in Editor"},
        {"click", "Click", "Click \u201COK\u201D button in Editor"},
        {"click", "Submit order", "Submit order"},
        {"click", "Click ", "Click "},
        {"hover", "", "Hover \u201COK\u201D button in Editor"},
        {"hover", "Hover", "Hover \u201COK\u201D button in Editor"},
        {"hover", "Hover here", "Hover here"},
        {"type", "", ""},
        {"set_value", "Click", "Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " named '" + c.name + "'");
        Activity step(c.type, c.name, JSONObject{{"x", 1}, {"timeout", 300}});
        RecordingAssembler::setTarget(kOK, step);
        EXPECT_EQ(step.name(), c.expectedName);
        const JSONObject expected = targeted(JSONObject{{"x", 1}, {"timeout", 300}}, kOK,
                                             Point{kOK.frame->midX(), kOK.frame->midY()});
        EXPECT_EQ(JSONValue(step.properties()).encoded(), JSONValue(expected).encoded());
    }
    Activity keepsPoint("click", "Submit order", JSONObject{{"x", 1}, {"y", 2}});
    ElementSnapshot frameless = kOK;
    frameless.frame = std::nullopt;
    RecordingAssembler::setTarget(frameless, keepsPoint);
    EXPECT_EQ(keepsPoint.property("x")->doubleValue(), 1) << "without a frame the old point stays";
    EXPECT_EQ(keepsPoint.property("y")->doubleValue(), 2);
}

TEST(RecordingAssemblerBuildersTest, OpenAppStepAndDescribe) {
    expectStep(RecordingAssembler::openAppStep("Text Editor"), openApp("Text Editor"));
    EXPECT_EQ(RecordingAssembler::describe(kOK), "\u201COK\u201D button in Editor");
    EXPECT_EQ(RecordingAssembler::describe(kNotes), "\u201CNotes\u201D dockitem");
    ElementSnapshot emptyName = kOK;
    emptyName.appName = "";
    EXPECT_EQ(RecordingAssembler::describe(emptyName), "\u201COK\u201D button in ");
}

} // namespace
} // namespace vantrel
