// App/ActivityCatalog.cpp: decoding the catalog resource (all or nothing) and the catalog's look-ups.
#include "App/ActivityCatalog.h"

#include "App/AppResources.h"
#include "VantrelCore/Support/Numbers.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

// The catalog is a resource of a few hundred kilobytes; anything far larger is not one.
constexpr qint64 kLargestCatalogFile = qint64{16} << 20;

// Raised inside decoding only, and caught once in `fromJSONText`: one bad value empties the catalog.
struct Malformed {};

const JSONObject& objectOf(const JSONValue& value) {
    const JSONObject* object = value.asObject();
    if (!object) throw Malformed{};
    return *object;
}

// A value that is absent or null.
bool isMissing(const JSONValue* value) {
    return value == nullptr || value->isNull();
}

std::string requiredText(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    if (!value || !value->isString()) throw Malformed{};
    return *value->asString();
}

std::optional<std::string> optionalText(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    if (isMissing(value)) return std::nullopt;
    if (!value->isString()) throw Malformed{};
    return *value->asString();
}

std::int64_t requiredInteger(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    const std::optional<double> number = value ? value->asNumber() : std::nullopt;
    if (!number || !isWholeNumber(*number)) throw Malformed{};
    const std::optional<std::int64_t> whole = truncatedInt64(*number);
    if (!whole) throw Malformed{};
    return *whole;
}

const JSONValue::Array* optionalArray(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    if (isMissing(value)) return nullptr;
    if (!value->isArray()) throw Malformed{};
    return value->asArray();
}

CatalogEntry::Option decodeOption(const JSONValue& value) {
    const JSONObject& object = objectOf(value);
    return {requiredText(object, "value"), optionalText(object, "label")};
}

CatalogEntry::Field decodeField(const JSONValue& value) {
    const JSONObject& object = objectOf(value);
    CatalogEntry::Field field{requiredText(object, "key"), optionalText(object, "label"),
                              optionalText(object, "kind"), std::nullopt};
    if (const JSONValue::Array* options = optionalArray(object, "options")) {
        field.options.emplace();
        field.options->reserve(options->size());
        for (const JSONValue& option : *options)
            field.options->push_back(decodeOption(option));
    }
    return field;
}

CatalogEntry decodeEntry(const JSONValue& value) {
    const JSONObject& object = objectOf(value);
    CatalogEntry entry;
    entry.type = requiredText(object, "type");
    entry.name = requiredText(object, "name");
    entry.icon = requiredText(object, "icon");
    entry.color = requiredText(object, "color");
    entry.category = requiredText(object, "category");
    entry.categoryOrder = requiredInteger(object, "categoryOrder");
    entry.description = optionalText(object, "description");
    entry.helpInput = optionalText(object, "helpInput");
    entry.helpOutput = optionalText(object, "helpOutput");
    if (const JSONValue* defaults = object.find("defaults"); !isMissing(defaults)) {
        entry.defaults = objectOf(*defaults);
    }
    if (const JSONValue::Array* fields = optionalArray(object, "fields")) {
        entry.fields.emplace();
        entry.fields->reserve(fields->size());
        for (const JSONValue& field : *fields)
            entry.fields->push_back(decodeField(field));
    }
    return entry;
}

} // namespace

const ActivityCatalog& ActivityCatalog::shared() {
    static const ActivityCatalog catalog = load(AppResources::catalogPath());
    return catalog;
}

ActivityCatalog ActivityCatalog::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestCatalogFile) return {};
    const QByteArray bytes = file.read(kLargestCatalogFile + 1);
    if (bytes.size() > kLargestCatalogFile) return {};
    return fromJSONText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

ActivityCatalog ActivityCatalog::fromJSONText(std::string_view text) {
    ActivityCatalog catalog;
    try {
        const JSONValue document = JSONValue::parse(text);
        const JSONValue::Array* elements = document.asArray();
        if (!elements) return {};
        catalog.m_all.reserve(elements->size());
        for (const JSONValue& element : *elements)
            catalog.m_all.push_back(decodeEntry(element));
    } catch (const JSONParseError&) {
        return {};
    } catch (const Malformed&) {
        return {};
    }
    for (std::size_t i = 0; i < catalog.m_all.size(); ++i) {
        catalog.m_byType.try_emplace(catalog.m_all[i].type, i); // the first of a repeated type wins
    }
    return catalog;
}

const CatalogEntry* ActivityCatalog::find(std::string_view type) const {
    const auto found = m_byType.find(type);
    return found != m_byType.end() ? &m_all[found->second] : nullptr;
}

std::vector<CatalogCategory> ActivityCatalog::categories() const {
    std::vector<CatalogCategory> groups;
    std::unordered_map<std::string_view, std::size_t> groupOf;
    for (const CatalogEntry& entry : m_all) {
        const auto [at, isNew] = groupOf.try_emplace(entry.category, groups.size());
        if (isNew) groups.push_back({entry.category, {}});
        groups[at->second].entries.push_back(&entry);
    }
    // Only the first entry's order counts; a stable sort keeps groups of equal order as they appeared.
    std::stable_sort(groups.begin(), groups.end(), [](const CatalogCategory& a, const CatalogCategory& b) {
        return a.entries.front()->categoryOrder < b.entries.front()->categoryOrder;
    });
    return groups;
}

Activity ActivityCatalog::makeActivity(std::string_view type) const {
    const CatalogEntry* entry = find(type);
    Activity step(type, entry ? std::string_view(entry->name) : type,
                  entry && entry->defaults ? *entry->defaults : JSONObject{});
    step.setProperty("platform", JSONValue("macos"));
    return step;
}

} // namespace vantrel
