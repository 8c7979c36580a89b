// tests/Runner/FlowTestHarness.h: a real runner over a quiet driver, recording every run event.
#pragma once

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "support/QuietDriver.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testing_flow {

/// The shared quiet driver whose breakpoint pause records the variables shown and asks a test hook.
class QuietDriver : public testsupport::QuietDriver {
public:
    std::function<bool()> onPause = [] { return true; };

    bool pause(std::string_view, std::string_view, const VariableList& variables, std::stop_token) override {
        pausedVariables.push_back(variables);
        return onPause();
    }

    /// The variables shown by each pause, in order (run worker only).
    std::vector<VariableList> pausedVariables;
};

/// A step object as a workflow file holds it; `extra` members go to the top level.
inline JSONValue step(std::string id, std::string type, JSONObject properties = {}, JSONObject extra = {}) {
    JSONObject object = std::move(extra);
    object.set("id", id);
    object.set("type", type);
    object.set("properties", std::move(properties));
    return object;
}

inline JSONValue array(std::vector<JSONValue> values) {
    return JSONValue(JSONValue::Array(std::move(values)));
}

/// A list under one key, for the top level of a container step.
inline JSONObject list(std::string_view key, std::vector<JSONValue> steps) {
    JSONObject object;
    object.set(key, array(std::move(steps)));
    return object;
}

/// A workflow of the steps with declared variables {"name", "value"[, "isSecure"]}.
inline Workflow workflowOf(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables = {}) {
    std::vector<Activity> activities;
    for (const JSONValue& s : steps)
        activities.emplace_back(*s.asObject());
    Workflow workflow("Flow", std::move(activities));
    workflow.raw.set("variables", array(std::move(variables)));
    return workflow;
}

inline JSONValue variable(std::string name, std::string value, bool secure = false) {
    JSONObject object{{"name", name}, {"value", value}};
    if (secure) object.set("isSecure", true);
    return object;
}

/// Runs workflows on a real runner without gaps and keeps the events in order.
class FlowHarness {
public:
    QuietDriver driver;
    WorkflowRunner runner{driver, [this](const RunEvent& event) {
                              std::lock_guard lock(m_mutex);
                              m_events.push_back(event);
                          }};

    FlowHarness() { runner.minimumStepGap = 0; }

    RunOutcome run(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables = {}) {
        return runner.run(workflowOf(steps, std::move(variables)));
    }

    [[nodiscard]] std::vector<RunEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    /// The variable events in order, as (name, shown value).
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> variableEvents() const {
        std::vector<std::pair<std::string, std::string>> found;
        for (const RunEvent& event : events()) {
            if (const auto* v = std::get_if<VariableEvent>(&event))
                found.emplace_back(v->name, v->value.text());
        }
        return found;
    }
    [[nodiscard]] std::vector<std::string> logTexts(LogLevel level) const {
        std::vector<std::string> found;
        for (const RunEvent& event : events()) {
            if (const auto* l = std::get_if<LogEvent>(&event); l && l->level == level)
                found.push_back(l->text);
        }
        return found;
    }
    /// Ids of the steps that started, in order.
    [[nodiscard]] std::vector<std::string> started() const {
        std::vector<std::string> found;
        for (const RunEvent& event : events()) {
            if (const auto* s = std::get_if<StepStartedEvent>(&event)) found.push_back(s->id);
        }
        return found;
    }
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const {
        return runner.variables()->get(name);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<RunEvent> m_events;
};

inline RunOutcome failedAt(std::string stepID, std::string name, std::string message) {
    return RunOutcome::failed(std::move(stepID), std::move(name), std::move(message));
}

} // namespace vantrel::testing_flow
