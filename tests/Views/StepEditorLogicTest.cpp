// Tests of the step editor's logic: every binding's reading and patch, the rows of each hand-built
// type, the target block's two forms and the generic rows of the field schemas.
#include "Views/Editor/StepEditorLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

Activity step(std::string_view json) {
    return Activity(*JSONValue::parse(json).asObject());
}

ElementSnapshot saveButton(std::optional<std::string> appName = "Text Editor") {
    ElementSnapshot element;
    element.bundleId = "org.example.editor";
    element.appName = std::move(appName);
    element.role = "AXButton";
    element.title = "Save";
    return element;
}

Activity recorded(std::string_view json, const ElementSnapshot& element = saveButton()) {
    Activity activity = step(json);
    element.apply(activity);
    return activity;
}

StepPatch patchOf(std::initializer_list<std::pair<std::string, JSONValue>> properties) {
    StepPatch patch;
    patch.properties.assign(properties.begin(), properties.end());
    return patch;
}

// One readable line per row, so a case lists the whole form.
std::string line(const EditorRow& row) {
    std::string text;
    switch (row.kind) {
    case RowKind::textField:
        text = row.binding.kind == BindingKind::numberText ? "numtext"
               : row.shape == TextShape::code              ? "code"
               : row.shape == TextShape::multiline         ? "lines"
                                                           : "text";
        break;
    case RowKind::numberField:
        text = "number";
        break;
    case RowKind::pointFields:
        text = "point";
        break;
    case RowKind::picker:
        text = "picker";
        break;
    case RowKind::toggle:
        text = "toggle";
        break;
    case RowKind::help:
        text = "help" + std::to_string(row.textSize);
        break;
    case RowKind::description:
        text = "desc";
        break;
    case RowKind::pickButton:
        text = "pick";
        break;
    }
    text += " " + row.label;
    if (!row.binding.key.empty()) text += " @" + row.binding.key;
    if (!row.binding.fallback.empty()) text += "=" + row.binding.fallback;
    if (!row.placeholder.empty()) text += " '" + row.placeholder + "'";
    if (row.kind == RowKind::picker) {
        text += " [";
        for (const auto& option : row.options)
            text += option.value + ":" + option.label + (&option == &row.options.back() ? "" : ",");
        text += "]";
    }
    if (row.kind == RowKind::pointFields) text += " @" + row.second.key + " '" + row.secondPlaceholder + "'";
    return text;
}

std::vector<std::string> lines(const std::vector<EditorRow>& rows) {
    std::vector<std::string> result;
    for (const EditorRow& row : rows)
        result.push_back(line(row));
    return result;
}

const std::string kName = "text Name @name 'Name'";
const std::string kContinue = "toggle Continue if this step fails @continueOnError";
const std::vector<std::string> kTargetRecorded = {
    "pick Pick again", "desc Target", "number Wait for target (ms) @timeout '5000'",
    "toggle If not found, click the recorded position @allowFallbackCoordinates"};
const std::vector<std::string> kTargetByPosition = {"pick Pick target",
                                                    "point Position (x, y) @x 'X' @y 'Y'"};

