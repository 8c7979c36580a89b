// tests/TestSupport/RunHarness.h: a runner on a FakeDriver that records its events as lines.
#pragma once

#include "TestSupport/FakeDriver.h"
#include "TestSupport/RunEventText.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// One runner with a scripted driver; `events` holds every run event as `eventText` lines, in order.
/// The gap after user-interface steps is 0 unless a test sets it.
struct RunHarness {
    RunHarness();

    /// A step from its JSON object text.
    [[nodiscard]] static Activity step(std::string_view json);
    /// A workflow named "Flow" with the steps and declared variables given as JSON array texts.
    [[nodiscard]] static Workflow workflow(std::string_view stepsJSON, std::string_view variablesJSON = "[]");
    /// Runs the workflow and gives `outcomeText` of its outcome.
    std::string run(std::string_view stepsJSON, std::string_view variablesJSON = "[]");
    /// A top-level scope over the runner's current store.
    [[nodiscard]] RunScope scope() const;

    FakeDriver driver;
    /// What `run` passes: no gap unless a test sets one.
    RunSettings settings;
    std::vector<std::string> events;
    std::vector<RunEvent> rawEvents;
    WorkflowRunner runner;
};

} // namespace vantrel::testsupport
