// tests/Runner/StepTypesTest.cpp: the table of step types against the type lists the runner, the pre-run
// check and the browser routing are built on.
#include "VantrelCore/Runner/StepTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {
namespace {

using Names = std::vector<std::string_view>;

template <typename Predicate> Names rowsWhere(Predicate predicate) {
    Names names;
    for (const StepType& row : StepTypes::all()) {
        if (predicate(row)) names.push_back(row.name);
    }
    return names;
}

std::set<std::string_view> asSet(const Names& names) {
    return {names.begin(), names.end()};
}

TEST(StepTypesTest, SupportedTypesInTheirFixedOrder) {
    const Names expected = {"app",
                            "app_scope",
                            "click",
                            "type",
                            "hover",
                            "scroll",
                            "hotkey",
                            "delay",
                            "get_element",
                            "wait_element",
                            "read_text",
                            "comment",
                            "log",
                            "set_variable",
                            "math_operation",
                            "get_env",
                            "read_file",
                            "write_file",
                            "list_files",
                            "if",
                            "loop",
                            "try_catch",
                            "break",
                            "continue",
                            "breakpoint",
                            "string_operation",
                            "regex",
                            "list_add_item",
                            "list_remove_item",
                            "list_get_item",
                            "list_length",
                            "list_clear",
                            "list_contains",
                            "dict_set_key",
                            "dict_get_key",
                            "dict_remove_key",
                            "dict_get_keys",
                            "dict_contains_key",
                            "datetime_now",
                            "datetime_format",
                            "datetime_add",
                            "datetime_diff",
                            "datetime_parse",
                            "datatable_create",
                            "datatable_add_row",
                            "datatable_get_row",
                            "datatable_get_cell",
                            "datatable_set_cell",
                            "datatable_filter",
                            "datatable_sort",
                            "for_each_row",
                            "file_operation",
                            "json_operation",
                            "csv_operation",
                            "parse_data",
                            "http_request",
                            "drag_drop",
                            "wait_window",
                            "focus_window",
                            "window_action",
                            "close_application",
                            "open_application",
                            "clipboard",
                            "run_command",
                            "run_script",
                            "excel_read",
                            "excel_write",
                            "database_query",
                            "send_email",
                            "read_email",
                            "message_box",
                            "input_dialog",
                            "wait_for_input",
                            "screenshot",
                            "open_browser",
                            "navigate_url",
                            "browser_action",
                            "invoke_workflow",
                            "get_credential",
                            "set_value",
                            "set_checked",
                            "select_item",
                            "find_elements",
                            "extract_table",
                            "upload_file",
                            "wait_download"};
    ASSERT_EQ(expected.size(), 86u);
    EXPECT_EQ(rowsWhere([](const StepType& row) { return row.isSupported; }), expected);
    // Prefix rows are routes, never supported types of their own.
    for (const StepType& row : StepTypes::all())
        EXPECT_FALSE(row.isPrefix && row.isSupported) << row.name;
    EXPECT_TRUE(StepTypes::isSupported("list_files"));
    EXPECT_FALSE(StepTypes::isSupported("list_"));
    EXPECT_FALSE(StepTypes::isSupported("list_frobnicate"));
    EXPECT_FALSE(StepTypes::isSupported("Click"));
    EXPECT_FALSE(StepTypes::isSupported(""));
}

TEST(StepTypesTest, TypeListsOfTheRunnerAndTheBrowser) {
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isUserInterface; })),
              asSet({"click", "type", "hotkey", "scroll", "hover", "drag_drop", "set_value", "set_checked",
                     "select_item"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isUnbudgeted; })),
              asSet({"type", "delay", "breakpoint", "message_box", "input_dialog", "wait_for_input", "app",
                     "app_scope", "invoke_workflow", "open_application", "open_browser", "if", "loop",
                     "for_each_row", "try_catch"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isBrowserTarget(); })),
              asSet({"navigate_url", "browser_action", "find_elements", "extract_table", "upload_file",
                     "wait_download"}));
    EXPECT_EQ(
        asSet(rowsWhere([](const StepType& row) { return row.browserRoute == BrowserRoute::byTarget; })),
        asSet({"set_value", "set_checked", "select_item", "click", "type", "hover", "scroll", "wait_element",
               "get_element", "read_text", "hotkey"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.family == StepFamily::browserOnly; })),
              asSet({"browser_action", "find_elements", "extract_table", "upload_file", "wait_download"}));
    // The pointer types the pre-run check asks for a target; only a click without one does not run.
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.targetCheck != TargetCheck::none; })),
              asSet({"click", "scroll", "hover"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.targetCheck == TargetCheck::blocks; })),
              asSet({"click"}));
    // Lookups of a type no row names: budgeted, no gap, not the browser's.
    for (const std::string_view type : {"", "Click", "double_click", "list"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(StepTypes::isUserInterface(type));
        EXPECT_FALSE(StepTypes::isUnbudgeted(type));
        EXPECT_FALSE(StepTypes::isBrowserTarget(type));
    }
}