std::vector<std::string> form(std::vector<std::string> middle) {
    middle.insert(middle.begin(), kName);
    middle.push_back(kContinue);
    return middle;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Bindings: readings ----

struct ReadCase {
    std::string name;
    std::string json;
    BindingKind kind;
    std::string key;
    std::string fallback;
    std::string expected;
};

TEST(StepEditorLogicTest, BindingsReadTheStoredValue) {
    const ReadCase cases[] = {
        {"NameMissing", R"({"type":"log"})", BindingKind::name, "name", "", ""},
        {"NameIsTopLevelNotProperty", R"({"type":"log","properties":{"name":"prop"},"name":"top"})",
         BindingKind::name, "name", "", "top"},
        {"TextString", R"({"properties":{"k":"hello"}})", BindingKind::text, "k", "fb", "hello"},
        {"TextNumberAsItsText", R"({"properties":{"k":5000}})", BindingKind::text, "k", "fb", "5000"},
        {"TextBool", R"({"properties":{"k":false}})", BindingKind::text, "k", "fb", "false"},
        {"TextMissingGivesFallback", R"({})", BindingKind::text, "k", "fb", "fb"},
        {"TextObjectGivesFallback", R"({"properties":{"k":{"a":1}}})", BindingKind::text, "k", "fb", "fb"},
        {"TextNullGivesFallback", R"({"properties":{"k":null}})", BindingKind::text, "k", "fb", "fb"},
        {"TextFromTopLevel", R"({"k":"top"})", BindingKind::text, "k", "fb", "top"},
        {"TextPropertiesBeforeTopLevel", R"({"k":"top","properties":{"k":"inner"}})", BindingKind::text, "k",
         "", "inner"},
        {"NumberTextWhole", R"({"properties":{"k":5}})", BindingKind::numberText, "k", "", "5"},
        {"NumberTextFraction", R"({"properties":{"k":2.5}})", BindingKind::numberText, "k", "", "2.5"},
        {"NumberTextLargeWhole", R"({"properties":{"k":1e18}})", BindingKind::numberText, "k", "",
         "1000000000000000000"},
        {"NumberTextBeyondInt64", R"({"properties":{"k":1e19}})", BindingKind::numberText, "k", "", "1e+19"},
        {"NumberTextString", R"({"properties":{"k":"12 ms"}})", BindingKind::numberText, "k", "", "12 ms"},
        {"NumberTextBool", R"({"properties":{"k":true}})", BindingKind::numberText, "k", "", "true"},
        {"NumberTextObject", R"({"properties":{"k":{}}})", BindingKind::numberText, "k", "", ""},
        {"NumberTextMissing", R"({})", BindingKind::numberText, "k", "", ""},
        {"RawTextString", R"({"properties":{"k":"a/b"}})", BindingKind::rawText, "k", "", "a/b"},
        {"RawTextObjectSortedCompact", R"({"properties":{"k":{"z":1,"a":"x/y","m":[true,null]}}})",
         BindingKind::rawText, "k", "", R"({"a":"x/y","m":[true,null],"z":1})"},
        {"RawTextNumber", R"({"properties":{"k":2.5}})", BindingKind::rawText, "k", "", "2.5"},
        {"RawTextNull", R"({"properties":{"k":null}})", BindingKind::rawText, "k", "", ""},
        {"RawTextMissing", R"({})", BindingKind::rawText, "k", "", ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBindingText(step(c.json), {c.kind, c.key, c.fallback}), c.expected);
    }
}

TEST(StepEditorLogicTest, NumberAndTruthReadings) {
    const struct {
        std::string name;
        std::string json;
        double number;
        bool truth;
    } cases[] = {
        {"Missing", R"({})", 0, false},
        {"Number", R"({"properties":{"k":12.5}})", 12.5, true},
        {"Zero", R"({"properties":{"k":0}})", 0, false},
        {"StringWithSpaces", R"({"properties":{"k":" 12 "}})", 12, false},
        {"StringYesAnyCase", R"({"properties":{"k":"YeS"}})", 0, true},
        {"StringTrue", R"({"properties":{"k":"TRUE"}})", 0, true},
        {"StringOne", R"({"properties":{"k":"1"}})", 1, true},
        {"StringNo", R"({"properties":{"k":"no"}})", 0, false},
        {"BoolTrue", R"({"properties":{"k":true}})", 1, true},
        {"Object", R"({"properties":{"k":{}}})", 0, false},
        {"Null", R"({"properties":{"k":null}})", 0, false},
        {"NotANumberText", R"({"properties":{"k":"nan"}})", 0, false},
        {"TopLevel", R"({"k":true})", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readNumber(step(c.json), "k"), c.number);
        EXPECT_EQ(readBool(step(c.json), "k"), c.truth);
    }
}

TEST(StepEditorLogicTest, ElementDescriptionNamesTheApplicationWhenKnown) {
    EXPECT_EQ(readElementDescription(step(R"({"type":"click"})")), std::nullopt);
    EXPECT_EQ(readElementDescription(recorded(R"({"type":"click"})")),
              "\u201CSave\u201D button in Text Editor");
    EXPECT_EQ(readElementDescription(recorded(R"({"type":"click"})", saveButton(std::nullopt))),
              "\u201CSave\u201D button");
}

// ---- Bindings: writes ----

struct WriteCase {
    std::string name;
    StepPatch patch;
    StepPatch expected;
};

TEST(StepEditorLogicTest, EachWriteIsOnePatchOfTheKeysItSets) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WriteCase cases[] = {
        {"Name", writeName("A"), StepPatch{"A", {}}},
        {"EmptyName", writeName(""), StepPatch{"", {}}},
        {"Text", writeText("k", "5000"), patchOf({{"k", "5000"}})},
        {"EmptyTextStored", writeText("k", ""), patchOf({{"k", ""}})},
        {"Number", writeNumber("timeout", 250), patchOf({{"timeout", 250.0}})},
        {"PixelDelta25", writeNumber("macPixelDelta", 25),
         patchOf({{"macPixelDelta", 25.0}, {"amount", 3.0}})},
        {"PixelDelta45", writeNumber("macPixelDelta", 45),
         patchOf({{"macPixelDelta", 45.0}, {"amount", 5.0}})},
        {"PixelDelta4", writeNumber("macPixelDelta", 4), patchOf({{"macPixelDelta", 4.0}, {"amount", 1.0}})},
        {"PixelDeltaNegative", writeNumber("macPixelDelta", -30),
         patchOf({{"macPixelDelta", -30.0}, {"amount", 1.0}})},
        {"AmountAloneAddsNoDelta", writeNumber("amount", 7), patchOf({{"amount", 7.0}})},
        {"NumberNaNWritesNothing", writeNumber("timeout", nan), StepPatch{}},
        {"NumberInfinityWritesNothing", writeNumber("macPixelDelta", inf), StepPatch{}},
        {"NumberTextSpacesAround", writeNumberText("k", " 42 "), patchOf({{"k", 42.0}})},
        {"NumberTextTabAndSign", writeNumberText("k", "\t-1.5e2"), patchOf({{"k", -150.0}})},
        {"NumberTextPlusSign", writeNumberText("k", "+7"), patchOf({{"k", 7.0}})},
        {"NumberTextFractionOnly", writeNumberText("k", ".5"), patchOf({{"k", 0.5}})},
        {"NumberTextUnit", writeNumberText("k", "42ms"), patchOf({{"k", "42ms"}})},
        {"NumberTextEmptied", writeNumberText("k", ""), patchOf({{"k", ""}})},
        {"NumberTextLineBreakKept", writeNumberText("k", "42\n"), patchOf({{"k", "42\n"}})},
        {"NumberTextUntrimmedWhenText", writeNumberText("k", " abc "), patchOf({{"k", " abc "}})},
        {"NumberTextNaNStaysText", writeNumberText("k", "nan"), patchOf({{"k", "nan"}})},
        {"NumberTextInfStaysText", writeNumberText("k", " -inf"), patchOf({{"k", " -inf"}})},
        {"NumberTextInfinityStaysText", writeNumberText("k", "Infinity"), patchOf({{"k", "Infinity"}})},
        {"NumberTextHexStaysText", writeNumberText("k", "0x1p3"), patchOf({{"k", "0x1p3"}})},
        {"NumberTextOverflowStaysText", writeNumberText("k", "1e999"), patchOf({{"k", "1e999"}})},
        {"NumberTextSignAloneStaysText", writeNumberText("k", "-"), patchOf({{"k", "-"}})},
        {"NumberTextBareExponentStaysText", writeNumberText("k", "1e"), patchOf({{"k", "1e"}})},
        {"RawTextNeverParsed", writeRawText("k", R"({"a":1})"), patchOf({{"k", R"({"a":1})"}})},
        {"BoolFalse", writeBool("k", false), patchOf({{"k", false}})},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.patch, c.expected);
    }
}

