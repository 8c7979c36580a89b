// tests/Recording/ElementSnapshotTest.cpp: labels, selectors and the step-property form of element snapshots.
#include "VantrelCore/Recording/ElementSnapshot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {
namespace {

ElementSnapshot button(std::string title) {
    ElementSnapshot snapshot;
    snapshot.role = "AXButton";
    snapshot.title = std::move(title);
    return snapshot;
}

JSONValue part(std::string key, JSONValue value, std::optional<JSONValue> enabled = std::nullopt) {
    JSONObject object{{"key", key}, {"value", std::move(value)}};
    if (enabled) object.set("enabled", *enabled);
    return object;
}

Activity stepWithParts(JSONValue::Array parts, std::optional<JSONValue> rect = std::nullopt) {
    JSONObject properties{{"selectorParts", JSONValue(std::move(parts))}};
    if (rect) properties.set("elementRect", *rect);
    return Activity("click", "", std::move(properties));
}

struct LabelCase {
    std::string name;
    ElementSnapshot snapshot;
    std::string expected;
};

std::string repeated(std::string_view text, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

std::vector<LabelCase> labelCases() {
    ElementSnapshot blankTitle = button("   ");
    blankTitle.descriptionText = "Save file";
    ElementSnapshot identifierOnly;
    identifierOnly.identifier = "\nsaveButton ";
    identifierOnly.role = "AXGroup";
    ElementSnapshot roleOnly;
    roleOnly.role = "AXTextField";
    ElementSnapshot nothing;
    ElementSnapshot longTitle = button(std::string(60, 'a'));
    ElementSnapshot graphemes = button("e\u0301\u00e9");
    graphemes.role = std::nullopt;
    return {
        {"TrimmedTitle", button("  Save  "), "\u201CSave\u201D button"},
        {"BlankTitleFallsToDescription", blankTitle, "\u201CSave file\u201D button"},
        {"IdentifierTrimmedOfLineBreaks", identifierOnly, "\u201CsaveButton\u201D group"},
        {"RoleWordAlone", roleOnly, "text field"},
        {"NothingAtAll", nothing, "element"},
        {"CutToFortyCharacters", longTitle, "\u201C" + std::string(40, 'a') + "\u201D button"},
        // The name is trimmed, then cut: a cut that ends at a space keeps it.
        {"CutAtASpaceKeepsIt", button(std::string(39, 'a') + " b"),
         "\u201C" + std::string(39, 'a') + " \u201D button"},
        {"NoRoleGivesElement", graphemes, "\u201Ce\u0301\u00e9\u201D element"},
        // Around the cut at 40 characters, plain text takes a short path; these must cut as Unicode
        // text segmentation does.
        {"ExactlyFortyKept", button(std::string(40, 'x')), "\u201C" + std::string(40, 'x') + "\u201D button"},
        {"MarkAfterTheCutJoinsTheLastCharacter", button(std::string(40, 'a') + "\u0301bc"),
         "\u201C" + std::string(40, 'a') + "\u0301\u201D button"},
        {"MarkBeforeTheCut", button(std::string(38, 'a') + "e\u0301yz"),
         "\u201C" + std::string(38, 'a') + "e\u0301y\u201D button"},
        {"EmojiSequenceIsOneCharacter",
         button(std::string(39, 'a') + "\U0001F468\u200D\U0001F469\u200D\U0001F467bc"),
         "\u201C" + std::string(39, 'a') + "\U0001F468\u200D\U0001F469\u200D\U0001F467\u201D button"},
        {"FlagIsOneCharacter", button(std::string(39, 'a') + "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"),
         "\u201C" + std::string(39, 'a') + "\U0001F1EB\U0001F1F7\u201D button"},
        {"CarriageReturnLineFeedIsOneCharacter", button(std::string(38, 'a') + "\r\nbcd"),
         "\u201C" + std::string(38, 'a') + "\r\nb\u201D button"},
        {"CarriageReturnAtTheCut", button(std::string(39, 'a') + "\r\nb"),
         "\u201C" + std::string(39, 'a') + "\r\n\u201D button"},
        {"LongNonLatinText", button(repeated("\u4E2D", 50)),
         "\u201C" + repeated("\u4E2D", 40) + "\u201D button"},
    };
}

class ElementSnapshotLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(ElementSnapshotLabelTest, NamesTheElement) {
    EXPECT_EQ(GetParam().snapshot.label(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ElementSnapshot, ElementSnapshotLabelTest, testing::ValuesIn(labelCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ElementSnapshotTest, FriendlyRoles) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "element"},
        {"AXButton", "button"},
        {"AXPopUpButton", "button"},
        {"AXMenuButton", "button"},
        {"AXTextField", "text field"},
        {"AXSearchField", "text field"},
        {"AXComboBox", "text field"},
        {"AXTextArea", "text area"},
        {"AXCheckBox", "checkbox"},
        {"AXRadioButton", "option"},
        {"AXMenuItem", "menu item"},
        {"AXMenuBarItem", "menu item"},
        {"AXLink", "link"},
        {"AXRow", "row"},
        {"AXCell", "row"},
        {"AXTab", "tab"},
        {"AXTabGroup", "tab"},
        {"AXWindow", "window"},
        {"AXStaticText", "text"},
        {"AXImage", "image"},
        {"AXSlider", "slider"},
        {"AXWebArea", "web page"},
        {"AXGroup", "group"},
        {"AXScrollArea", "scrollarea"},
        {"axbutton", "axbutton"},
        {"AXAXTable", "table"},
        {"", ""},
    };
    for (const auto& [role, word] : cases) {
        SCOPED_TRACE(role.value_or("(absent)"));
        EXPECT_EQ(ElementSnapshot::friendlyRole(role), word);
    }
}

TEST(ElementSnapshotTest, SelectorPartsOfRoleOnly) {
    ElementSnapshot snapshot;
    snapshot.role = "AXButton";
    snapshot.title = "";
    EXPECT_EQ(snapshot.selectorParts(),
              (std::vector<JSONValue>{
                  JSONObject{{"key", "role"}, {"value", "AXButton"}, {"enabled", true}, {"label", "Role"}}}));
    EXPECT_EQ(snapshot.selectorString(), "ax:role=AXButton");
}

TEST(ElementSnapshotTest, SelectorPartsInFixedOrder) {
    const ElementSnapshot snapshot{"com.example.app", "Example",    42,     "Main",
                                   "AXButton",        "AXToggle",   "Save", "save-id",
                                   "Saves",           std::nullopt, false};
    std::vector<std::string> keys;
    std::vector<bool> enabled;
    std::vector<std::string> labels;
    for (const JSONValue& p : snapshot.selectorParts()) {
        keys.push_back(*(*p["key"]).asString());
        enabled.push_back(*(*p["enabled"]).asBool());
        labels.push_back(*(*p["label"]).asString());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"bundle_id", "app_name", "window", "role", "subrole",
                                              "identifier", "title", "description"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, false, true, true, true}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Application", "Application name", "Window", "Role",
                                                "Subrole", "Identifier", "Title", "Description"}));
    EXPECT_EQ(snapshot.selectorString(),
              "ax:app=com.example.app;role=AXButton;id=save-id;title=Save;desc=Saves");
}

