// tests/TestSupport/WorkflowJSON.h: steps and workflows built as a workflow file holds them.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// A step object with its id, type and properties; `extra` members go to the top level (a container's
/// lists, "breakpoint"...).
[[nodiscard]] JSONValue step(std::string id, std::string type, JSONObject properties = {},
                             JSONObject extra = {});
/// A JSON array of the values.
[[nodiscard]] JSONValue array(std::vector<JSONValue> values);
/// An object holding one list of steps under `key`, for the top level of a container step.
[[nodiscard]] JSONObject list(std::string_view key, std::vector<JSONValue> steps);
/// A declared variable {"name", "value"[, "isSecure": true]}.
[[nodiscard]] JSONValue variable(std::string name, std::string value, bool secure = false);
/// A workflow named "Flow" of the step objects, with the declared variables.
[[nodiscard]] Workflow workflowOf(const std::vector<JSONValue>& steps, std::vector<JSONValue> variables = {});

/// A step from its JSON object text. The text must be a JSON object.
[[nodiscard]] Activity stepFromJSON(std::string_view json);
/// A workflow named "Flow" from the JSON array texts of its steps and its declared variables.
[[nodiscard]] Workflow workflowFromJSON(std::string_view stepsJSON, std::string_view variablesJSON = "[]");

} // namespace vantrel::testsupport
