// fuzz/StepHarness.h: one real runner, with every step family, for driving single steps from a fuzz target.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/StepFailure.h"
#include "TestSupport/QuietDriver.h"

#include <memory>
#include <string>
#include <string_view>

namespace vantrel::fuzz {

/// A step's output or its failure.
struct StepResult {
    bool failed = false;
    std::string text; // the output stored under "result", or the failure's message
};

/// Runs data steps one at a time through the runner's dispatcher, as a workflow would run them.
/// Made once per process: the runner and its handler table are the costly part.
class StepHarness {
public:
    /// Runs the step with the properties, its output going to "result"; a fresh variable store each time.
    StepResult run(std::string_view type, JSONObject properties) {
        properties.set("saveToVariable", "result");
        RunScope scope;
        scope.variables = std::make_shared<RunVariables>();
        try {
            m_runner.execute(Activity(type, "Step", std::move(properties)), scope);
        } catch (const StepFailure& failure) {
            return {true, failure.message()};
        }
        return {false, scope.variables->get("result").value_or("")};
    }

private:
    testsupport::QuietDriver m_driver;
    WorkflowRunner m_runner{m_driver, [](const RunEvent&) {}, standardStepHandlers()};
};

} // namespace vantrel::fuzz
