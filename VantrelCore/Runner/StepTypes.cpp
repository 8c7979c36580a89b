// Runner/StepTypes.cpp: the one table of step types.
#include "VantrelCore/Runner/StepTypes.h"

#include <array>
#include <functional>
#include <string>
#include <unordered_map>

namespace vantrel {

namespace {

using F = StepFamily;
using Route = BrowserRoute;

// The flags of a row, combined with |.
enum Flag : unsigned {
    kUserInterface = 1U << 0,
    kUnbudgeted = 1U << 1,
    kAccessibility = 1U << 2,
    kTargeted = 1U << 3,
    kLite = 1U << 4,
    kEmptyBranches = 1U << 5,
    kTargetWarns = 1U << 6,
    kTargetBlocks = 1U << 7,
};

// Desktop steps that act on a picked element: the gap after them, Accessibility to run, a target block.
constexpr unsigned kPointed = kUserInterface | kAccessibility | kTargeted;

constexpr StepType exact(std::string_view name, StepFamily family, unsigned flags = 0,
                         BrowserRoute route = Route::family) {
    StepType row;
    row.name = name;
    row.family = family;
    row.isSupported = true;
    row.isUserInterface = (flags & kUserInterface) != 0;
    row.isUnbudgeted = (flags & kUnbudgeted) != 0;
    row.needsAccessibility = (flags & kAccessibility) != 0;
    row.isTargeted = (flags & kTargeted) != 0;
    row.isLiteVisible = (flags & kLite) != 0;
    row.showsEmptyBranches = (flags & kEmptyBranches) != 0;
    if ((flags & kTargetWarns) != 0) row.targetCheck = TargetCheck::warns;
    if ((flags & kTargetBlocks) != 0) row.targetCheck = TargetCheck::blocks;
    row.browserRoute = route;
    return row;
}
constexpr StepType container(StepType row, ChildScope scope, std::span<const StepBranch> branches) {
    row.childScope = scope;
    row.branches = branches;
    return row;
}
// A type whose editor form is built by hand.
constexpr StepType edited(StepType row, EditorForm form) {
    row.editorForm = form;
    return row;
}
constexpr StepType prefix(std::string_view name, StepFamily family) {
    StepType row;
    row.name = name;
    row.family = family;
    row.isPrefix = true;
    return row;
}

constexpr StepBranch kIfBranches[] = {{"thenBranch", "Then"}, {"elseBranch", "Else"}};
constexpr StepBranch kTryBranches[] = {{"tryBlock", "Try"}, {"catchBlock", "Catch"}};
constexpr StepBranch kLoopBranches[] = {{"children", "Do"}};
constexpr StepBranch kBrowserBranches[] = {{"children", "In the browser"}};
constexpr StepBranch kAppBranches[] = {{"children", "In the app"}};

// The supported types in their fixed order (the order the editor and the pre-run check list them),
// then the prefixes in dispatch order.
constexpr std::array kRows = {
    container(exact("app", F::desktop, kUnbudgeted), ChildScope::application, kAppBranches),
    container(exact("app_scope", F::desktop, kUnbudgeted), ChildScope::application, kAppBranches),
    edited(exact("click", F::desktop, kPointed | kTargetBlocks | kLite, Route::byTarget), EditorForm::click),
    edited(exact("type", F::desktop, kPointed | kUnbudgeted | kLite, Route::byTarget), EditorForm::type),
    edited(exact("hover", F::desktop, kPointed | kTargetWarns, Route::byTarget), EditorForm::hover),
    edited(exact("scroll", F::desktop, kPointed | kTargetWarns | kLite, Route::byTarget), EditorForm::scroll),
    edited(exact("hotkey", F::desktop, kUserInterface | kAccessibility | kLite, Route::byTarget),
           EditorForm::hotkey),
    edited(exact("delay", F::delay, kUnbudgeted | kLite), EditorForm::delay),
    exact("get_element", F::desktop, kAccessibility | kTargeted, Route::byTarget),
    exact("wait_element", F::desktop, kAccessibility | kTargeted, Route::byTarget),
    exact("read_text", F::desktop, kAccessibility | kTargeted, Route::byTarget),
    edited(exact("comment", F::comment), EditorForm::comment),
    edited(exact("log", F::log), EditorForm::log),
    edited(exact("set_variable", F::setVariable), EditorForm::setVariable),
    exact("math_operation", F::math),
    exact("get_env", F::environment),
    exact("read_file", F::fileData),
    exact("write_file", F::fileData),
    exact("list_files", F::fileData),
    container(exact("if", F::condition, kUnbudgeted | kEmptyBranches), ChildScope::none, kIfBranches),
    container(exact("loop", F::loop, kUnbudgeted | kEmptyBranches), ChildScope::loop, kLoopBranches),
    container(exact("try_catch", F::tryCatch, kUnbudgeted | kEmptyBranches), ChildScope::none, kTryBranches),
    exact("break", F::loopBreak),
    exact("continue", F::loopContinue),
    exact("breakpoint", F::breakpoint, kUnbudgeted),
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
    container(exact("for_each_row", F::forEachRow, kUnbudgeted | kEmptyBranches), ChildScope::loop,
              kLoopBranches),
    exact("file_operation", F::fileData),
    exact("json_operation", F::fileData),
    exact("csv_operation", F::fileData),
    exact("parse_data", F::fileData),
    exact("http_request", F::http),
    exact("drag_drop", F::desktop, kUserInterface | kAccessibility),
    edited(exact("wait_window", F::desktop), EditorForm::waitWindow),
    edited(exact("focus_window", F::desktop, kAccessibility), EditorForm::focusWindow),
    exact("window_action", F::desktop, kAccessibility),
    edited(exact("close_application", F::desktop), EditorForm::closeApplication),
    edited(container(exact("open_application", F::desktop, kUnbudgeted | kLite), ChildScope::application,
                     kAppBranches),
           EditorForm::openApplication),
    edited(exact("clipboard", F::desktop), EditorForm::clipboard),
    exact("run_command", F::process),
    exact("run_script", F::process),
    exact("excel_read", F::excel),
    exact("excel_write", F::excel),
    exact("database_query", F::database),
    exact("send_email", F::mail),
    exact("read_email", F::mail),
    edited(exact("message_box", F::desktop, kUnbudgeted), EditorForm::messageBox),
    exact("input_dialog", F::desktop, kUnbudgeted),
    exact("wait_for_input", F::desktop, kUnbudgeted),
    exact("screenshot", F::desktop, kTargeted),
    container(exact("open_browser", F::browserScope, kUnbudgeted), ChildScope::browser, kBrowserBranches),
    edited(exact("navigate_url", F::navigateURL, 0, Route::session), EditorForm::navigateURL),
    exact("browser_action", F::browserOnly, 0, Route::session),
    exact("invoke_workflow", F::invokeWorkflow, kUnbudgeted),
    exact("get_credential", F::desktop),
    exact("set_value", F::desktop, kPointed, Route::byTarget),
    exact("set_checked", F::desktop, kPointed, Route::byTarget),
    exact("select_item", F::desktop, kPointed, Route::byTarget),
    exact("find_elements", F::browserOnly, 0, Route::session),
    exact("extract_table", F::browserOnly, 0, Route::session),
    exact("upload_file", F::browserOnly, 0, Route::session),
    exact("wait_download", F::browserOnly, 0, Route::session),
    // Types of these families that no exact row names reach their family, which reports the
    // operation it does not know. "list_files" is exact above, so it never reaches the list steps.
    prefix("list_", F::collection),
    prefix("dict_", F::collection),
    prefix("datetime_", F::date),
    prefix("datatable_", F::table),
};

// Every type that no row takes: the desktop handler reports the types it does not know.
constexpr StepType kUnknownType{};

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

std::optional<std::size_t> StepTypes::indexOf(const StepType& row) {
    // Rows are compared by address: the unknown row lies outside the table.
    const std::less<const StepType*> before;
    if (before(&row, kRows.data()) || !before(&row, kRows.data() + kRows.size())) return std::nullopt;
    return static_cast<std::size_t>(&row - kRows.data());
}

bool StepTypes::isSupported(std::string_view type) {
    const StepType* row = exact(type);
    return row != nullptr && row->isSupported;
}

} // namespace vantrel
