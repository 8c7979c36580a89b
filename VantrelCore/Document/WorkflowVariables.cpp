// Document/WorkflowVariables.cpp: reading and editing the declared variables of a document.
#include "VantrelCore/Document/WorkflowVariables.h"

#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

namespace vantrel {
namespace {

// The key by which an entry is addressed: its "id" text, else its "name" text.
std::optional<std::string> variableKey(const JSONValue& element) {
    const JSONObject* object = element.asObject();
    if (!object) return std::nullopt;
    if (auto id = textMember(*object, "id")) return id;
    return textMember(*object, "name");
}

// The "variables" array, or an empty list when the member is missing or of another kind.
JSONValue::Array variableList(const JSONObject& raw) {
    if (const JSONValue* list = raw.find("variables"); list && list->isArray()) return *list->asArray();
    return {};
}

} // namespace

std::size_t WorkflowVariable::hash() const {
    return std::hash<std::string>{}(id + '\0' + name + '\0' + value);
}

std::vector<WorkflowVariable> Workflow::variables() const {
    std::vector<WorkflowVariable> result;
    const JSONValue* list = raw.find("variables");
    if (!list || !list->isArray()) return result;
    for (const JSONValue& element : *list->asArray()) {
        const JSONObject* object = element.asObject();
        if (!object) continue;
        auto name = textMember(*object, "name");
        if (!name) continue;
        std::string value;
        // A "value" without a text form reads as empty; "defaultValue" is only the fallback for a
        // missing "value".
        if (const JSONValue* current = object->find("value"))
            value = current->stringValue().value_or("");
        else if (const JSONValue* fallback = object->find("defaultValue"))
            value = fallback->stringValue().value_or("");
        std::string id = textMember(*object, "id").value_or(*name);
        result.push_back({std::move(id), std::move(*name), std::move(value)});
    }
    return result;
}

void Workflow::setVariable(std::string_view name, std::string_view value) {
    JSONValue::Array list = variableList(raw);
    const std::string wanted = lowercased(name);
    auto match = std::find_if(list.begin(), list.end(), [&](const JSONValue& element) {
        const JSONObject* object = element.asObject();
        if (!object) return false;
        auto existing = textMember(*object, "name");
        return existing && lowercased(*existing) == wanted;
    });
    if (match != list.end()) {
        match->asObject()->set("value", std::string(value));
    } else {
        list.emplace_back(JSONObject{{"id", makeHexID()},
                                     {"name", std::string(name)},
                                     {"type", "string"},
                                     {"value", std::string(value)}});
    }
    raw.set("variables", std::move(list));
}

void Workflow::updateVariable(std::string_view id, std::optional<std::string_view> name,
                              std::optional<std::string_view> value) {
    JSONValue::Array list = variableList(raw);
    auto match = std::find_if(list.begin(), list.end(),
                              [&](const JSONValue& element) { return variableKey(element) == id; });
    if (match == list.end()) return;
    JSONObject& object = *match->asObject();
    if (name) object.set("name", std::string(*name));
    if (value) object.set("value", std::string(*value));
    raw.set("variables", std::move(list));
}

void Workflow::removeVariable(std::string_view id) {
    JSONValue::Array list = variableList(raw);
    std::erase_if(list, [&](const JSONValue& element) { return variableKey(element) == id; });
    raw.set("variables", std::move(list));
}

std::optional<std::string> Workflow::identifyVariable(std::size_t index) {
    JSONValue::Array list = variableList(raw);
    // Counted exactly as `variables()` lists the entries, so a row's index names the same entry.
    std::size_t listed = 0;
    for (JSONValue& element : list) {
        JSONObject* object = element.asObject();
        if (!object || !textMember(*object, "name")) continue;
        if (listed++ != index) continue;
        if (auto id = textMember(*object, "id")) return id;
        std::string id = makeHexID();
        object->set("id", id);
        raw.set("variables", std::move(list));
        return id;
    }
    return std::nullopt;
}

std::vector<std::string> Workflow::variableNames() const {
    std::vector<std::string> names;
    for (WorkflowVariable& variable : variables())
        names.push_back(std::move(variable.name));
    // Looked up in a set, so a document with many such steps is not searched once per step.
    std::unordered_set<std::string> listed(names.begin(), names.end());
    for (const Activity& step : activities) {
        if (step.type() != "set_variable") continue;
        const JSONValue* property = step.property("variableName");
        if (!property) continue;
        auto name = property->stringValue();
        if (!name || name->empty()) continue;
        if (listed.insert(*name).second) names.push_back(std::move(*name));
    }
    return names;
}

} // namespace vantrel
