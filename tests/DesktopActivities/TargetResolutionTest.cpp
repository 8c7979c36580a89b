// tests/DesktopActivities/TargetResolutionTest.cpp: recorded targets turned into points, applications
// and live elements, through the steps that use them.
#include "VantrelCore/Support/Numbers.h"

#include "DesktopActivities/DesktopStepCase.h"
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {
namespace {

using testsupport::RunHarness;
using testsupport::StepCase;

std::function<void(RunHarness&)> resolvesAt(Rect frame) {
    return [frame](RunHarness& h) { h.driver.resolveAnswers = {ResolvedTarget{frame, [] { return true; }}}; };
}

const std::vector<StepCase>& targetCases() {
    static const std::vector<StepCase> cases = {
        {.name = "RelativePlaceCarriesOver",
         .type = "click",
         .properties = R"({"x": 150, "y": 110})",
         .recorded = true,
         .script = resolvesAt({300, 400, 100, 100}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)",
                   "click(325 420, left, false)"}},
        {.name = "PointOutsideTheFrameGivesTheCentrePlusOffsets",
         .type = "click",
         .properties = R"({"x": 400, "y": 400, "offsetX": 1, "offsetY": -2})",
         .recorded = true,
         .script = resolvesAt({300, 400, 100, 100}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)",
                   "click(351 448, left, false)"}},
        {.name = "EdgeOfTheFrameCounts",
         .type = "click",
         .properties = R"({"x": 300, "y": 150})",
         .recorded = true,
         .script = resolvesAt({0, 0, 10, 10}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "click(10 10, left, false)"}},
        {.name = "NotFoundFallsBackToTheRecordedPoint",
         .type = "click",
         .properties = R"({"x": 150, "y": 110, "offsetX": 5, "allowFallbackCoordinates": true})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "click(155 110, left, false)"},
         .events = {"log warning: Target \u201cSave\u201d button not found; using recorded position."}},
        {.name = "FallbackYes",
         .type = "hover",
         .properties = R"({"x": 150, "y": 110, "allowFallbackCoordinates": "yes", "duration": 0})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "move(150 110)"},
         .events = {"log warning: Target \u201cSave\u201d button not found; using recorded position."}},
        {.name = "FallbackWithoutPointFails",
         .type = "click",
         .properties = R"({"allowFallbackCoordinates": true})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "TimeoutZero",
         .type = "scroll",
         .properties = R"({"timeout": 0})",
         .recorded = true,
         .script = resolvesAt({0, 0, 10, 20}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0)", "scroll(5 10, down, 120)"}},
        {.name = "TimeoutNegativeAsFractionOfASecond",
         .type = "scroll",
         .properties = R"({"timeout": -100})",
         .recorded = true,
         .script = resolvesAt({0, 0, 10, 20}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, -0.1)", "scroll(5 10, down, 120)"}},
        {.name = "FocusWindowFalseSkipsActivation",
         .type = "scroll",
         .properties = R"({"focusWindow": "no"})",
         .recorded = true,
         .script = resolvesAt({0, 0, 10, 20}),
         .calls = {"resolve(Save, 5)", "scroll(5 10, down, 120)"}},
        {.name = "FocusWindowZeroSkipsActivation",
         .type = "hotkey",
         .properties = R"({"focusWindow": 0, "keys": "tab"})",
         .recorded = true,
         .calls = {"press(tab)"}},
        {.name = "FocusWindowTRUEActivates",
         .type = "hotkey",
         .properties = R"({"focusWindow": "TRUE", "keys": "tab"})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "press(tab)"}},
        {.name = "NoBundleNoActivation",
         .type = "hotkey",
         .properties = R"({"keys": "tab", "selectorParts": [{"key": "app", "value": "Editor"},
                                                           {"key": "role", "value": "AXButton"}]})",
         .calls = {"press(tab)"}},
        {.name = "ActivationAnswerIgnored",
         .type = "hotkey",
         .properties = R"({"keys": "tab"})",
         .recorded = true,
         .script = [](RunHarness& h) { h.driver.activateAnswer = false; },
         .calls = {"activate(org.example.editor, Editor)", "press(tab)"}},

        // requiredElement through read_text
        {.name = "ElementNeeded",
         .type = "read_text",
         .failure = "This step has no element target. Pick the target first."},
        {.name = "ElementNotFound",
         .type = "read_text",
         .properties = R"({"timeout": 250})",
         .recorded = true,
         .calls = {"activate(org.example.editor, Editor)", "elementInfo(Save, 0.25)"},
         .failure = "Could not find \u201cSave\u201d button in Editor."},

        // ocrPoint
        {.name = "OcrClickRefusesAnImageFile",
         .type = "click",
         .properties = R"({"selectorEngine": "ocr", "imagePath": "/tmp/a.png", "ocrText": "OK"})",
         .failure = "OCR clicks require a live screen region, not an image file."},
        {.name = "OcrClickWithoutRegionSizeFindsWordsAnywhere",
         .type = "click",
         .properties =
             R"({"selectorEngine": "ocr", "ocrText": "ok", "x": 10, "y": 20, "width": 0, "height": 5})",
         .script =
             [](RunHarness& h) {
                 h.driver.recognizedWords = {OCRWord{"OK", 90, Rect{100, 200, 20, 10}}};
             },
         .calls = {"screenshot(fullscreen, <capture>)", "recognizeText(<capture>, eng)",
                   "click(110 205, left, false)"}},
        {.name = "OcrClickBelowConfidence",
         .type = "click",
         .properties = R"({"selectorEngine": "ocr", "ocrText": "ok", "ocrMinConfidence": 95})",
         .script =
             [](RunHarness& h) {
                 h.driver.recognizedWords = {OCRWord{"OK", 90, Rect{100, 200, 20, 10}}};
             },
         .calls = {"screenshot(fullscreen, <capture>)", "recognizeText(<capture>, eng)"},
         .failure = "OCR text was not found above the confidence threshold; no click was sent."},
    };
    return cases;
}

