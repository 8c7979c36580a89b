// fuzz/ActivityCatalogFuzz.cpp: the activity catalog read from JSON text, and the step editor's field
// schemas worked out from it. A catalog that loads finds every type it lists at the type's first entry,
// groups each entry exactly once, and, written back as JSON, reads back as the same entries; the fields
// of each type never show a hidden key and are choices exactly when they have choices.
#include "App/ActivityCatalog.h"
#include "App/ActivityFields.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

using namespace vantrel;

namespace {

void setText(JSONObject& object, std::string_view key, const std::optional<std::string>& text) {
    if (text) object.set(key, *text);
}

// The catalog's text as the catalog file spells it; optional members left out when empty.
std::string written(const ActivityCatalog& catalog) {
    JSONValue::Array entries;
    for (const CatalogEntry& entry : catalog.all()) {
        JSONObject object{{"type", entry.type},         {"name", entry.name},
                          {"icon", entry.icon},         {"color", entry.color},
                          {"category", entry.category}, {"categoryOrder", entry.categoryOrder}};
        setText(object, "description", entry.description);
        setText(object, "helpInput", entry.helpInput);
        setText(object, "helpOutput", entry.helpOutput);
        if (entry.defaults) object.set("defaults", *entry.defaults);
        if (entry.fields) {
            JSONValue::Array fields;
            for (const CatalogEntry::Field& field : *entry.fields) {
                JSONObject shown{{"key", field.key}};
                setText(shown, "label", field.label);
                setText(shown, "kind", field.kind);
                if (field.options) {
                    JSONValue::Array options;
                    for (const CatalogEntry::Option& option : *field.options) {
                        JSONObject choice{{"value", option.value}};
                        setText(choice, "label", option.label);
                        options.emplace_back(std::move(choice));
                    }
                    shown.set("options", std::move(options));
                }
                fields.emplace_back(std::move(shown));
            }
            object.set("fields", std::move(fields));
        }
        entries.emplace_back(std::move(object));
    }
    return JSONValue(std::move(entries)).encoded();
}

void checkFields(const CatalogEntry& entry, const ActivityCatalog& catalog) {
    const std::vector<ActivityField> shown = ActivityFields::fields(entry.type, catalog);
    for (const ActivityField& field : shown) {
        fuzz::check(!ActivityFields::hidden().contains(field.key), "no hidden key is shown", field.key);
        fuzz::check((field.kind == ActivityField::Kind::options) == !field.options.empty(),
                    "a field is a choice exactly when it has choices", field.key);
        const bool listed =
            entry.fields && std::any_of(entry.fields->begin(), entry.fields->end(),
                                        [&](const CatalogEntry::Field& f) { return f.key == field.key; });
        const auto added = ActivityFields::extra().find(entry.type);
        const bool extra = added != ActivityFields::extra().end() &&
                           std::any_of(added->second.begin(), added->second.end(),
                                       [&](const ActivityField& f) { return f.key == field.key; });
        fuzz::check(listed || extra, "every shown field comes from the catalog or the fixed extras",
                    field.key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(fuzz::bytes(data, size));
    const std::vector<CatalogEntry>& all = catalog.all();

    std::set<std::string_view> types;
    for (std::size_t index = 0; index < all.size(); ++index) {
        const CatalogEntry* found = catalog.find(all[index].type);
        fuzz::check(found != nullptr, "every listed type is found", all[index].type);
        const auto first = std::find_if(all.begin(), all.end(),
                                        [&](const CatalogEntry& e) { return e.type == all[index].type; });
        fuzz::check(found == &*first, "a repeated type finds its first entry", all[index].type);
        if (types.insert(all[index].type).second) checkFields(all[index], catalog);
    }

    std::size_t grouped = 0;
    std::set<std::string_view> names;
    std::int64_t lastOrder = INT64_MIN;
    for (const CatalogCategory& category : catalog.categories()) {
        fuzz::check(!category.entries.empty(), "no category is empty", category.name);
        fuzz::check(names.insert(category.name).second, "each category is listed once", category.name);
        fuzz::check(category.entries.front()->categoryOrder >= lastOrder,
                    "categories follow the order of their first entries", category.name);
        lastOrder = category.entries.front()->categoryOrder;
        for (const CatalogEntry* entry : category.entries)
            fuzz::check(entry->category == category.name, "an entry is grouped under its category",
                        entry->type);
        grouped += category.entries.size();
    }
    fuzz::check(grouped == all.size(), "every entry is grouped exactly once");

    if (all.empty()) return 0;
    const std::string text = written(catalog);
    const ActivityCatalog again = ActivityCatalog::fromJSONText(text);
    fuzz::check(again.all() == all, "a loaded catalog written back reads back as the same entries", text,
                written(again));
    return 0;
}
