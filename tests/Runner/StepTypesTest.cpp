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
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.isBrowserTarget; })),
              asSet({"navigate_url", "browser_action", "find_elements", "extract_table", "upload_file",
                     "wait_download"}));
    EXPECT_EQ(asSet(rowsWhere([](const StepType& row) { return row.family == StepFamily::browserOnly; })),
              asSet({"browser_action", "find_elements", "extract_table", "upload_file", "wait_download"}));
    // Lookups of a type no row names: budgeted, no gap, not the browser's.
    for (const std::string_view type : {"", "Click", "double_click", "list"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(StepTypes::isUserInterface(type));
        EXPECT_FALSE(StepTypes::isUnbudgeted(type));
        EXPECT_FALSE(StepTypes::isBrowserTarget(type));
    }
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
