// tests/Runner/StepTypesTest.cpp: the table of step types keeps the rules its flags stand for, and lists
// exactly the types the shipped catalog offers.
#include "VantrelCore/Runner/StepTypes.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/ActivitySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {
namespace {

// The catalog the application ships, one entry per type it offers.
std::set<std::string> catalogTypes() {
    const JSONValue catalog = JSONValue::parse(
        testsupport::readBytes(std::string(testsupport::kSourceDir) + "/Resources/activity-catalog.json"));
    std::set<std::string> types;
    const auto* entries = catalog.asArray();
    if (entries == nullptr) return types;
    for (const JSONValue& entry : *entries) {
        const JSONValue* type = entry["type"];
        if (type != nullptr && type->asString() != nullptr) types.insert(*type->asString());
    }
    return types;
}

TEST(StepTypesTest, EverySupportedTypeHasAFamilyAndACatalogEntry) {
    const std::set<std::string> catalog = catalogTypes();
    ASSERT_FALSE(catalog.empty());
    std::set<std::string> supported;
    for (const StepType& row : StepTypes::all()) {
        SCOPED_TRACE(row.name);
        // A row's family is a handler; the session is where the browser routing sends steps, no row's.
        EXPECT_LT(static_cast<std::size_t>(row.family), static_cast<std::size_t>(StepFamily::browserSession));
        if (row.isSupported) supported.emplace(row.name);
        // Prefix rows are routes, never supported types of their own.
        EXPECT_FALSE(row.isPrefix && row.isSupported);
        if (!row.isPrefix) {
            EXPECT_TRUE(row.isSupported);
        }
    }
    EXPECT_EQ(supported, catalog);
    EXPECT_EQ(ActivitySupport::supported().size(), catalog.size());
    EXPECT_TRUE(StepTypes::isSupported("list_files"));
    EXPECT_FALSE(StepTypes::isSupported("list_"));
    EXPECT_FALSE(StepTypes::isSupported("list_frobnicate"));
    EXPECT_FALSE(StepTypes::isSupported("Click"));
    EXPECT_FALSE(StepTypes::isSupported(""));
}

// What each flag means, as a rule over the row's other facts: a row that breaks one is a wrong row.
TEST(StepTypesTest, EveryFlagKeepsItsRule) {
    const auto isControlFlow = [](StepFamily family) {
        return family == StepFamily::condition || family == StepFamily::loop ||
               family == StepFamily::forEachRow || family == StepFamily::tryCatch;
    };
    for (const StepType& row : StepTypes::all()) {
        SCOPED_TRACE(row.name);
        const bool desktop = row.family == StepFamily::desktop;
        // Acting on other applications is the desktop family's; the gap after a step is for the input
        // it posted to them.
        if (row.needsAccessibility || row.isTargeted || row.isUserInterface) {
            EXPECT_TRUE(desktop);
        }
        if (row.isUserInterface) {
            EXPECT_TRUE(row.needsAccessibility);
        }
        // The pre-run check asks a pointer type for its target.
        if (row.targetCheck != TargetCheck::none) {
            EXPECT_TRUE(row.isTargeted && row.isUserInterface);
        }
        // Inside Open Browser: a desktop step decides by its own target; the browser's own steps and
        // navigation always go to the session, and a browser-only step nowhere else.
        if (row.browserRoute == BrowserRoute::byTarget) {
            EXPECT_TRUE(desktop && row.needsAccessibility);
        }
        if (row.isBrowserTarget()) {
            EXPECT_TRUE(row.family == StepFamily::browserOnly || row.family == StepFamily::navigateURL);
        }
        if (row.family == StepFamily::browserOnly) {
            EXPECT_TRUE(row.isBrowserTarget());
        }
        // Lite edits a type as Advanced does only through a form of its own.
        if (row.isLiteVisible) {
            EXPECT_TRUE(row.hasOwnEditor());
        }
        // Containers: their own list is "children", their time is their steps', and the control-flow
        // ones show their branches even empty.
        EXPECT_EQ(row.childScope != ChildScope::none,
                  std::any_of(row.branches.begin(), row.branches.end(),
                              [](const StepBranch& branch) { return branch.key == "children"; }));
        if (!row.branches.empty()) {
            EXPECT_TRUE(row.isUnbudgeted);
        }
        EXPECT_EQ(row.showsEmptyBranches, isControlFlow(row.family));
        if (isControlFlow(row.family)) {
            EXPECT_FALSE(row.branches.empty());
        }
        EXPECT_EQ(row.childScope == ChildScope::loop,
                  row.family == StepFamily::loop || row.family == StepFamily::forEachRow);
        EXPECT_EQ(row.childScope == ChildScope::browser, row.family == StepFamily::browserScope);
        if (row.childScope == ChildScope::application) {
            EXPECT_TRUE(desktop);
        }
        // A prefix row routes unknown types to their family and carries nothing else.
        if (row.isPrefix) {
            EXPECT_FALSE(row.needsAccessibility || row.isTargeted || row.isLiteVisible ||
                         row.hasOwnEditor() || row.showsEmptyBranches || row.isUserInterface ||
                         row.isUnbudgeted);
            EXPECT_TRUE(row.branches.empty());
        }
    }
}

// A form built by hand is built for one type: two types sharing one would show each other's rows.
TEST(StepTypesTest, EachHandBuiltFormBelongsToOneType) {
    std::map<EditorForm, std::vector<std::string_view>> owners;
    for (const StepType& row : StepTypes::all()) {
        if (row.hasOwnEditor()) owners[row.editorForm].push_back(row.name);
    }
    for (const auto& [form, types] : owners) {
        SCOPED_TRACE(types.front());
        EXPECT_EQ(types.size(), 1u);
    }
    // Every form but the generic one (the last form, `comment`, counts them) has its type.
    EXPECT_EQ(owners.size(), static_cast<std::size_t>(EditorForm::comment));
}

TEST(StepTypesTest, TypesNoRowNamesCarryNoFlag) {
    for (const std::string_view type : {"list_", "datetime_unknown", "", "Click", "double_click", "list"}) {
        SCOPED_TRACE(type);
        const StepType& row = StepTypes::of(type);
        EXPECT_FALSE(row.needsAccessibility || row.isTargeted || row.isLiteVisible || row.hasOwnEditor() ||
                     row.showsEmptyBranches || row.isUserInterface || row.isUnbudgeted ||
                     row.isBrowserTarget());
        EXPECT_TRUE(row.branches.empty());
    }
}

struct BranchCase {
    std::string type;
    std::vector<StepBranch> branches;
    ChildScope childScope;
};

TEST(StepTypesTest, BranchesAndChildScopesByExactType) {
    const BranchCase cases[] = {
        {"if", {{"thenBranch", "Then"}, {"elseBranch", "Else"}}, ChildScope::none},
        {"try_catch", {{"tryBlock", "Try"}, {"catchBlock", "Catch"}}, ChildScope::none},
        {"loop", {{"children", "Do"}}, ChildScope::loop},
        {"for_each_row", {{"children", "Do"}}, ChildScope::loop},
        {"open_browser", {{"children", "In the browser"}}, ChildScope::browser},
        {"open_application", {{"children", "In the app"}}, ChildScope::application},
        {"app", {{"children", "In the app"}}, ChildScope::application},
        {"app_scope", {{"children", "In the app"}}, ChildScope::application},
        {"If", {}, ChildScope::none},
        {"click", {}, ChildScope::none},
        {"", {}, ChildScope::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const StepType& row = StepTypes::of(c.type);
        EXPECT_EQ(std::vector<StepBranch>(row.branches.begin(), row.branches.end()), c.branches);
        EXPECT_EQ(row.childScope, c.childScope);
    }
}

TEST(StepTypesTest, IndexOfFindsEveryRowAndNotTheUnknownOne) {
    const auto rows = StepTypes::all();
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(StepTypes::indexOf(rows[i]), i) << rows[i].name;
    EXPECT_EQ(StepTypes::indexOf(StepTypes::of("teleport")), std::nullopt);
}

TEST(StepTypesTest, EveryExactNameIsListedOnce) {
    std::set<std::string_view> seen;
    for (const StepType& row : StepTypes::all()) {
        EXPECT_TRUE(seen.insert(row.name).second) << row.name;
        EXPECT_FALSE(row.name.empty());
    }
}

struct RouteCase {
    std::string type;
    StepFamily family;
};

// Types that no exact row names: a prefix takes those of its family, anything else goes to the desktop
// handler, which reports what it does not know. Exact rows win over prefixes ("list_files" is a file
// step), and names are compared exactly.
TEST(StepTypesTest, TypesOutsideTheTableRouteByPrefixOrToTheDesktop) {
    const std::vector<RouteCase> cases = {
        {"list_files", StepFamily::fileData},
        {"list_frobnicate", StepFamily::collection},
        {"list_", StepFamily::collection},
        {"dict_anything", StepFamily::collection},
        {"datetime_unknown", StepFamily::date},
        {"datatable_unknown", StepFamily::table},
        {"teleport", StepFamily::desktop},
        {"Comment", StepFamily::desktop},
        {"listx", StepFamily::desktop},
        {"List_x", StepFamily::desktop},
        {"", StepFamily::desktop},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(StepTypes::of(c.type).family, c.family);
    }
    // Every exact row is found as itself, whatever prefix its name begins with.
    for (const StepType& row : StepTypes::all()) {
        if (!row.isPrefix) {
            EXPECT_EQ(&StepTypes::of(row.name), &row) << row.name;
        }
    }
}

} // namespace
} // namespace vantrel
