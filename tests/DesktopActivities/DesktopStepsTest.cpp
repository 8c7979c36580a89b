// tests/DesktopActivities/DesktopStepsTest.cpp: the desktop dispatcher, its delays and the simple step
// types, each as the ordered log of driver calls and waits it makes.
#include "DesktopActivities/DesktopStepCase.h"
#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

using testsupport::kStopped;
using testsupport::RunHarness;
using testsupport::StepCase;
using testsupport::stopAt;

const std::vector<StepCase>& dispatcherCases() {
    static const std::vector<StepCase> cases = {
        {.name = "UnknownTypeWaitsItsDelayFirst",
         .type = "Click",
         .properties = R"({"delayBefore": 120000, "delayAfter": 50})",
         .calls = {"sleep(60000)"},
         .failure = "Activity type 'Click' is not available on Linux."},
        {.name = "DelaysAroundTheStepAndPlaceholdersWaitNothing",
         .type = "clipboard",
         .properties = R"({"action": "clear", "delayBefore": "250.9", "delayAfter": "{{wait}}"})",
         .calls = {"sleep(250)", "setClipboardText()"}},
        {.name = "NoDelayAfterAFailure",
         .type = "clipboard",
         .properties = R"({"action": "paste", "delayAfter": 50})",
         .failure = "Unknown clipboard action."},
        {.name = "StopDuringDelayBefore",
         .type = "click",
         .properties = R"({"x": 1, "y": 2, "delayBefore": 10})",
         .script = [](RunHarness& h) { h.runner.requestStop(); },
         .failure = kStopped},
        {.name = "StopDuringDelayAfter",
         .type = "click",
         .properties = R"({"x": 1, "y": 2, "delayAfter": 10})",
         .script = stopAt("click"),
         .calls = {"click(1 2, left, false)"},
         .failure = kStopped},

        // click
        {.name = "ClickAtTheRecordedPointPlusOffset",
         .type = "click",
         .properties = R"({"x": 100, "y": 200, "offsetX": 5})",
         .calls = {"click(105 200, left, false)"}},
        {.name = "ClickWithoutTarget",
         .type = "click",
         .properties = R"({"x": 0, "y": 0})",
         .failure = "This step has no target."},
        {.name = "ButtonOverridesClickType",
         .type = "click",
         .properties = R"({"x": 1, "y": 1, "button": "left", "clickType": "double"})",
         .calls = {"click(1 1, left, false)"}},
        {.name = "ClickTypeDouble",
         .type = "click",
         .properties = R"({"x": 1, "y": 1, "clickType": "double"})",
         .calls = {"click(1 1, left, true)"}},
        {.name = "ClickTypeRight",
         .type = "click",
         .properties = R"({"x": 1, "y": 1, "clickType": "right"})",
         .calls = {"click(1 1, right, false)"}},
        {.name = "MiddleButton",
         .type = "click",
         .properties = R"({"x": 1, "y": 1, "button": "middle"})",
         .calls = {"click(1 1, middle, false)"}},
        {.name = "DockClickOpensTheApplication",
         .type = "click",
         .properties = R"({"selectorParts": [{"key": "bundle_id", "value": "com.apple.dock"},
                                              {"key": "role", "value": "AXDockItem"},
                                              {"key": "subrole", "value": "AXApplicationDockItem"},
                                              {"key": "title", "value": "Calculator"}]})",
         .calls = {"openApplication(Calculator)"},
         .events = {"log info: Opening Calculator (recorded as a Dock click)."}},

        // hover
        {.name = "HoverWithoutTargetMovesToOriginWithoutOffset",
         .type = "hover",
         .properties = R"({"x": 0, "y": 0, "offsetX": 10})",
         .calls = {"move(0 0)", "sleep(500)"}},
        {.name = "HoverDurationZeroDoesNotWait",
         .type = "hover",
         .properties = R"({"x": 3, "y": 4, "duration": 0})",
         .calls = {"move(3 4)"}},
        {.name = "HoverDwellCapped",
         .type = "hover",
         .properties = R"({"x": 3, "y": 4, "duration": 99999999})",
         .calls = {"move(3 4)", "sleep(3600000)"}},
        {.name = "StopDuringHoverDwell",
         .type = "hover",
         .properties = R"({"x": 3, "y": 4})",
         .script = stopAt("move"),
         .calls = {"move(3 4)"},
         .failure = kStopped},

        // scroll
        {.name = "ScrollDefault120Down", .type = "scroll", .calls = {"scroll(0 0, down, 120)"}},
        {.name = "ScrollAmountZero",
         .type = "scroll",
         .properties = R"({"amount": 0, "direction": "UP"})",
         .calls = {"scroll(0 0, up, 40)"}},
        {.name = "ScrollAmountNegative",
         .type = "scroll",
         .properties = R"({"amount": -5})",
         .calls = {"scroll(0 0, down, 200)"}},
        {.name = "ScrollHugeAmountDoesNotOverflow",
         .type = "scroll",
         .properties = R"({"amount": -9223372036854775808})",
         .calls = {"scroll(0 0, down, 3.68934881474191e+20)"}},
        {.name = "ScrollPixelDelta",
         .type = "scroll",
         .properties = R"({"macPixelDelta": 7.5, "amount": 3, "x": 10, "y": 20})",
         .calls = {"scroll(10 20, down, 7.5)"}},
        {.name = "NonFinitePixelDeltaIsNotANumber",
         .type = "scroll",
         .properties = R"({"macPixelDelta": "inf", "amount": 2})",
         .calls = {"scroll(0 0, down, 80)"}},
        {.name = "NonFiniteCoordinatesAreNoPoint",
         .type = "click",
         .properties = R"({"x": "nan", "y": 5})",
         .failure = "This step has no target."},
        {.name = "NonFiniteOffsetIsNoOffset",
         .type = "click",
         .properties = R"({"x": 4, "y": 5, "offsetX": "-inf", "offsetY": "nan"})",
         .calls = {"click(4 5, left, false)"}},

        // hotkey
        {.name = "HotkeyActivatesThenPressesEachChordAsRecorded",
         .type = "hotkey",
         .properties = R"({"keys": "ctrl+c, tab"})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "press(ctrl+c)", "press(tab)"}},
        {.name = "HotkeyStopsAtTheFirstFailure",
         .type = "hotkey",
         .properties = R"({"keys": "a, b"})",
         .script = [](RunHarness& h) { h.driver.failures["press"] = "Key press failed."; },
         .calls = {"press(a)"},
         .failure = "Key press failed."},

        // open_application, app, app_scope
        {.name = "OpenWithArgumentsNoChildren",
         .type = "open_application",
         .properties = R"({"path": "/usr/share/Calculator.app", "arguments": " -a  b "})",
         .calls = {"openApplication(/usr/share/Calculator.app, -a, b)"}},
        {.name = "OpenRequiresPath",
         .type = "open_application",
         .properties = R"({"path": " "})",
         .failure = "open_application: path is required."},
        {.name = "AppScopeUsesFirstNonEmptyTitle",
         .type = "app_scope",
         .properties = R"({"windowTitle": "", "title": "Notes"})",
         .calls = {"activateWindow(Notes, contains)"}},
        {.name = "AppScopeSpacesAreATitle",
         .type = "app",
         .properties = R"({"windowTitle": "  ", "title": "Notes"})",
         .calls = {"activateWindow(  , contains)"}},
        {.name = "AppScopeFallsBackToApplication",
         .type = "app",
         .properties = R"({"processName": "Notes"})",
         .script = [](RunHarness& h) { h.driver.activateWindowAnswer = false; },
         .calls = {"activateWindow(Notes, contains)", "activate(-, Notes)"}},
        {.name = "AppScopeCannotActivate",
         .type = "app",
         .properties = R"({"appTitle": "Notes"})",
         .script =
             [](RunHarness& h) {
                 h.driver.activateWindowAnswer = false;
                 h.driver.activateAnswer = false;
             },
         .calls = {"activateWindow(Notes, contains)", "activate(-, Notes)"},
         .failure = "Unable to activate app scope 'Notes'."},
        {.name = "AppScopeWithoutTitle",
         .type = "app",
         .failure = "App scope activity is missing a window title."},

        // close_application, focus_window, wait_window
        {.name = "CloseGraceful",
         .type = "close_application",
         .properties = R"({"processName": "editor"})",
         .calls = {"closeApplication(editor, -, false)"}},
        {.name = "CloseForce",
         .type = "close_application",
         .properties = R"({"windowTitle": "Doc", "closeMethod": "force"})",
         .calls = {"closeApplication(-, Doc, true)"}},
        {.name = "CloseMethodIsCaseSensitive",
         .type = "close_application",
         .properties = R"({"closeMethod": "Force"})",
         .failure = "Unknown close method."},
        {.name = "FocusWindow",
         .type = "focus_window",
         .properties = R"({"windowTitle": "Report", "matchType": "exact"})",
         .calls = {"activateWindow(Report, exact)"}},
        {.name = "FocusWindowNotFound",
         .type = "focus_window",
         .properties = R"({"windowTitle": "Report"})",
         .script = [](RunHarness& h) { h.driver.activateWindowAnswer = false; },
         .calls = {"activateWindow(Report, contains)"},
         .failure = "No window matching \u201cReport\u201d."},
        {.name = "WaitWindowPollsEvery100ms",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report"})",
         .script =
             [](RunHarness& h) {
                 h.driver.windowExistsAnswers = {false, false};
             },
         .calls = {"windowExists(Report, contains)", "sleep(100)", "windowExists(Report, contains)",
                   "sleep(100)", "windowExists(Report, contains)"}},
        {.name = "WaitWindowZeroChecksOnce",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report", "timeout": 0, "matchType": "startsWith"})",
         .script =
             [](RunHarness& h) {
                 h.driver.windowExistsAnswer = false;
                 // A real look-up takes time, so the first answer comes after a deadline of now.
                 h.driver.onCall = [&h](std::string_view) { h.clock.advance(std::chrono::milliseconds(1)); };
             },
         .calls = {"windowExists(Report, startsWith)"},
         .failure = "Window \u201cReport\u201d did not appear within the timeout."},
        {.name = "WaitWindowTimesOutAfterTheDeadline",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report", "timeout": 150})",
         .script = [](RunHarness& h) { h.driver.windowExistsAnswer = false; },
         .calls = {"windowExists(Report, contains)", "sleep(100)", "windowExists(Report, contains)",
                   "sleep(100)", "windowExists(Report, contains)"},
         .failure = "Window \u201cReport\u201d did not appear within the timeout."},
        {.name = "WaitWindowTimeoutRangeLow",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report", "timeout": -1})",
         .failure = "Window timeout must be between 0 and 300,000 ms."},
        {.name = "WaitWindowTimeoutRangeHigh",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report", "timeout": 300001})",
         .failure = "Window timeout must be between 0 and 300,000 ms."},
        {.name = "StopDuringWaitWindowPoll",
         .type = "wait_window",
         .properties = R"({"windowTitle": "Report"})",
         .script =
             [](RunHarness& h) {
                 h.driver.windowExistsAnswer = false;
                 stopAt("windowExists")(h);
             },
         .calls = {"windowExists(Report, contains)"},
         .failure = kStopped},

        // window_action, drag_drop
        {.name = "WindowActionDefaults",
         .type = "window_action",
         .properties = R"({"windowTitle": "Doc"})",
         .calls = {"windowAction(Doc, maximize, 0 0 800 600)"}},
        {.name = "WindowActionMove",
         .type = "window_action",
         .properties = R"({"windowTitle": "Doc", "action": "move", "x": 10, "y": "20"})",
         .calls = {"windowAction(Doc, move, 10 20 800 600)"}},
        {.name = "WindowActionCheckedBeforeTitle",
         .type = "window_action",
         .properties = R"({"action": "Maximize"})",
         .failure = "Unknown window action."},
        {.name = "WindowActionIntegers",
         .type = "window_action",
         .properties = R"({"windowTitle": "Doc", "width": "wide"})",
         .failure = "width must be an integer."},
        {.name = "DragSecondsByDivision",
         .type = "drag_drop",
         .properties = R"({"startX": 1, "startY": 2, "endX": 3, "endY": 4, "duration": 1500})",
         .calls = {"drag(1 2, 3 4, 1.5)"}},
        {.name = "DragDurationLimit",
         .type = "drag_drop",
         .properties = R"({"duration": 60001})",
         .failure = "Drag duration must be between 0 and 60,000 ms."},
        {.name = "DragLongestAccepted",
         .type = "drag_drop",
         .properties = R"({"duration": 60000})",
         .calls = {"drag(0 0, 0 0, 60)"}},

        // clipboard
        {.name = "ClipboardGetStores",
         .type = "clipboard",
         .properties = R"({"saveToVariable": "clip"})",
         .script = [](RunHarness& h) { h.driver.clipboard = "held"; },
         .calls = {"clipboardText()"},
         .events = {"var clip=held"},
         .variables = {{"clip", "held"}}},
        {.name = "ClipboardGetWithoutVariable", .type = "clipboard", .calls = {"clipboardText()"}},
        {.name = "ClipboardSet",
         .type = "clipboard",
         .properties = R"({"action": "set", "text": "a {{x}}"})",
         .calls = {"setClipboardText(a {{x}})"}},
        {.name = "ClipboardEmptyAction",
         .type = "clipboard",
         .properties = R"({"action": ""})",
         .failure = "Unknown clipboard action."},

        // get_element and the semantic actions
        {.name = "GetElementAttribute",
         .type = "get_element",
         .properties = R"({"attribute": "Role", "saveToVariable": "r"})",
         .recorded = true,
         .script =
             [](RunHarness& h) {
                 ElementInfo info;
                 info.role = "AXButton";
                 h.driver.elementInfoAnswers = {info};
             },
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)"},
         .events = {"var r=AXButton"}},
        {.name = "SetValueWithTimeoutInSeconds",
         .type = "set_value",
         .properties = R"({"value": "v", "timeout": 1500, "focusWindow": false})",
         .recorded = true,
         .calls = {"setValue(Save, v, 1.5)"}},
        {.name = "SemanticNeedsElement",
         .type = "select_item",
         .properties = R"({"x": 5, "y": 5})",
         .failure =
             "Semantic actions require a recorded element, not screen coordinates. Pick the target first."},
        {.name = "SetCheckedNoUnchecks",
         .type = "set_checked",
         .properties = R"({"checked": "no"})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "setChecked(Save, false, 5)"}},
        {.name = "SetCheckedAbsentChecks",
         .type = "set_checked",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "setChecked(Save, true, 5)"}},
        {.name = "SelectItem",
         .type = "select_item",
         .properties = R"({"value": "Blue", "timeout": "x"})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "selectItem(Save, Blue, 5)"}},

        // get_credential
        {.name = "CredentialMasksPasswordFirst",
         .type = "get_credential",
         .properties = R"({"credentialName": "mail", "passwordVariable": "Pw", "usernameVariable": "user"})",
         .script =
             [](RunHarness& h) {
                 h.driver.credentials["mail"] = Credential{"ann", "s3cret"};
             },
         .calls = {"credential(mail)"},
         .events = {"var Pw=\u2022\u2022\u2022\u2022\u2022\u2022", "var user=ann"},
         .variables = {{"pw", "s3cret"}, {"user", "ann"}}},
        {.name = "CredentialVariablesMustDiffer",
         .type = "get_credential",
         .properties =
             R"({"credentialName": "mail", "passwordVariable": "Token", "usernameVariable": "token"})",
         .failure = "Credential output variables must differ."},
    };
    return cases;
}

