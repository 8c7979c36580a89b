// tests/DesktopActivities/DialogStepsTest.cpp: message boxes and input dialogs: the request built from
// the step, the checks of the answer, what is stored, the time limit and stops.
#include "DesktopActivities/DesktopStepCase.h"
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::kStopped;
using testsupport::RunHarness;
using testsupport::StepCase;
using testsupport::stopAt;

std::function<void(RunHarness&)> answer(std::optional<std::string> text) {
    return [text](RunHarness& h) { h.driver.promptAnswers = {text}; };
}

struct DialogCase {
    StepCase step;
    std::optional<DialogRequest> request = std::nullopt; // the one prompt's request, when checked
};

const std::vector<DialogCase>& dialogCases() {
    static const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022";
    static const std::vector<DialogCase> cases = {
        {{.name = "MessageBoxDefaults",
          .type = "message_box",
          .script = answer("ok"),
          .calls = {"prompt(Message, message)"}},
         DialogRequest{"Message", "", "message", {}, {"ok"}, "", "info"}},
        {{.name = "MessageBoxSecondButtonStored",
          .type = "message_box",
          .properties = R"({"buttons": "yes_no_cancel", "saveToVariable": "answer", "message": "Go {{who}}?",
                            "icon": "warning", "title": "Ask"})",
          .script =
              [](RunHarness& h) {
                  h.set("who", "on");
                  answer("no")(h);
              },
          .calls = {"prompt(Ask, message)"},
          .events = {"var answer=no"}},
         DialogRequest{"Ask", "Go on?", "message", {}, {"yes", "no", "cancel"}, "", "warning"}},
        {{.name = "MessageButtonsAreCaseSensitive",
          .type = "message_box",
          .properties = R"({"buttons": "OK"})",
          .failure = "Unknown message buttons."}},
        {{.name = "MessageAnswerMustBeAButton",
          .type = "message_box",
          .properties = R"({"buttons": "ok_cancel", "saveToVariable": "a"})",
          .script = answer("yes"),
          .calls = {"prompt(Message, message)"},
          .failure = "Invalid dialog choice."}},
        {{.name = "WaitForInputDefaults",
          .type = "wait_for_input",
          .script = answer("typed"),
          .calls = {"prompt(Input, text)"},
          .events = {"var wait_result=typed"}},
         DialogRequest{"Input", "Waiting for input...", "text", {}, {"submit"}, "", "info"}},
        {{.name = "WaitForInputWithoutVariable",
          .type = "wait_for_input",
          .properties = R"({"outputVar": ""})",
          .script = answer("typed"),
          .calls = {"prompt(Input, text)"}}},
        {{.name = "DropdownOptionsTrimmedAndUnique",
          .type = "input_dialog",
          .properties = R"({"inputType": "dropdown", "options": "red\n  red\t\n\n", "saveToVariable": "c"})",
          .script = answer("red"),
          .calls = {"prompt(Input, dropdown)"},
          .events = {"var c=red"}},
         DialogRequest{"Input", "", "dropdown", {"red"}, {"submit"}, "red", "info"}},
        {{.name = "DropdownWithoutOptions",
          .type = "input_dialog",
          .properties = R"({"inputType": "dropdown", "options": " \n\t"})",
          .failure = "Dropdown needs at least one option."}},
        {{.name = "DropdownAnswerMustBeAnOption",
          .type = "input_dialog",
          .properties = R"({"inputType": "dropdown", "options": "red", "saveToVariable": "c"})",
          .script = answer("blue"),
          .calls = {"prompt(Input, dropdown)"},
          .failure = "Select a declared dropdown option."}},
        {{.name = "NumberStoredAsTyped",
          .type = "input_dialog",
          .properties = R"({"inputType": "number", "saveToVariable": "n"})",
          .script = answer("1e3"),
          .calls = {"prompt(Input, number)"},
          .events = {"var n=1e3"}}},
        {{.name = "NumberMustBeFinite",
          .type = "input_dialog",
          .properties = R"({"inputType": "number", "saveToVariable": "n"})",
          .script = answer("inf"),
          .calls = {"prompt(Input, number)"},
          .failure = "Input must be a finite number."}},
        {{.name = "NumberWithoutSpaces",
          .type = "input_dialog",
          .properties = R"({"inputType": "number", "saveToVariable": "n"})",
          .script = answer(" 5"),
          .calls = {"prompt(Input, number)"},
          .failure = "Input must be a finite number."}},
        {{.name = "PasswordMasked",
          .type = "input_dialog",
          .properties = R"({"inputType": "password", "saveToVariable": "Secret"})",
          .script = answer("pw"),
          .calls = {"prompt(Input, password)"},
          .events = {"var Secret=" + bullets}}},
        {{.name = "MessageKindAnswersSubmit",
          .type = "input_dialog",
          .properties = R"({"inputType": "message", "saveToVariable": "s"})",
          .script = answer("submit"),
          .calls = {"prompt(Input, message)"},
          .events = {"var s=submit"}}},
        {{.name = "InputTypeIsCaseSensitive",
          .type = "input_dialog",
          .properties = R"({"inputType": "Text"})",
          .failure = "Unknown dialog input type."}},
        {{.name = "TimeoutAboveAnHour",
          .type = "input_dialog",
          .properties = R"({"timeoutMs": 3600001})",
          .failure = "Input timeout must be between zero (no timeout) and one hour."}},
        {{.name = "TimeoutNegative",
          .type = "message_box",
          .properties = R"({"timeoutMs": -1})",
          .failure = "Input timeout must be between zero (no timeout) and one hour."}},
        {{.name = "TimeoutNotAnInteger",
          .type = "message_box",
          .properties = R"({"timeoutMs": "soon"})",
          .failure = "timeoutMs must be an integer."}},
        {{.name = "AnswerWithinAnHourLimit",
          .type = "input_dialog",
          .properties = R"({"timeoutMs": 3600000, "saveToVariable": "a"})",
          .script = answer("x"),
          .calls = {"prompt(Input, text)"},
          .events = {"var a=x"}}},
        {{.name = "LimitReached",
          .type = "input_dialog",
          .properties = R"({"timeoutMs": 1, "saveToVariable": "a"})",
          .script = [](RunHarness& h) { h.driver.blockUntilStopped.insert("prompt"); },
          .calls = {"prompt(Input, text)"},
          .failure = "Waiting for input timed out."}},
        {{.name = "StopWhileALimitedPromptIsOpen",
          .type = "input_dialog",
          .properties = R"({"timeoutMs": 3600000, "saveToVariable": "a"})",
          .script =
              [](RunHarness& h) {
                  h.driver.blockUntilStopped.insert("prompt");
                  stopAt("prompt")(h);
              },
          .calls = {"prompt(Input, text)"},
          .failure = kStopped}},
        {{.name = "StopWhileAnUnlimitedPromptIsOpen",
          .type = "message_box",
          .script =
              [](RunHarness& h) {
                  h.driver.blockUntilStopped.insert("prompt");
                  stopAt("prompt")(h);
              },
          .calls = {"prompt(Message, message)"},
          .failure = kStopped}},
        {{.name = "UserStopsTheRun",
          .type = "input_dialog",
          .properties = R"({"saveToVariable": "a"})",
          .script = answer(std::nullopt),
          .calls = {"prompt(Input, text)"},
          .failure = kStopped}},
        {{.name = "DriverCannotShowDialogs",
          .type = "message_box",
          .script = [](RunHarness& h) { h.driver.failures["prompt"] = "Dialogs are not available here."; },
          .calls = {"prompt(Message, message)"},
          .failure = "Dialogs are not available here."}},
    };
    return cases;
}

TEST(DialogStepsTest, RequestAnswerAndStore) {
    for (const DialogCase& c : dialogCases()) {
        testsupport::runStepCase(c.step);
        if (!c.request) continue;
        SCOPED_TRACE(c.step.name);
        RunHarness harness;
        c.step.script(harness);
        harness.execute(c.step.type, JSONValue::parseObject(c.step.properties, "step"));
        EXPECT_EQ(harness.driver.promptRequests(), std::vector<DialogRequest>{*c.request});
    }
}

TEST(DialogStepsTest, PasswordNameSensitiveInAnyCaseEvenWhenNotStoredYet) {
    RunHarness harness;
    harness.driver.promptAnswers = {"pw"};
    harness.execute("input_dialog", JSONObject{{"inputType", "password"}, {"saveToVariable", "Secret"}});
    EXPECT_TRUE(harness.runner.variables()->isSensitive("SECRET"));
    EXPECT_EQ(harness.value("secret"), "pw");
}

} // namespace
} // namespace vantrel
