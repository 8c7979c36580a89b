// Tests of the step summary: every row of the type table and the edges of each.
#include "Views/Editor/StepSummary.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// A step from its JSON text, optionally with a recorded element written into its properties the way
// the recorder writes it.
Activity step(std::string_view json, const std::optional<ElementSnapshot>& element = std::nullopt) {
    const JSONValue value = JSONValue::parse(json);
    Activity activity(*value.asObject());
    if (element) element->apply(activity);
    return activity;
}

ElementSnapshot summarisedButton(std::optional<std::string> appName = "Text Editor") {
    ElementSnapshot element;
    element.bundleId = "org.example.editor";
    element.appName = std::move(appName);
    element.role = "AXButton";
    element.title = "Save";
    return element;
}

struct SummaryCase {
    std::string name;
    std::string json;
    std::optional<ElementSnapshot> element;
    std::optional<std::string> expected;
};

const std::string kDot = " \u00B7 ";
const std::string kSaveLabel = "\u201CSave\u201D button";

std::vector<SummaryCase> summaryCases() {
    return {
        // click
        {"RightClickOnRecordedButton", R"({"type":"click","properties":{"clickType":"right"}})",
         summarisedButton(), "Right click" + kDot + kSaveLabel + kDot + "Text Editor"},
        {"LeftClickByDefault", R"({"type":"click"})", summarisedButton(), kSaveLabel + kDot + "Text Editor"},
        {"ExplicitLeftClick", R"({"type":"click","properties":{"clickType":"left"}})", summarisedButton(),
         kSaveLabel + kDot + "Text Editor"},
        {"LeftClickWithoutElement", R"({"type":"click"})", std::nullopt, ""},
        {"DoubleClickWithoutElement", R"({"type":"click","properties":{"clickType":"double"}})", std::nullopt,
         "Double click"},
        {"ClickTypeCapitalisedPerWord", R"({"type":"click","properties":{"clickType":"mIDDLE button"}})",
         std::nullopt, "Middle Button click"},
        {"ElementWithoutAppName", R"({"type":"click"})", summarisedButton(std::nullopt), kSaveLabel},
        {"ClickTypeAtTopLevel", R"({"type":"click","clickType":"right"})", std::nullopt, "Right click"},
        {"NumericClickTypeReadAsText", R"({"type":"click","properties":{"clickType":2}})", std::nullopt,
         "2 click"},
        // type
        {"TypeSecurely", R"({"type":"type","properties":{"sensitive":true,"text":"hunter2"}})", std::nullopt,
         "Type securely"},
        {"TypeSensitiveAsText", R"({"type":"type","properties":{"sensitive":"yes","text":"x"}})",
         std::nullopt, "Type securely"},
        {"TypeNotSensitive", R"({"type":"type","properties":{"sensitive":false,"text":"hello"}})",
         std::nullopt, "hello"},
        {"TypeEmptyTextWinsOverValue", R"({"type":"type","properties":{"text":"","value":"v"}})",
         std::nullopt, ""},
        {"TypeValue", R"({"type":"type","properties":{"value":"v"}})", std::nullopt, "v"},
        {"TypeNumberText", R"({"type":"type","properties":{"text":42}})", std::nullopt, "42"},
        {"TypeNothing", R"({"type":"type","properties":{"text":null}})", std::nullopt, std::nullopt},
        // hotkey
        {"HotkeyParsed", R"({"type":"hotkey","properties":{"keys":"cmd+shift+s"}})", std::nullopt,
         "Ctrl+Shift+S"},
        {"HotkeyUnparsed", R"({"type":"hotkey","properties":{"keys":"cmd+"}})", std::nullopt, "cmd+"},
        {"HotkeyWithoutKeys", R"({"type":"hotkey"})", std::nullopt, std::nullopt},
        // scroll
        {"ScrollDefaultAmount", R"({"type":"scroll","properties":{"direction":"up"}})", std::nullopt,
         "up, 3 lines"},
        {"ScrollAmount", R"({"type":"scroll","properties":{"direction":"down","amount":7.9}})", std::nullopt,
         "down, 7 lines"},
        {"ScrollUnreadableAmount", R"({"type":"scroll","properties":{"direction":"down","amount":"many"}})",
         std::nullopt, "down, 3 lines"},
        {"ScrollWithoutDirection", R"({"type":"scroll","properties":{"amount":2}})", std::nullopt,
         std::nullopt},
        // hover
        {"HoverElement", R"({"type":"hover"})", summarisedButton(), kSaveLabel},
        {"HoverWithoutElement", R"({"type":"hover"})", std::nullopt, std::nullopt},
        // delay
        {"DelayDefault", R"({"type":"delay"})", std::nullopt, "1000ms"},
        {"DelayTruncated", R"({"type":"delay","properties":{"duration":250.7}})", std::nullopt, "250ms"},
        {"DelayText", R"({"type":"delay","properties":{"duration":" 40 "}})", std::nullopt, "40ms"},
        {"DelayHuge", R"({"type":"delay","properties":{"duration":1e300}})", std::nullopt, "1000ms"},
        // applications, browsers, windows
        {"OpenApplication", R"({"type":"open_application","properties":{"path":"/usr/bin/gedit"}})",
         std::nullopt, "/usr/bin/gedit"},
        {"OpenApplicationNothing", R"({"type":"open_application"})", std::nullopt, std::nullopt},
        {"CloseByProcess",
         R"({"type":"close_application","properties":{"processName":"gedit","windowTitle":"W"}})",
         std::nullopt, "gedit"},
        {"CloseByWindow", R"({"type":"close_application","properties":{"windowTitle":"W"}})", std::nullopt,
         "W"},
        {"CloseNothing", R"({"type":"close_application"})", std::nullopt, std::nullopt},
        {"NavigateURL", R"({"type":"navigate_url","properties":{"url":"https://example.org"}})", std::nullopt,
         "https://example.org"},
        {"OpenBrowser", R"({"type":"open_browser","properties":{"url":"about:blank"}})", std::nullopt,
         "about:blank"},
        {"OpenBrowserNothing", R"({"type":"open_browser"})", std::nullopt, std::nullopt},
        {"FocusWindow", R"({"type":"focus_window","properties":{"windowTitle":"Notes"}})", std::nullopt,
         "Notes"},
        {"WaitWindow", R"({"type":"wait_window","properties":{"windowTitle":"Done"}})", std::nullopt, "Done"},
        {"WaitWindowNothing", R"({"type":"wait_window"})", std::nullopt, std::nullopt},
        // variables, messages, comments
        {"SetVariable", R"({"type":"set_variable","properties":{"variableName":"n","value":3}})",
         std::nullopt, "n = 3"},
        {"SetVariableEmpty", R"({"type":"set_variable"})", std::nullopt, " = "},
        {"Log", R"({"type":"log","properties":{"message":"hi"}})", std::nullopt, "hi"},
        {"MessageBox", R"({"type":"message_box","properties":{"message":"Done?"}})", std::nullopt, "Done?"},
        {"MessageBoxNothing", R"({"type":"message_box"})", std::nullopt, std::nullopt},
        {"Comment", R"({"type":"comment","properties":{"text":"note"}})", std::nullopt, "note"},
        {"CommentNothing", R"({"type":"comment"})", std::nullopt, std::nullopt},
        // clipboard
        {"ClipboardSet", R"({"type":"clipboard","properties":{"action":"set","text":"abc"}})", std::nullopt,
         "Copy: abc"},
        {"ClipboardSetWithoutText", R"({"type":"clipboard","properties":{"action":"set"}})", std::nullopt,
         "Copy: "},
        {"ClipboardReadDefault", R"({"type":"clipboard"})", std::nullopt, "Read into variable"},
        {"ClipboardReadInto", R"({"type":"clipboard","properties":{"action":"get","saveToVariable":"clip"}})",
         std::nullopt, "Read into clip"},
        {"ClipboardSetIsCaseSensitive", R"({"type":"clipboard","properties":{"action":"Set","text":"abc"}})",
         std::nullopt, "Read into variable"},
        // any other type
        {"OtherOperationFirst", R"({"type":"http_request","properties":{"operation":"GET","url":"u"}})",
         std::nullopt, "GET"},
        {"OtherURL", R"({"type":"http_request","properties":{"url":"u","windowTitle":"w"}})", std::nullopt,
         "u"},
        {"OtherWindowTitle", R"({"type":"read_text","properties":{"windowTitle":"w"}})", std::nullopt, "w"},
        {"OtherNothing", R"({"type":"read_text"})", std::nullopt, std::nullopt},
        {"TypeComparedCaseSensitively", R"({"type":"Delay","properties":{"duration":5}})", std::nullopt,
         std::nullopt},
    };
}

TEST(StepSummaryTest, EveryTypeRow) {
    for (const SummaryCase& c : summaryCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepSummary::text(step(c.json, c.element)), c.expected);
    }
}

} // namespace
} // namespace vantrel
