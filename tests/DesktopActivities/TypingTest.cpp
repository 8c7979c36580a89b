// tests/DesktopActivities/TypingTest.cpp: type steps: focus, clearing, the four typing modes, the keys
// after typing, and the user's clipboard kept through a paste.
#include "DesktopActivities/DesktopStepCase.h"
#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

using testsupport::kStopped;
using testsupport::RunHarness;
using testsupport::StepCase;
using testsupport::stopAt;

std::function<void(RunHarness&)> resolvesTakingFocus(bool takesFocus) {
    return [takesFocus](RunHarness& h) {
        h.driver.resolveAnswers = {
            ResolvedTarget{Rect{10, 20, 100, 40}, [takesFocus] { return takesFocus; }}};
    };
}

std::function<void(RunHarness&)> clipboardHolds(std::string text) {
    return [text](RunHarness& h) { h.driver.clipboard = text; };
}

const std::vector<StepCase>& typingCases() {
    static const std::vector<StepCase> cases = {
        {.name = "TextWinsOverValue",
         .type = "type",
         .properties = R"({"text": "a", "value": "b"})",
         .calls = {"type(a, 0)"}},
        {.name = "KeysAreTypedAsCharacters",
         .type = "type",
         .properties = R"({"keys": "ctrl+c"})",
         .calls = {"type(ctrl+c, 0)"}},
        {.name = "NumberTypedAsText",
         .type = "type",
         .properties = R"({"text": 42})",
         .calls = {"type(42, 0)"}},
        {.name = "SensitivePlaceholderTypesTheValue",
         .type = "type",
         .properties = R"({"text": "{{pin}}", "sensitive": true})",
         .script = [](RunHarness& h) { h.set("pin", "1234"); },
         .calls = {"type(1234, 0)"}},
        {.name = "SensitiveEmptyFailsBeforeAnything",
         .type = "type",
         .properties = R"({"text": "", "sensitive": "yes"})",
         .recorded = true,
         .failure = "Secure text was not recorded."},
        {.name = "FocusedByTheElement",
         .type = "type",
         .properties = R"({"text": "hi"})",
         .recorded = true,
         .script = resolvesTakingFocus(true),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "type(hi, 0)"}},
        {.name = "ClickedAtTheCentreWhenFocusIsRefused",
         .type = "type",
         .properties = R"({"text": "hi"})",
         .recorded = true,
         .script = resolvesTakingFocus(false),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "click(60 40, left, false)",
                   "type(hi, 0)"}},
        {.name = "NotFoundTypesIntoTheFocusWithAWarning",
         .type = "type",
         .properties = R"({"text": "hi"})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "type(hi, 0)"},
         .events = {"log warning: Typing into the focused field; \u201cSave\u201d button was not found."}},
        {.name = "SensitiveNotFoundTypesNothing",
         .type = "type",
         .properties = R"({"text": "{{pin}}", "sensitive": true})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "RecordedPointClickedForThisDesktop",
         .type = "type",
         .properties = R"({"text": "hi", "x": 100, "y": 50, "platform": "macos"})",
         .calls = {"click(100 50, left, false)", "type(hi, 0)"}},
        {.name = "RecordedPointElsewhereNotClicked",
         .type = "type",
         .properties = R"({"text": "hi", "x": 100, "y": 50, "platform": "windows"})",
         .calls = {"type(hi, 0)"}},
        {.name = "FocusDelayThenClear",
         .type = "type",
         .properties = R"({"text": "hi", "focusDelayMs": 250, "clearBefore": false, "emptyField": true})",
         .calls = {"sleep(250)", "press(cmd+a)", "press(backspace)", "type(hi, 0)"}},
        {.name = "StopDuringFocusDelay",
         .type = "type",
         .properties = R"({"text": "hi", "focusDelayMs": 250, "x": 1, "y": 1, "platform": "macos"})",
         .script = stopAt("click"),
         .calls = {"click(1 1, left, false)"},
         .failure = kStopped},
        {.name = "ModeIsCaseSensitive",
         .type = "type",
         .properties = R"({"text": "hi", "typingMode": "Type"})",
         .calls = {"type(hi, 0)"}},
        {.name = "TypeModeDefaultDelay",
         .type = "type",
         .properties = R"({"text": "hi", "typingMode": "type"})",
         .calls = {"type(hi, 0.02)"}},
        {.name = "SlowModeDefaultDelay",
         .type = "type",
         .properties = R"({"text": "hi", "typingMode": "slow"})",
         .calls = {"type(hi, 0.2)"}},
        {.name = "SlowDelayCapped",
         .type = "type",
         .properties = R"({"text": "hi", "typingMode": "slow", "keyDelay": 5000})",
         .calls = {"type(hi, 2)"}},
        {.name = "NegativeDelayIsNone",
         .type = "type",
         .properties = R"({"text": "hi", "typingMode": "type", "keyDelay": -3})",
         .calls = {"type(hi, 0)"}},
        {.name = "PasteKeepsTheClipboard",
         .type = "type",
         .properties = R"({"text": "{{name}}", "typingMode": "clipboard"})",
         .script =
             [](RunHarness& h) {
                 h.set("name", "Ann");
                 h.driver.clipboard = "mine";
             },
         .calls = {"clipboardText()", "setClipboardText(Ann)", "press(cmd+v)", "sleep(150)",
                   "setClipboardText(mine)"}},
        {.name = "PasteOfAnEmptyClipboardLeavesItEmpty",
         .type = "type",
         .properties = R"({"text": "x", "typingMode": "clipboard"})",
         .calls = {"clipboardText()", "setClipboardText(x)", "press(cmd+v)", "sleep(150)",
                   "setClipboardText()"}},
        {.name = "FailedPasteStillRestoresTheClipboard",
         .type = "type",
         .properties = R"({"text": "x", "typingMode": "clipboard"})",
         .script =
             [](RunHarness& h) {
                 clipboardHolds("mine")(h);
                 h.driver.failures["press"] = "Key press failed.";
             },
         .calls = {"clipboardText()", "setClipboardText(x)", "press(cmd+v)", "setClipboardText(mine)"},
         .failure = "Key press failed."},
        {.name = "StopDuringPasteSettleRestoresTheClipboard",
         .type = "type",
         .properties = R"({"text": "x", "typingMode": "clipboard"})",
         .script =
             [](RunHarness& h) {
                 clipboardHolds("mine")(h);
                 stopAt("press")(h);
             },
         .calls = {"clipboardText()", "setClipboardText(x)", "press(cmd+v)", "setClipboardText(mine)"},
         .failure = kStopped},
        {.name = "NoPasteOfSecureText",
         .type = "type",
         .properties = R"({"text": "s", "sensitive": true, "typingMode": "clipboard"})",
         .failure = "Paste is disabled for secure text."},
        {.name = "HotkeyAfterThenDeselect",
         .type = "type",
         .properties = R"({"text": "hi", "hotkeyAfter": "tab", "deselectAfter": true})",
         .calls = {"type(hi, 0)", "press(tab)", "press(escape)"}},
        {.name = "HotkeyAfterKeepsControl",
         .type = "type",
         .properties = R"({"text": "hi", "hotkeyAfter": "{{keys}}"})",
         .script = [](RunHarness& h) { h.set("keys", "ctrl+s"); },
         .calls = {"type(hi, 0)", "press(ctrl+s)"}},
        {.name = "HotkeyAfterThatDoesNotParseIsIgnored",
         .type = "type",
         .properties = R"({"text": "hi", "hotkeyAfter": "ctrl+"})",
         .calls = {"type(hi, 0)"}},
        {.name = "FailingTypeSkipsTheRest",
         .type = "type",
         .properties = R"({"text": "hi", "hotkeyAfter": "tab", "deselectAfter": 1})",
         .script = [](RunHarness& h) { h.driver.failures["type"] = "Typing failed."; },
         .calls = {"type(hi, 0)"},
         .failure = "Typing failed."},
    };
    return cases;
}

TEST(TypingTest, FocusClearTypeAndAfter) {
    for (const StepCase& c : typingCases())
        testsupport::runStepCase(c);
}

} // namespace
} // namespace vantrel
