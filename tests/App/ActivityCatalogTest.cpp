// Tests of the catalog loader and look-ups over fixture catalogs: all or nothing, repeated types,
// category order and new steps.
#include "App/ActivityCatalog.h"

#include "AppTestHome.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// One catalog element as JSON text, with the given members replaced (a value of "" removes one).
std::string entryText(const std::string& type, const std::string& category = "Desktop", int order = 0,
                      const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::vector<std::pair<std::string, std::string>> members = {
        {"type", "\"" + type + "\""},
        {"name", "\"Name of " + type + "\""},
        {"icon", "\"Code\""},
        {"color", "\"#112233\""},
        {"category", "\"" + category + "\""},
        {"categoryOrder", std::to_string(order)},
    };
    for (const auto& [key, value] : changes) {
        bool replaced = false;
        for (auto& member : members) {
            if (member.first == key) {
                member.second = value;
                replaced = true;
            }
        }
        if (!replaced) members.emplace_back(key, value);
    }
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (value.empty()) continue;
        if (text.size() > 1) text += ",";
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

std::string catalogText(const std::vector<std::string>& entries) {
    std::string text = "[";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + entries[i];
    return text + "]";
}

std::vector<std::string> typesOf(const std::vector<const CatalogEntry*>& entries) {
    std::vector<std::string> types;
    for (const CatalogEntry* entry : entries)
        types.push_back(entry->type);
    return types;
}

TEST(ActivityCatalogTest, AnEntryDecodesEveryMember) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(catalogText(
        {entryText("read_file", "Files", 9,
                   {{"description", "\"Reads.\""},
                    {"helpInput", "\"A path.\""},
                    {"helpOutput", "null"},
                    {"defaults", R"({"encoding":"utf-8","count":3,"nested":{"a":[1,true,null]}})"},
                    {"fields", R"([{"key":"filePath","label":"File"},
                        {"key":"encoding","kind":"text","options":[{"value":"utf-8","label":"UTF-8"},{"value":"ascii"}]},
                        {"key":"bare","label":null,"options":null}])"},
                    {"unknownKey", "{\"ignored\":true}"}})}));
    ASSERT_EQ(catalog.all().size(), 1u);
    const CatalogEntry& entry = catalog.all()[0];
    EXPECT_EQ(entry.type, "read_file");
    EXPECT_EQ(entry.name, "Name of read_file");
    EXPECT_EQ(entry.icon, "Code");
    EXPECT_EQ(entry.color, "#112233");
    EXPECT_EQ(entry.category, "Files");
    EXPECT_EQ(entry.categoryOrder, 9);
    EXPECT_EQ(entry.description, "Reads.");
    EXPECT_EQ(entry.helpInput, "A path.");
    EXPECT_EQ(entry.helpOutput, std::nullopt);
    ASSERT_TRUE(entry.defaults);
    EXPECT_EQ(JSONValue(*entry.defaults),
              JSONValue::parse(R"({"encoding":"utf-8","count":3,"nested":{"a":[1,true,null]}})"));
    const std::vector<CatalogEntry::Field> expected = {
        {"filePath", "File", std::nullopt, std::nullopt},
        {"encoding", std::nullopt, "text",
         std::vector<CatalogEntry::Option>{{"utf-8", "UTF-8"}, {"ascii", std::nullopt}}},
        {"bare", std::nullopt, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(entry.fields, expected);
}

// One element of the wrong shape empties the whole catalog.
TEST(ActivityCatalogTest, OneBadElementEmptiesTheCatalog) {
    const std::string good = entryText("click");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MissingCategoryOrder", entryText("log", "Flow", 1, {{"categoryOrder", ""}})},
        {"NameIsANumber", entryText("log", "Flow", 1, {{"name", "7"}})},
        {"NullRequiredText", entryText("log", "Flow", 1, {{"icon", "null"}})},
        {"OrderIsText", entryText("log", "Flow", 1, {{"categoryOrder", "\"1\""}})},
        {"OrderHasAFraction", entryText("log", "Flow", 1, {{"categoryOrder", "1.5"}})},
        {"OrderBeyond64Bits", entryText("log", "Flow", 1, {{"categoryOrder", "1e19"}})},
        {"DescriptionIsABool", entryText("log", "Flow", 1, {{"description", "true"}})},
        {"DefaultsIsAnArray", entryText("log", "Flow", 1, {{"defaults", "[]"}})},
        {"FieldsIsAnObject", entryText("log", "Flow", 1, {{"fields", "{}"}})},
        {"FieldWithoutKey", entryText("log", "Flow", 1, {{"fields", R"([{"label":"x"}])"}})},
        {"OptionWithoutValue",
         entryText("log", "Flow", 1, {{"fields", R"([{"key":"k","options":[{"label":"x"}]}])"}})},
        {"ElementIsNotAnObject", "\"log\""},
    };
    for (const auto& [name, bad] : cases) {
        SCOPED_TRACE(name);
        const ActivityCatalog catalog = ActivityCatalog::fromJSONText(catalogText({good, bad, good}));
        EXPECT_TRUE(catalog.all().empty());
        EXPECT_EQ(catalog.find("click"), nullptr);
    }
    for (const char* text : {"", "{ not json", "{}", "null", "[1,2"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ActivityCatalog::fromJSONText(text).all().empty());
    }
}