TEST(StepEditorLogicTest, PatchWritesPropertiesAndNameOnly) {
    // A value read from the top level is shadowed by the first write, which goes into "properties".
    Activity continued = step(R"({"id":"s","type":"log","continueOnError":true})");
    EXPECT_TRUE(readBool(continued, "continueOnError"));
    applyPatch(continued, writeBool("continueOnError", false));
    EXPECT_FALSE(readBool(continued, "continueOnError"));
    EXPECT_EQ(continued.raw().find("continueOnError")->asBool(), true);

    // Typing a name stores the top-level name and no property called "name".
    Activity unnamed = step(R"({"id":"s","type":"log"})");
    applyPatch(unnamed, writeName("A"));
    EXPECT_EQ(unnamed.name(), "A");
    EXPECT_EQ(unnamed.property("name")->stringValue(), "A");
    EXPECT_FALSE(unnamed.properties().contains("name"));

    // A property of another JSON type is replaced, its type changed.
    Activity numbered = step(R"({"id":"s","type":"log","properties":{"k":5000}})");
    applyPatch(numbered, writeBindingText({BindingKind::text, "k", ""}, "5001"));
    EXPECT_EQ(*numbered.property("k"), JSONValue("5001"));
}

TEST(StepEditorLogicTest, PatchFromAStaleCopyLeavesOtherKeysAsStored) {
    // The editor was built over an older copy; meanwhile another editor renamed the step and a target
    // was picked. Its edit of the message must leave both alone.
    StepList steps = {step(R"({"id":"outer","type":"loop","activities":[
        {"id":"s","type":"log","name":"Renamed","properties":{"message":"old","level":"info","x":10}}]})")};
    ASSERT_TRUE(applyStepPatch(steps, "s", writeText("message", "new")));
    const Activity stored = *findStep(steps, "s");
    EXPECT_EQ(stored.name(), "Renamed");
    EXPECT_EQ(stored.properties(), (JSONObject{{"message", "new"}, {"level", "info"}, {"x", 10}}));
    EXPECT_FALSE(applyStepPatch(steps, "gone", writeText("message", "x")));
}