TEST(ElementSnapshotTest, SelectorStringOfButton) {
    EXPECT_EQ(button("Save").selectorString(), "ax:role=AXButton;title=Save");
    EXPECT_EQ(ElementSnapshot{}.selectorString(), "ax:");
}

TEST(ElementSnapshotTest, ApplyThenFromRoundTrips) {
    const ElementSnapshot original{"com.example.app",
                                   "Example",
                                   4242,
                                   "Main window",
                                   "AXButton",
                                   "AXToggle",
                                   "Save",
                                   "save-id",
                                   "Saves the file",
                                   Rect{10, 20, 30.5, 40},
                                   true};
    Activity step("click", "Save", {});
    original.apply(step, Point{12.5, -7.5});

    const JSONObject properties = step.properties();
    EXPECT_EQ(*properties.find("platform"), JSONValue("macos"));
    EXPECT_EQ(*properties.find("selectorEngine"), JSONValue("auto"));
    EXPECT_EQ(*properties.find("selector"), JSONValue(original.selectorString()));
    EXPECT_EQ(*properties.find("windowTitle"), JSONValue("Main window"));
    EXPECT_EQ(*properties.find("applicationName"), JSONValue("Example"));
    EXPECT_EQ(*properties.find("elementRect"),
              JSONValue(JSONObject{{"left", 10}, {"top", 20}, {"right", 40.5}, {"bottom", 60}}));
    EXPECT_EQ(*properties.find("x"), JSONValue(13));
    EXPECT_EQ(*properties.find("y"), JSONValue(-8));

    ElementSnapshot expected = original;
    expected.pid = 0;
    expected.isSecure = false;
    EXPECT_EQ(ElementSnapshot::from(step), expected);
}

