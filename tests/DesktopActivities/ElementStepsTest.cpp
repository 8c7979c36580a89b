// tests/DesktopActivities/ElementStepsTest.cpp: read_text, wait_element and screenshot steps on the
// scripted driver and the test clock.
#include "TestSupport/TemporaryFolder.h"

#include "DesktopActivities/DesktopStepCase.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::kStopped;
using testsupport::RunHarness;
using testsupport::StepCase;
using testsupport::stopAt;

ElementInfo info(std::optional<std::string> value, bool enabled = true) {
    ElementInfo result;
    result.value = std::move(value);
    result.title = "Save";
    result.enabled = enabled;
    result.frame = Rect{10, 20, 30, 40};
    return result;
}

std::function<void(RunHarness&)> answers(std::deque<std::optional<ElementInfo>> queue) {
    return [queue](RunHarness& h) { h.driver.elementInfoAnswers = queue; };
}

const std::vector<StepCase>& readAndWaitCases() {
    static const std::vector<StepCase> cases = {
        {.name = "ReadClipboardSourceLowerCased",
         .type = "read_text",
         .properties = R"({"source": "CLIPBOARD", "saveToVariable": "t"})",
         .script = [](RunHarness& h) { h.driver.clipboard = "copied"; },
         .calls = {"clipboardText()"},
         .events = {"var t=copied"}},
        {.name = "ReadUnknownSourceNamedLowerCase",
         .type = "read_text",
         .properties = R"({"source": "Screen"})",
         .failure = "Read Text source 'screen' is not supported."},
        {.name = "ReadElementEnabledAnyCase",
         .type = "read_text",
         .properties = R"({"attribute": "ENABLED", "saveToVariable": "t"})",
         .recorded = true,
         .script = answers({info("v", false)}),
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)"},
         .events = {"var t=False"}},
        {.name = "ReadElementUnknownAttributeGivesTitleForEmptyValue",
         .type = "read_text",
         .properties = R"({"attribute": "colour", "saveToVariable": "t"})",
         .recorded = true,
         .script = answers({info("")}),
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)"},
         .events = {"var t=Save"}},
        {.name = "ReadScreenTextInReadingOrder",
         .type = "read_text",
         .properties = R"({"source": "ocr", "saveToVariable": "t"})",
         .script =
             [](RunHarness& h) {
                 h.driver.recognizedWords = {OCRWord{"world", 90, Rect{60, 0, 40, 10}},
                                             OCRWord{"hello", 90, Rect{0, 0, 40, 10}},
                                             OCRWord{"next", 90, Rect{0, 30, 40, 10}}};
             },
         .calls = {"screenshot(fullscreen, <capture>)", "recognizeText(<capture>, eng)"},
         .events = {"var t=hello world\nnext"}},

        {.name = "WaitHiddenWithoutTargetSucceeds",
         .type = "wait_element",
         .properties = R"({"waitFor": "HIDDEN"})"},
        {.name = "WaitWithRecordedPointOnlySucceeds",
         .type = "wait_element",
         .properties = R"({"x": 12, "y": 0})"},
        {.name = "WaitWithoutAnyTarget",
         .type = "wait_element",
         .properties = R"({"x": 0, "y": 0})",
         .failure = "This step has no element target. Pick the target first."},
        {.name = "WaitVisiblePolls",
         .type = "wait_element",
         .recorded = true,
         .script = answers({std::nullopt, info("v")}),
         .calls = {"elementInfo(Save, 0)", "sleep(200)", "elementInfo(Save, 0)"}},
        {.name = "WaitEnabledKeepsPollingWhileDisabled",
         .type = "wait_element",
         .properties = R"({"waitFor": "enabled", "timeout": 400})",
         .recorded = true,
         .script = answers({info("v", false), info("v", false), info("v", false)}),
         .calls = {"elementInfo(Save, 0)", "sleep(200)", "elementInfo(Save, 0)", "sleep(200)",
                   "elementInfo(Save, 0)", "sleep(200)"},
         .failure = "Element \u201cSave\u201d button did not become enabled within 400 ms."},
        {.name = "WaitShortPollAndNegativeTimeout",
         .type = "wait_element",
         .properties = R"({"pollIntervalMs": 10, "timeout": -5})",
         .recorded = true,
         .calls = {"elementInfo(Save, 0)", "sleep(50)"},
         .failure = "Element \u201cSave\u201d button did not become visible within 0 ms."},
        {.name = "WaitHiddenCountsADriverFailureAsGone",
         .type = "wait_element",
         .properties = R"({"waitFor": "hidden"})",
         .recorded = true,
         .script = [](RunHarness& h) { h.driver.failures["elementInfo"] = "Look-up failed."; },
         .calls = {"elementInfo(Save, 0)"}},
        {.name = "WaitVisibleKeepsPollingThroughDriverFailures",
         .type = "wait_element",
         .properties = R"({"timeout": 0})",
         .recorded = true,
         .script = [](RunHarness& h) { h.driver.failures["elementInfo"] = "Look-up failed."; },
         .calls = {"elementInfo(Save, 0)", "sleep(200)"},
         .failure = "Element \u201cSave\u201d button did not become visible within 0 ms."},
        {.name = "StopDuringTheLookUpIsNoAnswer",
         .type = "wait_element",
         .properties = R"({"waitFor": "hidden"})",
         .recorded = true,
         .script =
             [](RunHarness& h) {
                 h.driver.blockUntilStopped.insert("elementInfo");
                 stopAt("elementInfo")(h);
             },
         .calls = {"elementInfo(Save, 0)"},
         .failure = kStopped},
        {.name = "StopDuringThePollWait",
         .type = "wait_element",
         .recorded = true,
         .script = stopAt("elementInfo"),
         .calls = {"elementInfo(Save, 0)"},
         .failure = kStopped},
        {.name = "FarDeadlineDoesNotOverflow",
         .type = "wait_element",
         .properties = R"({"timeout": 9000000000000000000})",
         .recorded = true,
         .script = answers({std::nullopt, info("v")}),
         .calls = {"elementInfo(Save, 0)", "sleep(200)", "elementInfo(Save, 0)"}},
    };
    return cases;
}

