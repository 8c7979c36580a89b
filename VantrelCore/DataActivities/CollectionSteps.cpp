// DataActivities/CollectionSteps.cpp: list_ and dict_ steps.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/Runner/StepHandlers.h"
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

// A list or dictionary as loaded from its variable, written back under the same name.
struct LoadedCollection {
    std::string name;
    JSONValue value;

    void writeBack(WorkflowRunner& runner, const RunScope& scope) const {
        runner.store(name, value.jsonText(), scope);
    }
};

LoadedCollection loadCollection(const WorkflowRunner& runner, const Activity& step, std::string_view key,
                                bool list, const RunScope& scope) {
    std::string name = runner.required(step, key, scope);
    JSONValue value = collection(scope, name, list);
    return {std::move(name), std::move(value)};
}

using ListOperation = void (*)(WorkflowRunner&, const Activity&, const RunScope&, LoadedCollection&,
                               JSONValue::Array& items);

// Every list step, known or not, loads its list before its operation.
template <ListOperation operation>
void listStep(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    LoadedCollection list = loadCollection(runner, step, "listVariable", true, scope);
    operation(runner, step, scope, list, *list.value.asArray());
}

void addListItem(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection& list,
                 JSONValue::Array& items) {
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
    list.writeBack(runner, scope);
}

void removeListItem(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                    LoadedCollection& list, JSONValue::Array& items) {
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
    list.writeBack(runner, scope);
}

void getListItem(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
                 JSONValue::Array& items) {
    const std::size_t at = listIndex(runner, step, scope);
    if (at >= items.size()) throw StepFailure("Index is outside the list (indices start at zero).");
    runner.output(step, itemText(items[at]), scope);
}

void listLength(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
                JSONValue::Array& items) {
    runner.output(step, std::to_string(items.size()), scope);
}

void listContains(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
                  JSONValue::Array& items) {
    bool found = false;
    if (!items.empty()) {
        const std::string wanted = runner.text(step, "searchValue", scope);
        found = std::any_of(items.begin(), items.end(),
                            [&](const JSONValue& item) { return itemText(item) == wanted; });
    }
    runner.output(step, found ? "true" : "false", scope);
}

void clearList(WorkflowRunner& runner, const Activity&, const RunScope& scope, LoadedCollection& list,
               JSONValue::Array& items) {
    items.clear();
    list.writeBack(runner, scope);
}

void unknownListActivity(WorkflowRunner&, const Activity&, const RunScope&, LoadedCollection&,
                         JSONValue::Array&) {
    throw StepFailure("Unknown list activity.");
}

using DictionaryOperation = void (*)(WorkflowRunner&, const Activity&, const RunScope&, LoadedCollection&,
                                     JSONObject& members, const std::string& key);

// Every dictionary step, known or not, loads its dictionary and reads its key before its operation.
template <DictionaryOperation operation>
void dictionaryStep(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    LoadedCollection dictionary = loadCollection(runner, step, "dictVariable", false, scope);
    const std::string key = runner.text(step, "key", scope);
    operation(runner, step, scope, dictionary, *dictionary.value.asObject(), key);
}

void setKey(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection& dictionary,
            JSONObject& members, const std::string& key) {
    members.set(key, JSONValue(runner.text(step, "value", scope)));
    dictionary.writeBack(runner, scope);
}

void removeKey(WorkflowRunner& runner, const Activity&, const RunScope& scope, LoadedCollection& dictionary,
               JSONObject& members, const std::string& key) {
    members.erase(key);
    dictionary.writeBack(runner, scope);
}

void getKey(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
            JSONObject& members, const std::string& key) {
    const JSONValue* value = members.find(key);
    runner.output(step, value != nullptr ? itemText(*value) : runner.text(step, "defaultValue", scope),
                  scope);
}

void getKeys(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
             JSONObject& members, const std::string&) {
    // The object keeps its keys in code-point order already.
    JSONValue::Array keys;
    keys.reserve(members.size());
    for (const auto& [memberKey, value] : members)
        keys.emplace_back(memberKey);
    runner.output(step, JSONValue(std::move(keys)).jsonText(), scope);
}

void containsKey(WorkflowRunner& runner, const Activity& step, const RunScope& scope, LoadedCollection&,
                 JSONObject& members, const std::string& key) {
    runner.output(step, members.contains(key) ? "true" : "false", scope);
}

void unknownDictionaryActivity(WorkflowRunner&, const Activity&, const RunScope&, LoadedCollection&,
                               JSONObject&, const std::string&) {
    throw StepFailure("Unknown dictionary activity.");
}

constexpr TypeHandler kCollectionTypes[] = {
    {"list_add_item", listStep<addListItem>},           {"list_remove_item", listStep<removeListItem>},
    {"list_get_item", listStep<getListItem>},           {"list_length", listStep<listLength>},
    {"list_contains", listStep<listContains>},          {"list_clear", listStep<clearList>},
    {"dict_set_key", dictionaryStep<setKey>},           {"dict_remove_key", dictionaryStep<removeKey>},
    {"dict_get_key", dictionaryStep<getKey>},           {"dict_get_keys", dictionaryStep<getKeys>},
    {"dict_contains_key", dictionaryStep<containsKey>},
};

} // namespace

void executeCollection(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string type = step.type();
    if (const StepFunction operation = handlerOf(kCollectionTypes, type)) {
        operation(runner, step, scope);
    } else if (type.starts_with("list_")) {
        listStep<unknownListActivity>(runner, step, scope);
    } else {
        dictionaryStep<unknownDictionaryActivity>(runner, step, scope);
    }
}

void registerCollectionSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::collection, executeCollection);
    handlers.set(kCollectionTypes);
}

} // namespace vantrel