TEST(ElementSnapshotTest, ApplyKeepsOtherKeysAndReplacesNonObject) {
    Activity step("click", "", {{"windowTitle", "Old"}, {"x", 5}, {"timeout", 300}});
    button("OK").apply(step);
    const JSONObject kept = step.properties();
    EXPECT_EQ(*kept.find("windowTitle"), JSONValue("Old"));
    EXPECT_EQ(*kept.find("x"), JSONValue(5));
    EXPECT_EQ(*kept.find("timeout"), JSONValue(300));

    JSONObject raw = step.raw();
    raw.set("properties", "not an object");
    step.setRaw(raw);
    button("OK").apply(step);
    JSONObject expected{{"platform", "macos"},
                        {"selectorEngine", "auto"},
                        {"selector", "ax:role=AXButton;title=OK"},
                        {"selectorParts", JSONValue(button("OK").selectorParts())}};
    EXPECT_EQ(*step.raw().find("properties"), JSONValue(expected));
}

struct FromCase {
    std::string name;
    Activity step;
    std::optional<ElementSnapshot> expected;
};

ElementSnapshot withRole(std::string role) {
    ElementSnapshot snapshot;
    snapshot.role = std::move(role);
    return snapshot;
}

std::vector<FromCase> fromCases() {
    ElementSnapshot contextOnly = withRole("AXButton");
    contextOnly.appName = "Example";
    contextOnly.windowTitle = "Main";
    contextOnly.subrole = "AXToggle";
    ElementSnapshot numbered = withRole("7");
    numbered.title = "true";
    ElementSnapshot framed = withRole("AXButton");
    framed.frame = Rect{1, 2, 3, 4};
    ElementSnapshot later = withRole("AXLink");
    return {
        {"NoParts", Activity("click", "", {}), std::nullopt},
        {"PartsNotArray", Activity("click", "", {{"selectorParts", "role=AXButton"}}), std::nullopt},
        {"EmptyParts", stepWithParts({}), std::nullopt},
        {"OnlyTitle", stepWithParts({part("title", "Save", true)}), std::nullopt},
        {"ContextPartsDoNotAnchor",
         stepWithParts({part("app_name", "Example", false), part("window", "Main", false),
                        part("subrole", "AXToggle", false), part("role", "AXButton", false)}),
         std::nullopt},
        {"ContextPartsUsedWhenOff",
         stepWithParts({part("app_name", "Example", false), part("window", "Main", "no"),
                        part("subrole", "AXToggle", 0), part("role", "AXButton")}),
         contextOnly},
        {"EnabledYesAndOne", stepWithParts({part("role", "AXButton", "yes"), part("title", "Go", 1)}),
         [] {
             ElementSnapshot s = withRole("AXButton");
             s.title = "Go";
             return s;
         }()},
        {"EnabledFalseZeroNoSkipped",
         stepWithParts({part("role", "AXButton"), part("title", "A", false), part("identifier", "B", 0),
                        part("description", "C", "no")}),
         withRole("AXButton")},
        {"EnabledNullCountsAsOn", stepWithParts({part("role", "AXButton", nullptr)}), withRole("AXButton")},
        {"NumbersAndBoolsAsText", stepWithParts({part("role", 7), part("title", true)}), numbered},
        {"BadPartsSkipped",
         stepWithParts({JSONValue(JSONObject{}), JSONValue("role"), part("role", nullptr),
                        part("role", JSONObject{}), JSONValue(JSONObject{{"value", "AXButton"}}),
                        part("unknown", "x")}),
         std::nullopt},
        {"LaterPartWins", stepWithParts({part("role", "AXButton"), part("role", "AXLink")}), later},
        {"BundleAnchors", stepWithParts({part("bundle_id", "com.example")}),
         [] {
             ElementSnapshot s;
             s.bundleId = "com.example";
             return s;
         }()},
        {"Frame",
         stepWithParts({part("role", "AXButton")},
                       JSONObject{{"left", 1}, {"top", 2}, {"right", 4}, {"bottom", 6}}),
         framed},
        {"EmptyFrameStillGivesSnapshot",
         stepWithParts({part("role", "AXButton")},
                       JSONObject{{"left", 1}, {"top", 2}, {"right", 1}, {"bottom", 6}}),
         withRole("AXButton")},
        {"PartsAtTopLevel",
         Activity(JSONObject{{"type", "click"},
                             {"selectorParts", JSONValue(JSONValue::Array{part("role", "AXButton")})}}),
         withRole("AXButton")},
    };
}

