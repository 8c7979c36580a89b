// tests/TestSupport/RunHarness.cpp: one real runner on the scripted driver, keeping every run event.
#include "TestSupport/RunHarness.h"

#include "TestSupport/RunEventText.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <cassert>

namespace vantrel::testsupport {

RunOutcome failedAt(std::string stepID, std::string name, std::string message) {
    return RunOutcome::failed(std::move(stepID), std::move(name), std::move(message));
}

RunHarness::RunHarness()
    : RunHarness(Options{}) {}

RunHarness::RunHarness(Options options)
    : runner(
          driver,
          [this](const RunEvent& event) {
              std::lock_guard lock(m_mutex);
              m_events.push_back(event);
          },
          standardStepHandlers())
    , m_options(std::move(options)) {
    if (m_options.testClock) runner.setClock(clock);
}

RunOutcome RunHarness::run(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables) {
    return runner.run(workflowOf(steps, std::move(variables)), settings);
}

std::string RunHarness::runJSON(std::string_view stepsJSON, std::string_view variablesJSON) {
    return outcomeText(runner.run(workflowFromJSON(stepsJSON, variablesJSON), settings));
}

RunScope RunHarness::scope() const {
    return RunScope{runner.variables(), 0, {}, nullptr, {}};
}

void RunHarness::set(std::string_view name, std::string value) {
    runner.variables()->set(name, std::move(value));
}

std::optional<std::string> RunHarness::value(std::string_view name) const {
    return runner.variables()->get(name);
}

void RunHarness::execute(std::string_view type, JSONObject properties) {
    if (!m_options.outputVariable.empty() && !properties.contains("saveToVariable"))
        properties.set("saveToVariable", m_options.outputVariable);
    runner.execute(Activity(type, "Step", std::move(properties)), scope());
}

std::string RunHarness::output(std::string_view type, JSONObject properties) {
    assert(!m_options.outputVariable.empty() && "output needs Options::outputVariable");
    runner.variables()->remove(m_options.outputVariable);
    execute(type, std::move(properties));
    return value(m_options.outputVariable).value_or("<nothing stored>");
}

std::string RunHarness::failure(const std::function<void()>& body) {
    const std::size_t eventsBefore = variableEvents().size();
    const auto variablesBefore = runner.variables()->all();
    try {
        body();
    } catch (const StepFailure& failure) {
        EXPECT_EQ(variableEvents().size(), eventsBefore) << "a failed step sent a variable event";
        EXPECT_EQ(runner.variables()->all(), variablesBefore) << "a failed step changed a variable";
        return failure.message();
    }
    return kNoFailure;
}

std::string RunHarness::failure(std::string_view type, JSONObject properties) {
    return failure([&] { execute(type, std::move(properties)); });
}

std::vector<RunEvent> RunHarness::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> RunHarness::eventLines() const {
    std::vector<std::string> lines;
    for (const RunEvent& event : events())
        lines.push_back(eventText(event));
    return lines;
}

std::vector<std::pair<std::string, std::string>> RunHarness::variableEvents() const {
    std::vector<std::pair<std::string, std::string>> found;
    for (const RunEvent& event : events()) {
        if (const auto* variable = std::get_if<VariableEvent>(&event))
            found.emplace_back(variable->name, variable->value.text());
    }
    return found;
}

std::vector<std::string> RunHarness::logTexts(LogLevel level) const {
    std::vector<std::string> found;
    for (const RunEvent& event : events()) {
        if (const auto* log = std::get_if<LogEvent>(&event); log && log->level == level)
            found.push_back(log->text);
    }
    return found;
}

std::vector<std::string> RunHarness::started() const {
    std::vector<std::string> found;
    for (const RunEvent& event : events()) {
        if (const auto* start = std::get_if<StepStartedEvent>(&event)) found.push_back(start->id);
    }
    return found;
}

void RunHarness::clearEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace vantrel::testsupport
