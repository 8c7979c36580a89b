// tests/TestSupport/WorkflowJSON.cpp: steps and workflows built as a workflow file holds them.
#include "TestSupport/WorkflowJSON.h"

#include <utility>

namespace vantrel::testsupport {

JSONValue step(std::string id, std::string type, JSONObject properties, JSONObject extra) {
    JSONObject object = std::move(extra);
    object.set("id", std::move(id));
    object.set("type", std::move(type));
    object.set("properties", std::move(properties));
    return object;
}

JSONValue array(std::vector<JSONValue> values) {
    return JSONValue(JSONValue::Array(std::move(values)));
}

JSONObject list(std::string_view key, std::vector<JSONValue> steps) {
    JSONObject object;
    object.set(key, array(std::move(steps)));
    return object;
}

JSONValue variable(std::string name, std::string value, bool secure) {
    JSONObject object{{"name", std::move(name)}, {"value", std::move(value)}};
    if (secure) object.set("isSecure", true);
    return object;
}

Workflow workflowOf(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables) {
    std::vector<Activity> activities;
    for (const JSONValue& s : steps)
        activities.emplace_back(*s.asObject());
    Workflow workflow("Flow", std::move(activities));
    workflow.raw.set("variables", array(std::move(variables)));
    return workflow;
}

Activity stepFromJSON(std::string_view json) {
    return Activity(*JSONValue::parse(json).asObject());
}

Workflow workflowFromJSON(std::string_view stepsJSON, std::string_view variablesJSON) {
    std::vector<Activity> steps;
    const JSONValue parsed = JSONValue::parse(stepsJSON);
    for (const JSONValue& entry : *parsed.asArray())
        steps.emplace_back(*entry.asObject());
    Workflow result("Flow", std::move(steps));
    result.raw.set("variables", JSONValue::parse(variablesJSON));
    return result;
}

} // namespace vantrel::testsupport
