// DataActivities/CollectionSteps.cpp: list_ and dict_ steps.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <algorithm>

namespace vantrel {
namespace {

/// The text under which an item or value is handed out and compared.
std::string itemText(const JSONValue& value) {
    if (const std::string* text = value.asString()) return *text;
    return value.jsonText();
}

/// The variable's JSON array (`list`) or object; fails when missing, not JSON or of the other kind.
JSONValue collection(const RunScope& scope, const std::string& name, bool list) {
    const std::optional<std::string> text = scope.variables->get(name);
    if (!text) throw StepFailure("Variable '" + name + "' does not exist.");
    const std::string kind = list ? "array" : "object";
    try {
        JSONValue value = JSONValue::parse(*text);
        if (list ? value.isArray() : value.isObject()) return value;
    } catch (const JSONParseError&) {
        // Not JSON at all reads the same as JSON of the wrong kind.
    }
    throw StepFailure("Variable '" + name + "' must contain a JSON " + kind + ".");
}

std::size_t listIndex(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    return static_cast<std::size_t>(runner.nonNegative(step, "index", 0, scope));
}

void listStep(WorkflowRunner& runner, const Activity& step, const std::string& type, const RunScope& scope) {
    const std::string name = runner.required(step, "listVariable", scope);
    JSONValue loaded = collection(scope, name, true);
    JSONValue::Array& items = *loaded.asArray();
    const auto writeBack = [&] { runner.store(name, loaded.jsonText(), scope); };

    if (type == "list_add_item") {
        const std::string position = runner.text(step, "position", scope, "end");
        std::size_t at = items.size();
        if (position == "start") {
            at = 0;
        } else if (position == "index") {
            at = listIndex(runner, step, scope);
            if (at > items.size()) throw StepFailure("Index is outside the list.");
        } else if (position != "end") {
            throw StepFailure("Unknown list position.");
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                     JSONValue(runner.text(step, "item", scope)));
        writeBack();
    } else if (type == "list_remove_item") {
        const std::string removeBy = runner.text(step, "removeBy", scope, "index");
        if (removeBy == "index") {
            const std::size_t at = listIndex(runner, step, scope);
            if (at >= items.size()) throw StepFailure("Index is outside the list (indices start at zero).");
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (removeBy == "first" || removeBy == "last") {
            if (items.empty()) throw StepFailure("List is empty.");
            items.erase(removeBy == "first" ? items.begin() : items.end() - 1);
        } else if (removeBy == "value") {
            const std::string value = runner.text(step, "value", scope);
            const auto found = std::find_if(items.begin(), items.end(),
                                            [&](const JSONValue& item) { return itemText(item) == value; });
            if (found != items.end()) items.erase(found);
        } else {
            throw StepFailure("Unknown list remove mode.");
        }
        writeBack();
    } else if (type == "list_get_item") {
        const std::size_t at = listIndex(runner, step, scope);
        if (at >= items.size()) throw StepFailure("Index is outside the list (indices start at zero).");
        runner.output(step, itemText(items[at]), scope);
    } else if (type == "list_length") {
        runner.output(step, std::to_string(items.size()), scope);
    } else if (type == "list_contains") {
        bool found = false;
        if (!items.empty()) {
            const std::string wanted = runner.text(step, "searchValue", scope);
            found = std::any_of(items.begin(), items.end(),
                                [&](const JSONValue& item) { return itemText(item) == wanted; });
        }
        runner.output(step, found ? "true" : "false", scope);
    } else if (type == "list_clear") {
        items.clear();
        writeBack();
    } else {
        throw StepFailure("Unknown list activity.");
    }
}

void dictionaryStep(WorkflowRunner& runner, const Activity& step, const std::string& type,
                    const RunScope& scope) {
    const std::string name = runner.required(step, "dictVariable", scope);
    JSONValue loaded = collection(scope, name, false);
    JSONObject& members = *loaded.asObject();
    const std::string key = runner.text(step, "key", scope);
    const auto writeBack = [&] { runner.store(name, loaded.jsonText(), scope); };

    if (type == "dict_set_key") {
        members.set(key, JSONValue(runner.text(step, "value", scope)));
        writeBack();
    } else if (type == "dict_remove_key") {
        members.erase(key);
        writeBack();
    } else if (type == "dict_get_key") {
        const JSONValue* value = members.find(key);
        runner.output(step, value != nullptr ? itemText(*value) : runner.text(step, "defaultValue", scope),
                      scope);
    } else if (type == "dict_get_keys") {
        // The object keeps its keys in code-point order already.
        JSONValue::Array keys;
        keys.reserve(members.size());
        for (const auto& [memberKey, value] : members)
            keys.emplace_back(memberKey);
        runner.output(step, JSONValue(std::move(keys)).jsonText(), scope);
    } else if (type == "dict_contains_key") {
        runner.output(step, members.contains(key) ? "true" : "false", scope);
    } else {
        throw StepFailure("Unknown dictionary activity.");
    }
}

} // namespace

void executeCollection(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string type = step.type();
    if (type.starts_with("list_"))
        listStep(runner, step, type, scope);
    else
        dictionaryStep(runner, step, type, scope);
}

} // namespace vantrel