TEST(TargetResolutionTest, RecordedTargets) {
    for (const StepCase& c : targetCases())
        testsupport::runStepCase(c);
}

// Found at `found`; shown at `shown` (absent: it has gone); the point is on it as `onIt` answers in
// turn, the last answer repeated. Both are logged among the driver's calls.
std::function<void(RunHarness&)> reachable(Rect found, std::optional<Rect> shown, std::vector<bool> onIt) {
    return [=](RunHarness& h) {
        auto answers = std::make_shared<std::deque<bool>>(onIt.begin(), onIt.end());
        h.driver.resolveAnswers = {ResolvedTarget{found, [] { return true; },
                                                  [&driver = h.driver, shown] {
                                                      driver.appendCall("show");
                                                      return shown;
                                                  },
                                                  [&driver = h.driver, answers](Point at) {
                                                      driver.appendCall("isAt(" + numberText(at.x) + " " +
                                                                        numberText(at.y) + ")");
                                                      const bool answer = answers->front();
                                                      if (answers->size() > 1) answers->pop_front();
                                                      return answer;
                                                  }}};
    };
}

// As `reachable`, with a reveal for clicks that shows it at `revealed`; both are logged.
std::function<void(RunHarness&)> revealable(Rect found, std::optional<Rect> shown, Rect revealed) {
    return [=](RunHarness& h) {
        reachable(found, shown, {false, true})(h);
        h.driver.resolveAnswers.front()->reveal = [&driver = h.driver, revealed] {
            driver.appendCall("reveal");
            return std::optional<Rect>(revealed);
        };
        h.driver.resolveAnswers.front()->isAt = [&driver = h.driver, revealed](Point at) {
            driver.appendCall("isAt(" + numberText(at.x) + " " + numberText(at.y) + ")");
            return revealed.contains(at);
        };
    };
}

