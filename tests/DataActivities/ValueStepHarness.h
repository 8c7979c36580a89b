// tests/DataActivities/ValueStepHarness.h: one real runner and scope for running single data steps.
#pragma once

#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::testing_values {

/// Runs steps one at a time through the runner's dispatcher in one scope, recording variable events.
class ValueStepHarness {
public:
    /// Data steps never reach the desktop.
    testsupport::QuietDriver driver;
    std::vector<VariableEvent> stored;
    WorkflowRunner runner{driver,
                          [this](const RunEvent& event) {
                              if (const auto* variable = std::get_if<VariableEvent>(&event))
                                  stored.push_back(*variable);
                          },
                          standardStepHandlers()};
    RunScope scope = [] {
        RunScope made;
        made.variables = std::make_shared<RunVariables>();
        return made;
    }();

    void set(std::string_view name, std::string value) { scope.variables->set(name, std::move(value)); }
    [[nodiscard]] std::optional<std::string> get(std::string_view name) const {
        return scope.variables->get(name);
    }

    /// Runs the step; its output goes to the variable "result" unless the properties name another.
    void execute(std::string_view type, JSONObject properties) {
        if (!properties.contains("saveToVariable")) properties.set("saveToVariable", "result");
        runner.execute(Activity(type, "Step", std::move(properties)), scope);
    }

    /// The step's output, or "<nothing stored>" when it stored none.
    [[nodiscard]] std::string run(std::string_view type, JSONObject properties) {
        scope.variables->remove("result");
        execute(type, std::move(properties));
        return get("result").value_or("<nothing stored>");
    }

    /// The message of the step's failure; "<no failure>" when it succeeded. A failure stores nothing.
    [[nodiscard]] std::string failure(std::string_view type, JSONObject properties) {
        const std::size_t before = stored.size();
        try {
            execute(type, std::move(properties));
        } catch (const StepFailure& failure) {
            EXPECT_EQ(stored.size(), before) << "a failed step stored a value";
            return failure.message();
        }
        return "<no failure>";
    }
};

} // namespace vantrel::testing_values