TEST(ElementStepsTest, ReadAndWait) {
    for (const StepCase& c : readAndWaitCases())
        testsupport::runStepCase(c);
}

TEST(ElementStepsTest, Screenshots) {
    const testsupport::TemporaryFolder folder("vantrel-shots-");
    const std::string dir = folder.path();
    const std::optional<std::string> home =
        std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    ::setenv("HOME", dir.c_str(), 1);
    const auto inFolder = [&](RunHarness& h) { h.set("dir", dir); };
    const std::string tooLarge = "Screenshot region must stay inside the screen and below 64 million pixels.";
    const std::vector<StepCase> cases = {
        {.name = "FullScreenByDefault",
         .type = "screenshot",
         .properties = R"({"savePath": "{{dir}}/a.png", "saveToVariable": "shot"})",
         .script = inFolder,
         .calls = {"screenshot(fullscreen, " + dir + "/a.png)"},
         .events = {"var shot=" + dir + "/a.png"}},
        {.name = "ActiveWindow",
         .type = "screenshot",
         .properties = R"({"region": "window", "savePath": "{{dir}}/a.png"})",
         .script = inFolder,
         .calls = {"screenshot(activeWindow, " + dir + "/a.png)"}},
        {.name = "TildeAndUpperCaseEnding",
         .type = "screenshot",
         .properties = R"({"savePath": "~/Shot.PNG", "saveToVariable": "shot"})",
         .calls = {"screenshot(fullscreen, " + dir + "/Shot.PNG)"},
         .events = {"var shot=" + dir + "/Shot.PNG"}},
        {.name = "LargestRegion",
         .type = "screenshot",
         .properties =
             R"({"region": "region", "x": -5, "width": 8000, "height": 8000, "savePath": "{{dir}}/a.png"})",
         .script = inFolder,
         .calls = {"screenshot(rect -5 0 8000 8000, " + dir + "/a.png)"}},
        {.name = "RegionTooLarge",
         .type = "screenshot",
         .properties = R"({"region": "region", "width": 8000, "height": 8001})",
         .failure = tooLarge},
        {.name = "RegionProductWouldOverflow",
         .type = "screenshot",
         .properties = R"({"region": "region", "width": 4611686018427387904, "height": 4})",
         .failure = tooLarge},
        {.name = "RegionEmpty",
         .type = "screenshot",
         .properties = R"({"region": "region", "width": 0})",
         .failure = tooLarge},
        {.name = "RegionWordIsCaseSensitive",
         .type = "screenshot",
         .properties = R"({"region": "Region"})",
         .failure = "Unknown screenshot region."},
        {.name = "RegionIntegers",
         .type = "screenshot",
         .properties = R"({"region": "region", "x": "1.5"})",
         .failure = "x must be an integer."},
        {.name = "SavePathRequiredAfterRegion",
         .type = "screenshot",
         .failure = "screenshot: savePath is required."},
        {.name = "SavePathMustBePNG",
         .type = "screenshot",
         .properties = R"({"savePath": "{{dir}}/a.jpg"})",
         .script = inFolder,
         .failure = "Screenshot Save Path must end in .png."},
        {.name = "ElementFrame",
         .type = "screenshot",
         .properties = R"({"region": "element", "savePath": "{{dir}}/a.png"})",
         .recorded = true,
         .script =
             [&](RunHarness& h) {
                 inFolder(h);
                 answers({info("v")})(h);
             },
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)",
                   "screenshot(rect 10 20 30 40, " + dir + "/a.png)"}},
        {.name = "SecureElementIsNeverCaptured",
         .type = "screenshot",
         .properties = R"({"region": "element", "savePath": "{{dir}}/a.png"})",
         .recorded = true,
         .script =
             [](RunHarness& h) {
                 ElementInfo secure = info(std::nullopt);
                 secure.isSecure = true;
                 h.driver.elementInfoAnswers = {secure};
             },
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)"},
         .failure = "Element cannot be captured safely or is off screen."},
        {.name = "ElementWithoutFrame",
         .type = "screenshot",
         .properties = R"({"region": "element"})",
         .recorded = true,
         .script = answers({ElementInfo{}}),
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 5)"},
         .failure = "Element cannot be captured safely or is off screen."},
    };
    for (const StepCase& c : cases)
        testsupport::runStepCase(c);
    if (home)
        ::setenv("HOME", home->c_str(), 1);
    else
        ::unsetenv("HOME");
}

} // namespace
} // namespace vantrel