TEST(StepTypesTest, TypeListsOfTheApplicationAndTheEditor) {
    EXPECT_EQ(
        asSet(rowsWhere([](const StepType& row) { return row.needsAccessibility; })),
        asSet({"click", "type", "hotkey", "scroll", "hover", "drag_drop", "set_value", "set_checked",
               "select_item", "get_element", "wait_element", "read_text", "focus_window", "window_action"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isTargeted; })),
              asSet({"click", "hover", "scroll", "type", "get_element", "wait_element", "read_text",
                     "set_value", "set_checked", "select_item", "screenshot"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isLiteVisible; })),
              asSet({"click", "type", "hotkey", "delay", "scroll", "open_application"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.hasOwnEditor; })),
              asSet({"click", "type", "hotkey", "scroll", "hover", "delay", "open_application",
                     "close_application", "focus_window", "wait_window", "navigate_url", "set_variable",
                     "clipboard", "message_box", "log", "comment"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.showsEmptyBranches; })),
              asSet({"if", "loop", "for_each_row", "try_catch"}));
    // Prefix rows and types no row names carry no flag.
    for (const std::string_view type : {"list_", "datetime_unknown", "", "Click"}) {
        SCOPED_TRACE(type);
        const StepType& row = StepTypes::of(type);
        EXPECT_FALSE(row.needsAccessibility || row.isTargeted || row.isLiteVisible || row.hasOwnEditor ||
                     row.showsEmptyBranches);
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

// Where the dispatcher sends each type, in the order its tests are made: the first test that holds
// decides, so "list_files" reaches the file steps and never the list steps.
TEST(StepTypesTest, RoutesInDispatchOrder) {
    const std::vector<RouteCase> cases = {
        {"comment", StepFamily::comment},
        {"breakpoint", StepFamily::breakpoint},
        {"log", StepFamily::log},
        {"delay", StepFamily::delay},
        {"set_variable", StepFamily::setVariable},
        {"math_operation", StepFamily::math},
        {"get_env", StepFamily::environment},
        {"if", StepFamily::condition},
        {"loop", StepFamily::loop},
        {"try_catch", StepFamily::tryCatch},
        {"break", StepFamily::loopBreak},
        {"continue", StepFamily::loopContinue},
        {"string_operation", StepFamily::text},
        {"regex", StepFamily::text},
        {"read_file", StepFamily::fileData},
        {"write_file", StepFamily::fileData},
        {"list_files", StepFamily::fileData},
        {"file_operation", StepFamily::fileData},
        {"json_operation", StepFamily::fileData},
        {"csv_operation", StepFamily::fileData},
        {"parse_data", StepFamily::fileData},
        {"list_remove_item", StepFamily::collection},
        {"list_frobnicate", StepFamily::collection},
        {"list_", StepFamily::collection},
        {"dict_get_keys", StepFamily::collection},
        {"dict_anything", StepFamily::collection},
        {"datetime_parse", StepFamily::date},
        {"datetime_unknown", StepFamily::date},
        {"for_each_row", StepFamily::forEachRow},
        {"datatable_set_cell", StepFamily::table},
        {"datatable_unknown", StepFamily::table},
        {"http_request", StepFamily::http},
        {"run_command", StepFamily::process},
        {"run_script", StepFamily::process},
        {"excel_read", StepFamily::excel},
        {"excel_write", StepFamily::excel},
        {"database_query", StepFamily::database},
        {"send_email", StepFamily::mail},
        {"read_email", StepFamily::mail},
        {"invoke_workflow", StepFamily::invokeWorkflow},
        {"open_browser", StepFamily::browserScope},
        {"navigate_url", StepFamily::navigateURL},
        {"browser_action", StepFamily::browserOnly},
        {"find_elements", StepFamily::browserOnly},
        {"extract_table", StepFamily::browserOnly},
        {"upload_file", StepFamily::browserOnly},
        {"wait_download", StepFamily::browserOnly},
        {"click", StepFamily::desktop},
        {"get_credential", StepFamily::desktop},
        {"screenshot", StepFamily::desktop},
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
}

} // namespace
} // namespace vantrel