class ElementSnapshotFromTest : public testing::TestWithParam<FromCase> {};

TEST_P(ElementSnapshotFromTest, RebuildsOrGivesNothing) {
    EXPECT_EQ(ElementSnapshot::from(GetParam().step), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ElementSnapshot, ElementSnapshotFromTest, testing::ValuesIn(fromCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ElementSnapshotTest, EqualityCoversEveryField) {
    const ElementSnapshot base{"b", "a", 1, "w", "r", "s", "t", "i", "d", Rect{1, 2, 3, 4}, false};
    EXPECT_EQ(base, base);
    EXPECT_EQ(base.hash(), ElementSnapshot(base).hash());
    std::vector<ElementSnapshot> variants(11, base);
    variants[0].bundleId = std::nullopt;
    variants[1].appName = "x";
    variants[2].pid = 2;
    variants[3].windowTitle = "x";
    variants[4].role = "x";
    variants[5].subrole = "x";
    variants[6].title = "x";
    variants[7].identifier = "x";
    variants[8].descriptionText = "x";
    variants[9].frame = std::nullopt;
    variants[10].isSecure = true;
    for (const ElementSnapshot& variant : variants)
        EXPECT_NE(variant, base);
    EXPECT_EQ(std::optional<ElementSnapshot>(), std::optional<ElementSnapshot>());
    EXPECT_NE(std::optional<ElementSnapshot>(ElementSnapshot{}), std::optional<ElementSnapshot>());
}

TEST(ElementSnapshotTest, SameTargetComparesPidRoleIdentifierTitleFrame) {
    const ElementSnapshot base{"b", "a", 1, "w", "r", "s", "t", "i", "d", Rect{1, 2, 3, 4}, false};
    ElementSnapshot other = base;
    other.windowTitle = "elsewhere";
    other.isSecure = true;
    other.bundleId = std::nullopt;
    other.descriptionText = "changed";
    EXPECT_TRUE(base.sameTarget(other));
    ElementSnapshot moved = base;
    moved.frame = Rect{5, 2, 3, 4};
    EXPECT_FALSE(base.sameTarget(moved));
    ElementSnapshot noFrame = base;
    noFrame.frame = std::nullopt;
    EXPECT_FALSE(base.sameTarget(noFrame));
    ElementSnapshot untitled = base;
    untitled.title = std::nullopt;
    EXPECT_FALSE(base.sameTarget(untitled));
}

TEST(ElementSnapshotTest, DockApplication) {
    ElementSnapshot dock;
    dock.bundleId = "com.apple.dock";
    dock.role = "AXDockItem";
    dock.subrole = "AXApplicationDockItem";
    dock.title = "Mail";
    EXPECT_TRUE(dock.isDockApplication());
    dock.title = "";
    EXPECT_FALSE(dock.isDockApplication());
    dock.title = std::nullopt;
    EXPECT_FALSE(dock.isDockApplication());
    dock.title = "Mail";
    dock.subrole = "AXFolderDockItem";
    EXPECT_FALSE(dock.isDockApplication());
}

TEST(ElementSnapshotTest, CodedFormRoundTripsAndLeavesOutAbsentFields) {
    const ElementSnapshot full{"b", "a", -5, "w", "r", "s", "t", "i", "d", Rect{1, 2, 3, 4}, true};
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(full.codedJSON()), full);

    ElementSnapshot sparse;
    sparse.role = "AXButton";
    EXPECT_EQ(sparse.codedJSON(),
              JSONValue(JSONObject{{"pid", 0}, {"role", "AXButton"}, {"isSecure", false}}));
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(sparse.codedJSON()), sparse);
}

TEST(ElementSnapshotTest, CodedFormNeedsPidAndSecureFlag) {
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"isSecure", false}}), std::nullopt);
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"pid", 1}}), std::nullopt);
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"pid", 1.5}, {"isSecure", false}}), std::nullopt);
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"pid", 3e9}, {"isSecure", false}}), std::nullopt);
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"pid", 1}, {"isSecure", false}, {"title", 3}}),
              std::nullopt);
    EXPECT_EQ(ElementSnapshot::fromCodedJSON(JSONObject{{"pid", 1}, {"isSecure", false}, {"frame", "x"}}),
              std::nullopt);
}

} // namespace
} // namespace vantrel
