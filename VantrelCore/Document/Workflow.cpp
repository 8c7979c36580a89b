// Document/Workflow.cpp: a new document, and reading and writing the workflow file.
#include "VantrelCore/Document/Workflow.h"

#include "VantrelCore/Support/Files.h"

#include <utility>
#include <vector>

namespace vantrel {

Workflow::Workflow(std::string_view name, std::vector<Activity> activities)
    : raw({{"format", std::string(format)},
           {"version", 1},
           {"name", std::string(name)},
           {"variables", JSONValue::Array{}}})
    , activities(std::move(activities)) {}

std::string Workflow::name() const {
    if (const JSONValue* value = raw.find("name")) {
        if (auto text = value->stringValue()) return std::move(*text);
    }
    return "Untitled";
}

void Workflow::setName(std::string_view name) {
    raw.set("name", std::string(name));
}

std::string Workflow::encoded() const {
    JSONObject object = raw;
    object.set("format", std::string(format));
    if (!object.contains("version")) object.set("version", 1);
    // The steps are written where they are: copying them into one value first doubled the memory and
    // most of the time of saving a large project.
    std::vector<const JSONObject*> steps;
    steps.reserve(activities.size());
    for (const Activity& step : activities)
        steps.push_back(&step.raw());
    return JSONValue::encodedObjectWithArray(object, "activities", steps, true);
}

Workflow Workflow::decode(std::string_view bytes) {
    return fromJSON(JSONValue::parse(bytes));
}

Workflow Workflow::fromJSON(JSONValue value) {
    JSONObject* object = value.asObject();
    if (!object) throw WorkflowLoadError();
    if (!object->contains("activities")) {
        // Some files wrap the document in a "workflow" member; what lies beside it is not kept.
        if (JSONValue* inner = object->find("workflow"); inner && inner->isObject()) {
            JSONObject unwrapped = std::move(*inner->asObject());
            *object = std::move(unwrapped);
        }
    }
    JSONValue* list = object->find("activities");
    if (!list || !list->isArray()) throw WorkflowLoadError();
    JSONValue::Array elements = std::move(*list->asArray());
    object->erase("activities");

    // The defaults of a new document fill what the file lacks; the file's own members win, even a
    // "name" without a text form (which then reads as "Untitled").
    Workflow workflow;
    for (auto& [key, member] : *object)
        workflow.raw.set(key, std::move(member));

    workflow.activities.reserve(elements.size());
    for (JSONValue& element : elements) {
        if (JSONObject* step = element.asObject()) workflow.activities.emplace_back(std::move(*step));
    }
    return workflow;
}

std::size_t Workflow::hash() const {
    auto combine = [](std::size_t seed, std::size_t value) {
        return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    };
    std::size_t seed = combine(JSONValue(raw).hash(), activities.size());
    for (const Activity& step : activities)
        seed = combine(seed, step.hash());
    return seed;
}

void Workflow::save(std::string_view path) const {
    writeFileAtomically(path, encoded());
}

} // namespace vantrel
