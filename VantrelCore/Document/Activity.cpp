// Document/Activity.cpp: the step object's accessors, child lists and deep copy.
#include "VantrelCore/Document/Activity.h"

#include "VantrelCore/Support/UUID.h"

#include <atomic>
#include <utility>

namespace vantrel {
namespace {

std::string textOf(const JSONObject& object, std::string_view key) {
    if (const JSONValue* value = object.find(key)) {
        if (auto text = value->stringValue()) return std::move(*text);
    }
    return {};
}

bool isArrayMember(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    return value && value->isArray();
}

// The objects of an array, each normalised as a step; other elements are skipped.
std::vector<Activity> stepsOf(const JSONValue* array) {
    std::vector<Activity> steps;
    if (!array || !array->isArray()) return steps;
    for (const JSONValue& element : *array->asArray()) {
        if (const JSONObject* object = element.asObject()) steps.emplace_back(*object);
    }
    return steps;
}

JSONObject duplicatedObject(const JSONObject& original) {
    JSONObject copy = original;
    copy.set("id", makeUUID());
    for (std::string_view key : Activity::childKeys) {
        JSONValue* list = copy.find(key);
        if (!list || !list->isArray()) continue;
        JSONValue::Array copies;
        for (const JSONValue& element : *list->asArray()) {
            // Each nested copy is normalised like the top one, so it gains "properties" when missing.
            if (const JSONObject* child = element.asObject())
                copies.emplace_back(Activity(duplicatedObject(*child)).raw());
        }
        *list = JSONValue(std::move(copies));
    }
    return copy;
}

} // namespace

Activity::Activity(JSONObject raw)
    : m_raw(std::make_shared<JSONObject>(std::move(raw))) {
    const JSONValue* id = m_raw->find("id");
    std::optional<std::string> idText = id ? id->stringValue() : std::nullopt;
    if (!idText || idText->empty()) m_raw->set("id", makeUUID());
    const JSONValue* properties = m_raw->find("properties");
    if (!properties || !properties->isObject()) m_raw->set("properties", JSONObject{});
}

Activity::Activity(std::string_view type, std::string_view name, JSONObject properties)
    : m_raw(std::make_shared<JSONObject>(JSONObject{{"id", makeUUID()},
                                                    {"type", std::string(type)},
                                                    {"name", std::string(name)},
                                                    {"properties", std::move(properties)}})) {}

const JSONObject& Activity::emptyRaw() {
    static const JSONObject empty;
    return empty;
}

void Activity::setRaw(JSONObject raw) {
    m_raw = std::make_shared<JSONObject>(std::move(raw));
}

JSONObject& Activity::writableRaw() {
    if (!m_raw) {
        m_raw = std::make_shared<JSONObject>();
    } else if (m_raw.use_count() != 1) {
        m_raw = std::make_shared<JSONObject>(std::as_const(*m_raw));
    } else {
        // The last other holder may have let go on another thread just now: its reads of the object
        // must be ordered before the writes that follow (the count itself is read relaxed).
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *m_raw;
}

std::string Activity::id() const {
    return textOf(raw(), "id");
}
std::string Activity::type() const {
    return textOf(raw(), "type");
}
std::string Activity::name() const {
    return textOf(raw(), "name");
}
void Activity::setName(std::string_view name) {
    writableRaw().set("name", std::string(name));
}

JSONObject Activity::properties() const {
    const JSONValue* properties = raw().find("properties");
    if (properties && properties->isObject()) return *properties->asObject();
    return {};
}

void Activity::setProperties(JSONObject properties) {
    writableRaw().set("properties", std::move(properties));
}

const JSONValue* Activity::property(std::string_view key) const {
    if (const JSONValue* properties = raw().find("properties")) {
        if (const JSONObject* object = properties->asObject()) {
            if (const JSONValue* value = object->find(key)) return value;
        }
    }
    return raw().find(key);
}

void Activity::setProperty(std::string_view key, std::optional<JSONValue> value) {
    JSONObject properties = this->properties();
    if (value)
        properties.set(key, std::move(*value));
    else
        properties.erase(key);
    writableRaw().set("properties", std::move(properties));
}

bool Activity::enabled() const {
    if (const JSONValue* disabled = raw().find("isDisabled")) {
        if (disabled->boolValue() == true) return false;
    }
    if (const JSONValue* enabled = raw().find("enabled")) {
        if (auto flag = enabled->boolValue()) return *flag;
    }
    return true;
}

void Activity::setEnabled(bool enabled) {
    writableRaw().erase("enabled");
    if (enabled)
        writableRaw().erase("isDisabled");
    else
        writableRaw().set("isDisabled", true);
}

std::optional<std::string> Activity::visualGroupId() const {
    if (const JSONValue* value = raw().find("visualGroupId")) return value->stringValue();
    return std::nullopt;
}

void Activity::setVisualGroupId(std::optional<std::string_view> groupId) {
    if (groupId)
        writableRaw().set("visualGroupId", std::string(*groupId));
    else
        writableRaw().erase("visualGroupId");
}

std::vector<std::string_view> Activity::presentChildKeys() const {
    std::vector<std::string_view> keys;
    for (std::string_view key : childKeys) {
        if (isArrayMember(raw(), key)) keys.push_back(key);
    }
    return keys;
}

std::vector<Activity> Activity::scopeChildren() const {
    if (isArrayMember(raw(), "activities")) return stepsOf(raw().find("activities"));
    if (isArrayMember(raw(), "children")) return stepsOf(raw().find("children"));
    if (const JSONValue* scope = raw().find("scope")) return stepsOf((*scope)["activities"]);
    return {};
}

std::vector<Activity> Activity::children(std::string_view key) const {
    if (key == "children") return scopeChildren();
    return stepsOf(raw().find(key));
}

void Activity::setChildren(std::string_view key, const std::vector<Activity>& steps) {
    JSONValue::Array list;
    list.reserve(steps.size());
    for (const Activity& step : steps)
        list.emplace_back(step.raw());
    if (key == "children" && !raw().contains("children") && isArrayMember(raw(), "activities"))
        key = "activities";
    writableRaw().set(key, std::move(list));
}

std::size_t Activity::hash() const {
    return JSONValue(raw()).hash();
}

Activity Activity::duplicated() const {
    return Activity(duplicatedObject(raw()));
}

} // namespace vantrel
