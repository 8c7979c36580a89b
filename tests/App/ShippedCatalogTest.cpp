// Tests of the activity catalog the application ships, read through the real loader from the resource
// compiled into the program.
#include "App/ActivityCatalog.h"
#include "App/ActivityFields.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/ActivitySupport.h"
#include "VantrelCore/Runner/StepTypes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// The types whose step editor rows are built by hand; the catalog lists no fields for them.
bool isHandBuilt(std::string_view type) {
    return StepTypes::of(type).hasOwnEditor();
}

// The types that take no properties at all.
const std::set<std::string> kWithoutProperties = {"break", "continue"};

bool isColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

const ActivityCatalog& catalog() {
    return ActivityCatalog::shared();
}

TEST(ShippedCatalogTest, ListsEverySupportedTypeExactlyOnce) {
    ASSERT_FALSE(catalog().all().empty());
    std::map<std::string, int> counts;
    for (const CatalogEntry& entry : catalog().all())
        ++counts[entry.type];
    std::map<std::string, int> expected;
    for (const std::string_view type : ActivitySupport::supported())
        expected[std::string(type)] = 1;
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(catalog().all().size(), 86u);
}

TEST(ShippedCatalogTest, EveryEntryHasItsLookAndHelp) {
    std::set<std::string> names;
    for (const CatalogEntry& entry : catalog().all()) {
        SCOPED_TRACE(entry.type);
        EXPECT_FALSE(entry.name.empty());
        EXPECT_TRUE(names.insert(entry.name).second) << "repeated name " << entry.name;
        EXPECT_TRUE(isColor(entry.color)) << entry.color;
        for (const auto* help : {&entry.description, &entry.helpInput, &entry.helpOutput}) {
            ASSERT_TRUE(help->has_value());
            EXPECT_FALSE((*help)->empty());
            EXPECT_TRUE((*help)->ends_with('.')) << **help;
        }
        if (entry.defaults) {
            EXPECT_FALSE(entry.defaults->contains("platform"));
        }
    }
}

TEST(ShippedCatalogTest, EachCategoryHasOneOrderOfItsOwn) {
    std::map<std::string, std::int64_t> orderOf;
    std::map<std::int64_t, std::string> categoryOf;
    for (const CatalogEntry& entry : catalog().all()) {
        SCOPED_TRACE(entry.type);
        const auto [known, isNew] = orderOf.try_emplace(entry.category, entry.categoryOrder);
        EXPECT_EQ(known->second, entry.categoryOrder) << entry.category;
        const auto [owner, isNewOrder] = categoryOf.try_emplace(entry.categoryOrder, entry.category);
        EXPECT_EQ(owner->second, entry.category) << entry.categoryOrder;
    }
    EXPECT_GE(orderOf.size(), 12u);
    EXPECT_EQ(catalog().categories().size(), orderOf.size());
}

TEST(ShippedCatalogTest, FieldsAreWellFormed) {
    for (const CatalogEntry& entry : catalog().all()) {
        SCOPED_TRACE(entry.type);
        if (!entry.fields) continue;
        EXPECT_FALSE(isHandBuilt(entry.type)) << "hand-built rows need no fields";
        std::set<std::string> keys;
        for (const CatalogEntry::Field& field : *entry.fields) {
            SCOPED_TRACE(field.key);
            EXPECT_TRUE(keys.insert(field.key).second) << "repeated key";
            EXPECT_FALSE(ActivityFields::hidden().contains(field.key));
            const bool keptRegion = entry.type == "screenshot" && (field.key == "x" || field.key == "y");
            if (StepTypes::of(entry.type).isTargeted && !keptRegion) {
                EXPECT_FALSE(ActivityFields::targetKeys().contains(field.key));
            }
            EXPECT_TRUE(field.label && !field.label->empty());
            EXPECT_TRUE(!field.kind || *field.kind == "number" || *field.kind == "json") << *field.kind;
            if (field.options) {
                EXPECT_FALSE(field.options->empty());
                std::set<std::string> values;
                for (const CatalogEntry::Option& option : *field.options) {
                    EXPECT_TRUE(values.insert(option.value).second) << "repeated option " << option.value;
                    EXPECT_TRUE(option.label && !option.label->empty());
                }
            }
        }
    }
}

TEST(ShippedCatalogTest, EveryTypeWithoutHandBuiltRowsHasFields) {
    int withFields = 0;
    for (const std::string_view type : ActivitySupport::supported()) {
        SCOPED_TRACE(type);
        if (isHandBuilt(type)) continue;
        const bool expectsFields = !kWithoutProperties.contains(std::string(type));
        EXPECT_EQ(!ActivityFields::fields(type).empty(), expectsFields);
        ++withFields;
    }
    EXPECT_EQ(withFields, 70);
}

// A new step of each type, placed where such a step may stand, is ready to run as far as the pre-run
// check can tell.
TEST(ShippedCatalogTest, ANewStepOfEveryTypeHasNoBlockingFinding) {
    for (const std::string_view typeView : ActivitySupport::supported()) {
        const std::string type(typeView);
        SCOPED_TRACE(type);
        Activity step = catalog().makeActivity(type);
        EXPECT_EQ(step.name(), catalog().find(type)->name);
        Workflow workflow("Check");
        if (StepTypes::isBrowserOnly(type)) {
            Activity browser = catalog().makeActivity("open_browser");
            browser.setChildren("children", {step});
            workflow.activities = {browser};
        } else if (type == "break" || type == "continue") {
            Activity loop = catalog().makeActivity("loop");
            loop.setChildren("children", {step});
            workflow.activities = {loop};
        } else {
            workflow.activities = {step};
        }
        for (const RunIssue& issue : ActivitySupport::issues(workflow))
            EXPECT_FALSE(issue.blocking) << issue.message;
    }
}

} // namespace
} // namespace vantrel
