// Runner/StepDispatch.cpp: picks the handler of a step by its type, and runs the runner's own steps.
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

namespace vantrel {

namespace {

constexpr std::int64_t kLongestStepDelayMs = 60000;
constexpr std::int64_t kLongestDelayStepMs = 3600000;
constexpr std::int64_t kDefaultDelayStepMs = 1000;

bool isOneOf(std::string_view type, std::initializer_list<std::string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

std::optional<std::int64_t> intProperty(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (value == nullptr) return std::nullopt;
    return value->intValue();
}

struct CurlURLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// A web address: one the URL parser accepts, with the scheme http or https.
bool isWebAddress(const std::string& address) {
    if (address == "https://") return false;
    const std::unique_ptr<CURLU, CurlURLDeleter> url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return false;
    }
    char* schemeText = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &schemeText, 0) != CURLUE_OK) return false;
    const std::unique_ptr<char, CurlTextDeleter> scheme(schemeText);
    const std::string lower = lowercased(scheme.get());
    return lower == "http" || lower == "https";
}

} // namespace

void WorkflowRunner::execute(const Activity& step, const RunScope& scope) {
    dispatch(step, scope, step.type());
}

void WorkflowRunner::dispatch(const Activity& step, const RunScope& scope, std::string_view type) {
    if (scope.browser && WebDriverSession::isBrowserTarget(step)) {
        if (const auto before = intProperty(step, "delayBefore"); before && *before > 0) {
            sleep(std::chrono::milliseconds(std::min(*before, kLongestStepDelayMs)));
        }
        if (auto result = scope.browser->execute(step, *this, scope)) output(step, std::move(*result), scope);
        if (const auto after = intProperty(step, "delayAfter"); after && *after > 0) {
            sleep(std::chrono::milliseconds(std::min(*after, kLongestStepDelayMs)));
        }
        return;
    }

    if (type == "comment") return;
    if (type == "breakpoint") {
        const std::string prompt = text(step, "prompt", scope, "Paused at a breakpoint.");
        if (!m_driver.pause(step.name(), prompt, visibleVariables(scope), stopToken())) {
            requestStop();
            throw Cancelled{};
        }
        return;
    }
    if (type == "log") {
        const auto level = logLevelFromText(lowercased(text(step, "level", scope, "info")));
        if (!level) throw StepFailure("Unknown log level.");
        log(text(step, "message", scope), *level);
        return;
    }
    if (type == "delay") {
        std::int64_t wait = kDefaultDelayStepMs;
        if (const auto duration = intProperty(step, "duration")) {
            wait = *duration;
        } else if (const auto milliseconds = intProperty(step, "milliseconds")) {
            wait = *milliseconds;
        }
        if (wait > 0) sleep(std::chrono::milliseconds(std::min(wait, kLongestDelayStepMs)));
        return;
    }
    if (type == "set_variable") return executeSetVariable(step, scope);
    if (type == "math_operation") return executeMath(step, scope);
    if (type == "get_env") return executeEnvironment(step, scope);
    if (type == "if") return executeIf(step, scope);
    if (type == "loop") return executeLoop(step, scope);
    if (type == "try_catch") return executeTryCatch(step, scope);
    if (type == "break") throw LoopSignal{false};
    if (type == "continue") throw LoopSignal{true};
    if (type == "string_operation" || type == "regex") return executeText(step, scope);
    if (isOneOf(type, {"read_file", "write_file", "list_files", "file_operation", "json_operation",
                       "csv_operation", "parse_data"})) {
        return executeFileData(step, scope);
    }
    if (type.starts_with("list_") || type.starts_with("dict_")) return executeCollection(step, scope);
    if (type.starts_with("datetime_")) return executeDate(step, scope);
    if (type == "for_each_row") return executeForEachRow(step, scope);
    if (type.starts_with("datatable_")) return executeTable(step, scope);
    if (type == "http_request") return executeHTTP(step, scope);
    if (type == "run_command" || type == "run_script") return executeProcess(step, scope);
    if (type == "excel_read" || type == "excel_write") return executeExcel(step, scope);
    if (type == "database_query") return executeDatabase(step, scope);
    if (type == "send_email" || type == "read_email") return executeMail(step, scope);
    if (type == "invoke_workflow") return executeInvokeWorkflow(step, scope);
    if (type == "open_browser") return executeBrowserScope(step, scope);
    if (type == "navigate_url") {
        const std::string address = text(step, "url", scope);
        if (!isWebAddress(address))
            throw StepFailure("\u201c" + address + "\u201d is not a valid web address.");
        m_driver.openURL(address, stopToken());
        return;
    }
    if (isOneOf(type, {"browser_action", "find_elements", "extract_table", "upload_file", "wait_download"})) {
        throw StepFailure("Put browser actions inside Open Browser.");
    }
    executeDesktop(step, scope);
}

} // namespace vantrel