TEST(DesktopStepsTest, DispatcherAndSimpleSteps) {
    for (const StepCase& c : dispatcherCases())
        testsupport::runStepCase(c);
}

// Children of an application scope run in a scope titled after the application, sharing the variables.
TEST(DesktopStepsTest, ScopeChildrenRunWithTheWindowTitle) {
    struct Case {
        std::string name;
        std::string step;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"OpenApplicationTitleFromPath",
         R"({"type": "open_application", "properties": {"path": "/Apps/Calculator.app"}, "activities": [)"
         R"({"id": "c1", "type": "read_text", "properties": {"source": "ocr", "saveToVariable": "seen"}}]})",
         {"openApplication(/Apps/Calculator.app)", "activateWindow(Calculator, contains)",
          "screenshot(fullscreen, <capture>)", "recognizeText(<capture>, eng)"}},
        {"AppScopeTitle",
         R"({"type": "app_scope", "properties": {"title": "Notes"}, "children": [)"
         R"({"id": "c1", "type": "read_text", "properties": {"source": "ocr", "saveToVariable": "seen"}}]})",
         {"activateWindow(Notes, contains)", "activateWindow(Notes, contains)",
          "screenshot(fullscreen, <capture>)", "recognizeText(<capture>, eng)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
        harness.runner.execute(Activity(JSONValue::parseObject(c.step, "step")), harness.scope());
        EXPECT_EQ(testsupport::withCaptureNamed(harness.driver.calls()), c.calls);
        EXPECT_EQ(harness.eventLines(),
                  (std::vector<std::string>{"started c1 read_text", "var seen=", "finished c1 done"}));
        EXPECT_EQ(harness.value("seen"), "");
    }
}

// A failing child fails the scope step; what the children did before stays.
TEST(DesktopStepsTest, FailingChildFailsTheScope) {
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    const Activity scopeStep(JSONValue::parseObject(
        R"({"type": "app", "properties": {"windowTitle": "Notes"}, "activities": [)"
        R"({"id": "c1", "type": "clipboard", "properties": {"action": "set", "text": "kept"}},)"
        R"({"id": "c2", "type": "clipboard", "properties": {"action": "swap"}}]})",
        "step"));
    EXPECT_THROW(harness.runner.execute(scopeStep, harness.scope()), WorkflowRunner::StepRunFailure);
    EXPECT_EQ(harness.driver.calls(),
              (std::vector<std::string>{"activateWindow(Notes, contains)", "setClipboardText(kept)"}));
    EXPECT_EQ(harness.driver.clipboard, "kept");
}

} // namespace
} // namespace vantrel
