// tests/DesktopActivities/DesktopStepCase.h: one desktop step run through the dispatcher on the scripted
// driver and the test clock, checked against its ordered log of driver calls and waits.
#pragma once

#include "TestSupport/RunHarness.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Support/Cancellation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vantrel::testsupport {

/// What a case gives when the step ends as stopped.
inline constexpr const char* kStopped = "<stopped>";

/// The recorded element of the cases: the Save button of the Editor, recorded at (100, 100, 200, 50).
inline ElementSnapshot saveButton() {
    ElementSnapshot element;
    element.bundleId = "org.example.editor";
    element.appName = "Editor";
    element.role = "AXButton";
    element.title = "Save";
    element.frame = Rect{100, 100, 200, 50};
    return element;
}

/// A step, the driver's script, and what must happen.
struct StepCase {
    std::string name;
    std::string type;
    std::string properties = "{}"; // JSON object text
    bool recorded = false;         // adds the Save button's target properties
    std::function<void(RunHarness&)> script = nullptr;
    std::vector<std::string> calls = {};
    std::string failure = RunHarness::kNoFailure; // or kStopped
    std::vector<std::string> events = {};         // eventLines after the step
    std::vector<std::pair<std::string, std::string>> variables = {};
};

/// Makes the run stop as soon as the driver's operation is called.
inline std::function<void(RunHarness&)> stopAt(std::string operation) {
    return [operation](RunHarness& harness) {
        harness.driver.onCall = [&harness, operation](std::string_view called) {
            if (called == operation) harness.runner.requestStop();
        };
    };
}

/// The calls with the path of a screen-text capture file written as "<capture>".
inline std::vector<std::string> withCaptureNamed(std::vector<std::string> calls) {
    for (std::string& call : calls) {
        const auto at = call.find("/orvo-ocr-");
        if (at == std::string::npos) continue;
        const auto start = call.find_last_of("( ", at) + 1;
        const auto end = call.find_first_of(",)", at);
        call.replace(start, end - start, "<capture>");
    }
    return calls;
}

inline void runStepCase(const StepCase& c) {
    SCOPED_TRACE(c.name);
    RunHarness harness(RunHarness::Options{.outputVariable = {}, .testClock = true});
    if (c.script) c.script(harness);
    JSONObject properties = JSONValue::parseObject(c.properties, "step");
    if (c.recorded) saveButton().apply(properties);
    std::string outcome;
    try {
        outcome = harness.failure([&] { harness.execute(c.type, properties); });
    } catch (const Cancelled&) {
        outcome = kStopped;
    }
    EXPECT_EQ(outcome, c.failure);
    EXPECT_EQ(withCaptureNamed(harness.driver.calls()), c.calls);
    EXPECT_EQ(harness.eventLines(), c.events);
    for (const auto& [name, value] : c.variables)
        EXPECT_EQ(harness.value(name), value) << name;
}

} // namespace vantrel::testsupport