// ---- Rows ----

struct RowsCase {
    std::string name;
    Activity step;
    bool canPick;
    std::vector<std::string> expected;
};

std::vector<RowsCase> handBuiltCases() {
    const std::string typeRowsAfterText =
        "picker Typing @typingMode=instant [instant:Instant,type:Like a person,slow:Slow,clipboard:Paste]";
    const std::vector<std::string> typeTail = {typeRowsAfterText, "toggle Clear the field first @clearBefore",
                                               "text Then press (optional) @hotkeyAfter 'enter'"};
    const std::string focusHint =
        "help11 Types into the field that has focus. Pick a field to make it reliable.";
    const std::string click =
        "picker Click @clickType=left [left:Left,double:Double,right:Right,middle:Middle]";
    const std::string direction = "picker Direction @direction=down [down:Down,up:Up,left:Left,right:Right]";
    const std::string match =
        "picker Match @matchType=contains [contains:Contains,startsWith:Starts with,exact:Exactly]";
    const std::string clipboard = "picker Action @action=get [set:Copy text to clipboard,get:Read clipboard]";
    return {
        {"ClickByPosition", step(R"({"type":"click"})"), true, form(joined({click}, kTargetByPosition))},
        {"ClickRecorded", recorded(R"({"type":"click","properties":{"x":1,"y":2}})"), true,
         form(joined({click}, kTargetRecorded))},
        {"ClickRecordedWithoutPickAction", recorded(R"({"type":"click"})"), false,
         form(joined({click}, {kTargetRecorded.begin() + 1, kTargetRecorded.end()}))},
        {"ClickByPositionWithTimeout",
         step(R"({"type":"click","properties":{"timeout":5,"allowFallbackCoordinates":true}})"), false,
         form({click, "point Position (x, y) @x 'X' @y 'Y'"})},
        {"TypeWithoutElement", step(R"({"type":"type"})"), true,
         form(joined(
             joined({"lines Text @text 'Text'", "help11 Use {{name}} to insert a variable."}, typeTail),
             {focusHint, "pick Pick target"}))},
        {"TypeRecorded", recorded(R"({"type":"type"})"), true,
         form(joined(
             joined({"lines Text @text 'Text'", "help11 Use {{name}} to insert a variable."}, typeTail),
             {"desc Field", "pick Pick again"}))},
        {"TypeSensitive", step(R"({"type":"type","properties":{"sensitive":true,"text":"secret"}})"), false,
         form(
             joined({"help12 Secure text is not recorded. Keep this step off, or replace it with a Type step "
                     "that uses a variable."},
                    joined(typeTail, {focusHint})))},
        {"TypeSensitiveAsYes", step(R"({"type":"type","properties":{"sensitive":"yes"}})"), false,
         form(
             joined({"help12 Secure text is not recorded. Keep this step off, or replace it with a Type step "
                     "that uses a variable."},
                    joined(typeTail, {focusHint})))},
        {"Hotkey", step(R"({"type":"hotkey"})"), true,
         form({"text Keys @keys 'cmd+s'",
               "help11 Examples: cmd+s, shift+cmd+z, enter, escape, tab. Separate several with commas."})},
        {"ScrollRecordedDelta", step(R"({"type":"scroll","properties":{"macPixelDelta":null}})"), false,
         form({direction, "number Distance (points) @macPixelDelta '0'",
               "point Position (x, y) @x 'X' @y 'Y'"})},
        {"ScrollByLines", step(R"({"type":"scroll"})"), false,
         form({direction, "number Lines @amount '3'", "point Position (x, y) @x 'X' @y 'Y'"})},
        {"Hover", step(R"({"type":"hover"})"), false,
         form({"number Hold (ms) @duration '500'", "point Position (x, y) @x 'X' @y 'Y'"})},
        {"Delay", step(R"({"type":"delay"})"), true, form({"number Duration (ms) @duration '1000'"})},
        {"OpenApplication", step(R"({"type":"open_application"})"), true,
         form({"text App name, bundle id or path @path 'Text Editor'", "text Arguments @arguments"})},
        {"CloseApplication", step(R"({"type":"close_application"})"), true,
         form({"text App name @processName 'Text Editor'", "text \u2026or window title @windowTitle",
               "picker Close @closeMethod=graceful [graceful:Normally,force:Force quit]"})},
        {"FocusWindow", step(R"({"type":"focus_window"})"), true,
         form({"text Window title @windowTitle", match})},
        {"WaitWindow", step(R"({"type":"wait_window"})"), true,
         form({"text Window title @windowTitle", match, "number Timeout (ms) @timeout '30000'"})},
        {"NavigateURL", step(R"({"type":"navigate_url"})"), true,
         form({"text URL @url 'https://'",
               "help11 Inside Open Browser this navigates that browser; on its own it "
               "opens your default browser."})},
        {"SetVariable", step(R"({"type":"set_variable"})"), true,
         form({"text Variable @variableName 'name'", "text Value @value"})},
        {"ClipboardMissingAction", step(R"({"type":"clipboard"})"), true,
         form({clipboard, "text Save to variable @saveToVariable 'clipboard'"})},
        {"ClipboardSet", step(R"({"type":"clipboard","properties":{"action":"set"}})"), true,
         form({clipboard, "text Text @text"})},
        {"ClipboardSetInCapitals", step(R"({"type":"clipboard","properties":{"action":"SET"}})"), true,
         form({clipboard, "text Save to variable @saveToVariable 'clipboard'"})},
        {"MessageBox", step(R"({"type":"message_box"})"), true,
         form({"text Title @title 'Orvo Vantrel'", "lines Message @message"})},
        {"Log", step(R"({"type":"log"})"), true, form({"text Message @message"})},
        {"Comment", step(R"({"type":"comment"})"), true, form({"lines Text @text"})},
        {"TypeComparedExactly", step(R"({"type":"Delay"})"), true, form({})},
        {"NoType", step(R"({})"), true, form({})},
    };
}