// A click or a hover acts on whatever is under its point: the element is brought into view and must be
// there, or the step fails as if it were not found. A scroll and a recorded point are taken as they are.
const std::vector<StepCase>& reachCases() {
    const Rect below{100, 900, 200, 50};
    const Rect inView{100, 300, 200, 50};
    static const std::vector<StepCase> cases = {
        {.name = "ClickWhereTheElementWasScrolledTo",
         .type = "click",
         .properties = R"({"x": 150, "y": 110})",
         .recorded = true,
         .script = reachable(below, inView, {true}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "show", "isAt(150 310)",
                   "click(150 310, left, false)"}},
        {.name = "HoverWhereTheElementWasScrolledTo",
         .type = "hover",
         .properties = R"({"duration": 0})",
         .recorded = true,
         .script = reachable(below, inView, {true}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "show", "isAt(200 325)",
                   "move(200 325)"}},
        {.name = "AnElementThatHasGoneIsNotFound",
         .type = "click",
         .recorded = true,
         .script = reachable(below, std::nullopt, {true}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "show"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "AnotherElementAtThePointIsNoClickUntilTheTimeOut",
         .type = "click",
         .properties = R"({"timeout": 500})",
         .recorded = true,
         .script = reachable(below, below, {false}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0.5)", "show", "isAt(200 925)",
                   "sleep(250)", "show", "isAt(200 925)", "sleep(250)", "show", "isAt(200 925)"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "TimeOutZeroChecksOnce",
         .type = "hover",
         .properties = R"({"timeout": 0})",
         .recorded = true,
         .script = reachable(below, below, {false}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0)", "show", "isAt(200 925)"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "TheElementComesUnderThePointLater",
         .type = "click",
         .recorded = true,
         .script = reachable(below, inView, {false, true}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "show", "isAt(200 325)",
                   "sleep(250)", "show", "isAt(200 325)", "click(200 325, left, false)"}},
        {.name = "OffsetsMoveTheClickOffTheCheckedPoint",
         .type = "click",
         .properties = R"({"offsetX": 300, "offsetY": -5})",
         .recorded = true,
         .script = reachable(below, inView, {true}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "show", "isAt(200 325)",
                   "click(500 320, left, false)"}},
        {.name = "UnreachedFallsBackToTheRecordedPointWhenAllowed",
         .type = "click",
         .properties = R"({"x": 150, "y": 110, "timeout": 0, "allowFallbackCoordinates": true})",
         .recorded = true,
         .script = reachable(below, below, {false}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0)", "show", "isAt(150 910)",
                   "click(150 110, left, false)"},
         .events = {"log warning: Target \u201cSave\u201d button not found; using recorded position."}},
        {.name = "ScrollTakesTheFrameAsFound",
         .type = "scroll",
         .recorded = true,
         .script = reachable(below, inView, {false}),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 5)", "scroll(200 925, down, 120)"}},
        // Only a click may move the focus and selection to the element to bring it into view: it
        // would do so itself. A hover leaves the application as it was.
        {.name = "ClickRevealsTheElement",
         .type = "click",
         .properties = R"({"timeout": 0})",
         .recorded = true,
         .script = revealable(below, below, inView),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0)", "reveal", "isAt(200 325)",
                   "click(200 325, left, false)"}},
        {.name = "HoverOnlyShowsTheElement",
         .type = "hover",
         .properties = R"({"timeout": 0, "duration": 0})",
         .recorded = true,
         .script = revealable(below, below, inView),
         .calls = {"activate(org.example.editor, Editor)", "resolve(Save, 0)", "show", "isAt(200 925)"},
         .failure = "Could not find \u201cSave\u201d button in Editor. Is the app open and showing it?"},
        {.name = "RecordedPointWithoutElementIsClickedAsItIs",
         .type = "click",
         .properties = R"({"x": 150, "y": 110})",
         .script = reachable(below, std::nullopt, {false}),
         .calls = {"click(150 110, left, false)"}},
    };
    return cases;
}

TEST(TargetResolutionTest, ClicksAndHoversReachTheElementItself) {
    for (const StepCase& c : reachCases())
        testsupport::runStepCase(c);
}

} // namespace
} // namespace vantrel
