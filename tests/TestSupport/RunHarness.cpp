// tests/TestSupport/RunHarness.cpp: a runner on a FakeDriver that records its events.
#include "TestSupport/RunHarness.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Steps/StandardSteps.h"

namespace vantrel::testsupport {

RunHarness::RunHarness()
    : runner(
          driver,
          [this](const RunEvent& event) {
              events.push_back(eventText(event));
              rawEvents.push_back(event);
          },
          standardStepHandlers()) {
    settings.minimumStepGap = 0;
}

Activity RunHarness::step(std::string_view json) {
    return Activity(*JSONValue::parse(json).asObject());
}

Workflow RunHarness::workflow(std::string_view stepsJSON, std::string_view variablesJSON) {
    std::vector<Activity> steps;
    const JSONValue parsed = JSONValue::parse(stepsJSON);
    for (const JSONValue& entry : *parsed.asArray())
        steps.emplace_back(*entry.asObject());
    Workflow result("Flow", std::move(steps));
    result.raw.set("variables", JSONValue::parse(variablesJSON));
    return result;
}

std::string RunHarness::run(std::string_view stepsJSON, std::string_view variablesJSON) {
    return outcomeText(runner.run(workflow(stepsJSON, variablesJSON), settings));
}

RunScope RunHarness::scope() const {
    return RunScope{runner.variables(), 0, {}, nullptr, {}};
}

} // namespace vantrel::testsupport
