// App/ActivityFields.cpp: the fixed field tables of the step editor and how they shape the catalog's fields.
#include "App/ActivityFields.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Runner/StepTypes.h"

#include <algorithm>

namespace vantrel {

namespace {

using Kind = ActivityField::Kind;

ActivityField field(std::string_view key, std::string_view label, Kind kind = Kind::text,
                    std::string_view placeholder = {}, std::string_view help = {}) {
    return {std::string(key), std::string(label), kind, {}, std::string(placeholder), std::string(help)};
}

ActivityField choice(std::string_view key, std::string_view label,
                     std::vector<ActivityField::Option> options) {
    return {std::string(key), std::string(label), Kind::options, std::move(options), {}, {}};
}

std::unordered_map<std::string_view, std::vector<ActivityField>> makeExtra() {
    const auto securityOf = [](bool smtp) {
        return smtp
                   ? ActivityFields::options({{"starttls", "STARTTLS"}, {"ssl", "SSL/TLS"}, {"none", "None"}})
                   : ActivityFields::options(
                         {{"ssl", "SSL/TLS"}, {"starttls", "STARTTLS"}, {"none", "None"}});
    };
    const std::vector<ActivityField::Option> signIn =
        ActivityFields::options({{"password", "Password"}, {"oauth2", "OAuth 2 token"}});
    return {
        {"invoke_workflow",
         {field("workflowPath", "Workflow file", Kind::text, "~/Documents/child.vantrel.json",
                "A .vantrel.json file. Relative paths start from this project's folder."),
          field("arguments", "Inputs (JSON)", Kind::code, R"({"input": "{{name}}"})",
                "Child variable \u2192 value. Declare each input as a variable in the child workflow."),
          field("outputMappings", "Outputs (JSON)", Kind::code, R"({"result": "childResult"})",
                "Child variable \u2192 variable in this workflow.")}},
        {"get_credential",
         {field("credentialName", "Keyring item name", Kind::text, "Payroll portal",
                "On Linux this reads the desktop keyring (Windows: Credential Manager)."),
          field("usernameVariable", "Save user name to", Kind::text, "user"),
          field("passwordVariable", "Save password to", Kind::text, "password")}},
        {"set_value", {field("value", "Value")}},
        {"set_checked", {field("checked", "Checked", Kind::boolean)}},
        {"select_item",
         {field("value", "Item"), choice("matchBy", "Match (browser)",
                                         ActivityFields::options({{"text", "Text"}, {"value", "Value"}}))}},
        {"find_elements",
         {field("selector", "CSS selector", Kind::text, "css=.result or xpath=//a"),
          field("timeout", "Timeout (ms)", Kind::number), field("saveToVariable", "Save to variable")}},
        {"extract_table",
         {field("selector", "Table selector", Kind::text, "table#prices"),
          field("rowSelector", "Row selector", Kind::text, "tr"),
          field("cellSelector", "Cell selector", Kind::text, "th,td"),
          field("saveToVariable", "Save to variable")}},
        {"upload_file",
         {field("selector", "File input selector", Kind::text, "input[type=file]"),
          field("filePath", "File")}},
        {"wait_download",
         {field("pattern", "File name pattern", Kind::text, "*.pdf"),
          field("timeout", "Timeout (ms)", Kind::number), field("saveToVariable", "Save path to")}},
        {"send_email",
         {field("host", "SMTP server", Kind::text, "smtp.example.com"),
          field("port", "Port", Kind::number, "587"), choice("security", "Security", securityOf(true)),
          field("username", "User name"),
          field("passwordVariable", "Password variable", Kind::text, {}, "Load it with Get Credential."),
          choice("authMode", "Sign-in", signIn), field("timeoutMs", "Timeout (ms)", Kind::number)}},
        {"read_email",
         {field("host", "IMAP server", Kind::text, "imap.example.com"),
          field("port", "Port", Kind::number, "993"), choice("security", "Security", securityOf(false)),
          field("username", "User name"), field("passwordVariable", "Password variable"),
          choice("authMode", "Sign-in", signIn), field("timeoutMs", "Timeout (ms)", Kind::number)}},
        {"database_query", {choice("provider", "Database", ActivityFields::options({{"sqlite", "SQLite"}}))}},
        {"breakpoint", {field("prompt", "Message")}},
        {"open_browser",
         {field("incognito", "Private window", Kind::boolean),
          field("headless", "Hidden (Chrome, Edge, Firefox)", Kind::boolean)}},
        {"open_application", {field("windowTitle", "Window title (for steps inside)")}},
        {"app", {field("windowTitle", "Window title or app name")}},
        {"message_box",
         {choice("buttons", "Buttons",
                 ActivityFields::options({{"ok", "OK"},
                                          {"ok_cancel", "OK, Cancel"},
                                          {"yes_no", "Yes, No"},
                                          {"yes_no_cancel", "Yes, No, Cancel"}})),
          choice(
              "icon", "Icon",
              ActivityFields::options({{"info", "Information"}, {"warning", "Warning"}, {"error", "Error"}})),
          field("saveToVariable", "Save the answer to")}},
        {"input_dialog", {field("timeoutMs", "Timeout (ms, 0 = none)", Kind::number)}},
        {"wait_for_input",
         {choice("inputType", "Answer",
                 ActivityFields::options({{"text", "Text"},
                                          {"number", "Number"},
                                          {"password", "Password"},
                                          {"dropdown", "Choice"}})),
          field("options", "Choices (one per line)", Kind::multiline)}},
        {"read_text",
         {choice("ocrLanguage", "OCR language",
                 ActivityFields::options({{"eng", "English"},
                                          {"deu", "German"},
                                          {"fra", "French"},
                                          {"spa", "Spanish"},
                                          {"ita", "Italian"},
                                          {"por", "Portuguese"},
                                          {"rus", "Russian"},
                                          {"auto", "Automatic"}})),
          field("imagePath", "Image file (OCR, optional)"), field("width", "OCR region width", Kind::number),
          field("height", "OCR region height", Kind::number)}},
        {"list_files", {field("recursive", "Include subfolders", Kind::boolean)}},
        {"run_command", {field("captureOutput", "Save the output", Kind::boolean)}},
        {"screenshot", {field("savePath", "Save as (.png)", Kind::text, "~/Desktop/shot.png")}},
        {"set_variable",
         {choice("valueType", "Value",
                 ActivityFields::options({{"static", "Text"}, {"random", "Random number"}})),
          field("min", "Minimum", Kind::number), field("max", "Maximum", Kind::number)}},
        {"loop", {field("itemVariable", "Item variable", Kind::text, "item")}},
        {"try_catch", {field("errorVariable", "Save the error to")}},
    };
}

std::unordered_map<std::string_view, std::unordered_map<std::string_view, ActivityFields::Override>>
makeOverrides() {
    using Override = ActivityFields::Override;
    const Override code{Kind::code, {}};
    const Override multiline{Kind::multiline, {}};
    return {
        {"run_command",
         {{"shell",
           Override{Kind::options, ActivityFields::options({{"zsh", "zsh (Terminal)"},
                                                            {"bash", "bash"},
                                                            {"sh", "sh"},
                                                            {"powershell", "PowerShell (if installed)"},
                                                            {"cmd", "cmd (Windows; runs in zsh)"}})}}}},
        {"run_script",
         {{"language",
           Override{Kind::options, ActivityFields::options({{"python", "Python 3"},
                                                            {"javascript", "JavaScript (Node.js)"},
                                                            {"applescript", "AppleScript"},
                                                            {"shell", "Shell script"},
                                                            {"vbscript", "VBScript (Windows only)"}})}},
          {"code", code}}},
        {"open_browser",
         {{"browser", Override{Kind::options, ActivityFields::options({{"default", "Default (Chromium)"},
                                                                       {"chrome", "Chrome"},
                                                                       {"brave", "Brave"},
                                                                       {"edge", "Edge"},
                                                                       {"firefox", "Firefox"}})}}}},
        {"http_request", {{"headers", code}, {"body", code}}},
        {"database_query", {{"query", code}, {"parameters", code}}},
        {"datatable_add_row", {{"rowData", code}}},
        {"write_file", {{"content", multiline}}},
        {"send_email", {{"body", multiline}}},
        {"json_operation", {{"content", code}}},
        {"input_dialog", {{"options", multiline}}},
    };
}

} // namespace

std::vector<ActivityField::Option>
ActivityFields::options(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::vector<ActivityField::Option> result;
    result.reserve(pairs.size());
    for (const auto& [value, label] : pairs)
        result.push_back({std::string(value), std::string(label)});
    return result;
}

const ActivityFields::TextSet& ActivityFields::hidden() {
    static const TextSet keys = {"selectorParts",
                                 "selectorHealing",
                                 "selectorPolicy",
                                 "selectorPolicyEnforce",
                                 "indicateWithSpace",
                                 "hideOrvoVantrelOnIndicate",
                                 "strictScope",
                                 "customCode",
                                 "anchor",
                                 "anchorEnabled",
                                 "anchorSelector",
                                 "anchorOffsetX",
                                 "anchorOffsetY",
                                 "anchorPreferNearest",
                                 "simulate",
                                 "simulateMode",
                                 "findInMinimized",
                                 "strictTarget",
                                 "platform",
                                 "elementRect",
                                 "applicationName",
                                 "pollIntervalMs",
                                 "focusWindow",
                                 "proSchema",
                                 "triggers",
                                 "useVantrelPanel",
                                 "breakpoint",
                                 "macPixelDelta",
                                 "macLineDelta",
                                 "sensitive",
                                 "selectorEngine",
                                 "tableName"};
    return keys;
}

const ActivityFields::TextSet& ActivityFields::targetKeys() {
    static const TextSet keys = {"x", "y", "windowTitle", "selector", "imagePath", "ocrText"};
    return keys;
}

const ActivityFields::TextSet& ActivityFields::numberKeys() {
    static const TextSet keys = {"timeout", "duration",  "count",          "maxRetries", "rowIndex",
                                 "index",   "timeoutMs", "timeoutSeconds", "startX",     "startY",
                                 "endX",    "endY",      "width",          "height",     "x",
                                 "y",       "tabIndex",  "maxEmails",      "amount"};
    return keys;
}

const ActivityFields::TextSet& ActivityFields::switchKeys() {
    static const TextSet keys = {"recursive", "incognito", "headless", "waitForExit"};
    return keys;
}

const std::unordered_map<std::string_view, std::unordered_map<std::string_view, ActivityFields::Override>>&
ActivityFields::overrides() {
    static const auto table = makeOverrides();
    return table;
}

const std::unordered_map<std::string_view, std::vector<ActivityField>>& ActivityFields::extra() {
    static const auto table = makeExtra();
    return table;
}

std::vector<ActivityField> ActivityFields::fields(std::string_view type) {
    return fields(type, ActivityCatalog::shared());
}

std::vector<ActivityField> ActivityFields::fields(std::string_view type, const ActivityCatalog& catalog) {
    std::vector<ActivityField> result;
    const CatalogEntry* entry = catalog.find(type);
    const bool isTargeted = StepTypes::of(type).isTargeted;
    const auto typeOverrides = overrides().find(type);

    if (entry && entry->fields) {
        result.reserve(entry->fields->size());
        for (const CatalogEntry::Field& source : *entry->fields) {
            const std::string_view key = source.key;
            if (hidden().contains(key)) continue;
            // A screenshot's region is typed in; every other targeted type gets its target picked.
            if (isTargeted && targetKeys().contains(key) &&
                !(type == "screenshot" && (key == "x" || key == "y"))) {
                continue;
            }
            ActivityField shown{source.key, source.label.value_or(source.key), Kind::text, {}, {}, {}};
            if (source.options && !source.options->empty()) {
                shown.kind = Kind::options;
                shown.options.reserve(source.options->size());
                for (const CatalogEntry::Option& option : *source.options)
                    shown.options.push_back({option.value, option.label.value_or(option.value)});
            } else if (source.kind == "number") {
                shown.kind = Kind::number;
            } else if (source.kind == "json") {
                shown.kind = Kind::code;
            } else if (numberKeys().contains(key)) {
                shown.kind = Kind::number;
            } else if (switchKeys().contains(key)) {
                shown.kind = Kind::boolean;
            }
            if (typeOverrides != overrides().end()) {
                if (const auto replaced = typeOverrides->second.find(key);
                    replaced != typeOverrides->second.end()) {
                    shown.kind = replaced->second.kind;
                    shown.options = replaced->second.options;
                }
            }
            // A key the catalog lists twice is shown twice; only `extra` is checked against what is shown.
            result.push_back(std::move(shown));
        }
    }
    if (const auto added = extra().find(type); added != extra().end()) {
        for (const ActivityField& candidate : added->second) {
            const bool isShown = std::any_of(result.begin(), result.end(),
                                             [&](const ActivityField& f) { return f.key == candidate.key; });
            if (!isShown) result.push_back(candidate);
        }
    }
    return result;
}

} // namespace vantrel
