// Runner/StepTypes.cpp: the one table of step types.
#include "VantrelCore/Runner/StepTypes.h"

#include <array>
#include <string>
#include <unordered_map>

namespace vantrel {

namespace {

using F = StepFamily;

constexpr StepType exact(std::string_view name, StepFamily family) {
    StepType row;
    row.name = name;
    row.family = family;
    row.isSupported = true;
    return row;
}
constexpr StepType userInterface(StepType row) {
    row.isUserInterface = true;
    return row;
}
constexpr StepType unbudgeted(StepType row) {
    row.isUnbudgeted = true;
    return row;
}
constexpr StepType browserTarget(StepType row) {
    row.isBrowserTarget = true;
    return row;
}
constexpr StepType prefix(std::string_view name, StepFamily family) {
    StepType row;
    row.name = name;
    row.family = family;
    row.isPrefix = true;
    return row;
}

// The supported types in their fixed order (the order the editor and the pre-run check list them),
// then the prefixes in dispatch order.
constexpr std::array kRows = {
    unbudgeted(exact("app", F::desktop)),
    unbudgeted(exact("app_scope", F::desktop)),
    userInterface(exact("click", F::desktop)),
    unbudgeted(userInterface(exact("type", F::desktop))),
    userInterface(exact("hover", F::desktop)),
    userInterface(exact("scroll", F::desktop)),
    userInterface(exact("hotkey", F::desktop)),
    unbudgeted(exact("delay", F::delay)),
    exact("get_element", F::desktop),
    exact("wait_element", F::desktop),
    exact("read_text", F::desktop),
    exact("comment", F::comment),
    exact("log", F::log),
    exact("set_variable", F::setVariable),
    exact("math_operation", F::math),
    exact("get_env", F::environment),
    exact("read_file", F::fileData),
    exact("write_file", F::fileData),
    exact("list_files", F::fileData),
    unbudgeted(exact("if", F::condition)),
    unbudgeted(exact("loop", F::loop)),
    unbudgeted(exact("try_catch", F::tryCatch)),
    exact("break", F::loopBreak),
    exact("continue", F::loopContinue),
    unbudgeted(exact("breakpoint", F::breakpoint)),
    exact("string_operation", F::text),
    exact("regex", F::text),
    exact("list_add_item", F::collection),
    exact("list_remove_item", F::collection),
    exact("list_get_item", F::collection),
    exact("list_length", F::collection),
    exact("list_clear", F::collection),
    exact("list_contains", F::collection),
    exact("dict_set_key", F::collection),
    exact("dict_get_key", F::collection),
    exact("dict_remove_key", F::collection),
    exact("dict_get_keys", F::collection),
    exact("dict_contains_key", F::collection),
    exact("datetime_now", F::date),
    exact("datetime_format", F::date),
    exact("datetime_add", F::date),
    exact("datetime_diff", F::date),
    exact("datetime_parse", F::date),
    exact("datatable_create", F::table),
    exact("datatable_add_row", F::table),
    exact("datatable_get_row", F::table),
    exact("datatable_get_cell", F::table),
    exact("datatable_set_cell", F::table),
    exact("datatable_filter", F::table),
    exact("datatable_sort", F::table),
    unbudgeted(exact("for_each_row", F::forEachRow)),
    exact("file_operation", F::fileData),
    exact("json_operation", F::fileData),
    exact("csv_operation", F::fileData),
    exact("parse_data", F::fileData),
    exact("http_request", F::http),
    userInterface(exact("drag_drop", F::desktop)),
    exact("wait_window", F::desktop),
    exact("focus_window", F::desktop),
    exact("window_action", F::desktop),
    exact("close_application", F::desktop),
    unbudgeted(exact("open_application", F::desktop)),
    exact("clipboard", F::desktop),
    exact("run_command", F::process),
    exact("run_script", F::process),
    exact("excel_read", F::excel),
    exact("excel_write", F::excel),
    exact("database_query", F::database),
    exact("send_email", F::mail),
    exact("read_email", F::mail),
    unbudgeted(exact("message_box", F::desktop)),
    unbudgeted(exact("input_dialog", F::desktop)),
    unbudgeted(exact("wait_for_input", F::desktop)),
    exact("screenshot", F::desktop),
    unbudgeted(exact("open_browser", F::browserScope)),
    browserTarget(exact("navigate_url", F::navigateURL)),
    browserTarget(exact("browser_action", F::browserOnly)),
    unbudgeted(exact("invoke_workflow", F::invokeWorkflow)),
    exact("get_credential", F::desktop),
    userInterface(exact("set_value", F::desktop)),
    userInterface(exact("set_checked", F::desktop)),
    userInterface(exact("select_item", F::desktop)),
    browserTarget(exact("find_elements", F::browserOnly)),
    browserTarget(exact("extract_table", F::browserOnly)),
    browserTarget(exact("upload_file", F::browserOnly)),
    browserTarget(exact("wait_download", F::browserOnly)),
    // Types of these families that no exact row names reach their family, which reports the
    // operation it does not know. "list_files" is exact above, so it never reaches the list steps.
    prefix("list_", F::collection),
    prefix("dict_", F::collection),
    prefix("datetime_", F::date),
    prefix("datatable_", F::table),
};

// Every type that no row takes: the desktop handler reports the types it does not know.
constexpr StepType kUnknownType{"", F::desktop};

struct Lookup {
    std::unordered_map<std::string_view, const StepType*> exact;
    Lookup() {
        for (const StepType& row : kRows) {
            if (!row.isPrefix) exact.emplace(row.name, &row);
        }
    }
};

const Lookup& lookup() {
    static const Lookup table;
    return table;
}

} // namespace

std::span<const StepType> StepTypes::all() {
    return kRows;
}

const StepType* StepTypes::exact(std::string_view type) {
    const auto& rows = lookup().exact;
    const auto found = rows.find(type);
    return found != rows.end() ? found->second : nullptr;
}

const StepType& StepTypes::of(std::string_view type) {
    if (const StepType* row = exact(type)) return *row;
    for (const StepType& row : kRows) {
        if (row.isPrefix && type.starts_with(row.name)) return row;
    }
    return kUnknownType;
}

bool StepTypes::isSupported(std::string_view type) {
    const StepType* row = exact(type);
    return row != nullptr && row->isSupported;
}

} // namespace vantrel