TEST(ActivityCatalogTest, AnEmptyArrayGivesAnEmptyCatalog) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText("[]");
    EXPECT_TRUE(catalog.all().empty());
    EXPECT_TRUE(catalog.categories().empty());
}

TEST(ActivityCatalogTest, TheFirstOfARepeatedTypeIsFoundAndBothAreListed) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(
        catalogText({entryText("click", "Desktop", 0, {{"name", "\"First\""}}),
                     entryText("click", "Desktop", 0, {{"name", "\"Second\""}})}));
    ASSERT_NE(catalog.find("click"), nullptr);
    EXPECT_EQ(catalog.find("click")->name, "First");
    EXPECT_EQ(catalog.all().size(), 2u);
    ASSERT_EQ(catalog.categories().size(), 1u);
    EXPECT_EQ(catalog.categories()[0].entries.size(), 2u);
    EXPECT_EQ(catalog.find("Click"), nullptr); // exact comparison
}

TEST(ActivityCatalogTest, CategoriesAreOrderedByTheirFirstEntry) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(catalogText({
        entryText("a1", "Later", 1), entryText("b1", "Sooner", 0),
        entryText("a2", "Later", -5), // a later entry's order does not move its category
        entryText("c1", "Tied", 7), entryText("d1", "AlsoTied", 7), entryText("b2", "Sooner", 99),
        entryText("e1", "later", -1), // category names are compared exactly
    }));
    const std::vector<CatalogCategory> groups = catalog.categories();
    std::vector<std::string> order;
    for (const CatalogCategory& group : groups)
        order.push_back(group.name);
    EXPECT_EQ(order, (std::vector<std::string>{"later", "Sooner", "Later", "Tied", "AlsoTied"}));
    EXPECT_EQ(typesOf(groups[1].entries), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(typesOf(groups[2].entries), (std::vector<std::string>{"a1", "a2"}));
}

TEST(ActivityCatalogTest, NewStepsTakeNameAndDefaultsAndAreMarkedAsMadeHere) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(catalogText(
        {entryText("delay", "Flow", 3,
                   {{"name", "\"Wait\""}, {"defaults", R"({"duration":1000,"platform":"windows"})"}}),
         entryText("comment", "Flow", 3)}));
    const Activity wait = catalog.makeActivity("delay");
    EXPECT_EQ(wait.type(), "delay");
    EXPECT_EQ(wait.name(), "Wait");
    EXPECT_EQ(JSONValue(wait.properties()), JSONValue::parse(R"({"duration":1000,"platform":"macos"})"));
    EXPECT_EQ(wait.id().size(), 36u);
    EXPECT_NE(catalog.makeActivity("delay").id(), wait.id());

    const Activity comment = catalog.makeActivity("comment");
    EXPECT_EQ(JSONValue(comment.properties()), JSONValue::parse(R"({"platform":"macos"})"));

    const Activity unknown = catalog.makeActivity("teleport");
    EXPECT_EQ(unknown.type(), "teleport");
    EXPECT_EQ(unknown.name(), "teleport");
    EXPECT_EQ(JSONValue(unknown.properties()), JSONValue::parse(R"({"platform":"macos"})"));
    EXPECT_EQ(ActivityCatalog().makeActivity("click").name(), "click");
}

TEST(ActivityCatalogTest, LoadingReadsAFileOrGivesAnEmptyCatalog) {
    const apptest::AppTestHome home;
    apptest::writeText(home / "catalog.json", catalogText({entryText("log")}));
    EXPECT_EQ(ActivityCatalog::load(QString::fromStdString(home / "catalog.json")).all().size(), 1u);
    EXPECT_TRUE(ActivityCatalog::load(QString::fromStdString(home / "missing.json")).all().empty());
    EXPECT_TRUE(ActivityCatalog::load(QString::fromStdString(home.root())).all().empty()); // a folder
}

} // namespace
} // namespace vantrel