TEST(StepEditorLogicTest, HandBuiltRowsOfEveryType) {
    const ActivityCatalog empty;
    for (const RowsCase& c : handBuiltCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(stepEditorRows(c.step, c.canPick, empty)), c.expected);
    }
}

TEST(StepEditorLogicTest, HandBuiltTypesIgnoreTheirSchemaFields) {
    // The shipped catalog lists fields for these types (message_box buttons, set_variable value type);
    // the hand-built rows replace them all.
    for (const char* type : {"message_box", "set_variable", "open_application", "click"}) {
        SCOPED_TRACE(type);
        const Activity s = step(std::string(R"({"type":")") + type + R"("})");
        EXPECT_EQ(stepEditorRows(s, true), stepEditorRows(s, true, ActivityCatalog()));
    }
}

TEST(StepEditorLogicTest, GenericRowsFollowTheSchema) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(R"([
        {"type":"fixture","name":"F","icon":"Code","color":"#000000","category":"C","categoryOrder":0,
         "fields":[{"key":"note","label":"Note"},{"key":"timeout"},{"key":"recursive","label":"Deep"},
                   {"key":"mode","label":"Mode","options":[{"value":"a","label":"A"},{"value":"b"}]},
                   {"key":"body","label":"Body","kind":"json"}]},
        {"type":"invoke_workflow","name":"I","icon":"Code","color":"#000000","category":"C","categoryOrder":0},
        {"type":"get_element","name":"G","icon":"Code","color":"#000000","category":"C","categoryOrder":0,
         "fields":[{"key":"x"},{"key":"saveToVariable","label":"Save to"}]}
    ])");
    ASSERT_EQ(catalog.all().size(), 3u);
    const struct {
        std::string name;
        Activity step;
        std::vector<std::string> expected;
    } cases[] = {
        {"EveryKind", step(R"({"type":"fixture"})"),
         form({"text Note @note", "numtext timeout @timeout", "toggle Deep @recursive",
               "picker Mode @mode=a [a:A,b:b]", "code Body @body"})},
        {"HelpLinesOnlyWhenGiven", step(R"({"type":"invoke_workflow"})"),
         form({"text Workflow file @workflowPath '~/Documents/child.vantrel.json'",
               "help11 A .vantrel.json file. Relative paths start from this project's folder.",
               R"(code Inputs (JSON) @arguments '{"input": "{{name}}"}')",
               "help11 Child variable \u2192 value. Declare each input as a variable in the child workflow.",
               R"(code Outputs (JSON) @outputMappings '{"result": "childResult"}')",
               "help11 Child variable \u2192 variable in this workflow."})},
        {"TargetedTypeGetsTheTargetBlockFirst", step(R"({"type":"get_element"})"),
         form(joined(kTargetByPosition, {"text Save to @saveToVariable"}))},
        {"UnknownTypeHasNameAndContinueOnly", step(R"({"type":"no_such_type"})"), form({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(stepEditorRows(c.step, true, catalog)), c.expected);
    }
    // Schema help sits closer to its control.
    const std::vector<EditorRow> rows = stepEditorRows(step(R"({"type":"invoke_workflow"})"), true, catalog);
    EXPECT_EQ(rows[2].paddingAbove, -4);
    EXPECT_EQ(rows[2].paddingBelow, 6);
}

TEST(StepEditorLogicTest, PickerFallbackIsShownButNotStored) {
    const Activity click = step(R"({"id":"s","type":"click"})");
    const std::vector<EditorRow> rows = stepEditorRows(click, false, ActivityCatalog());
    EXPECT_EQ(readBindingText(click, rows[1].binding), "left");
    EXPECT_EQ(click.property("clickType"), nullptr);
}

} // namespace
} // namespace vantrel
