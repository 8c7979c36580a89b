// WebDriver/BrowserSteps.cpp: steps handed to an open browser session (the dispatcher: navigation, browser
// actions, scrolling, shortcuts, the download wait and the element-step loop), and web addresses opened by
// the desktop outside one.
#include "VantrelCore/WebDriver/BrowserSteps.h"

#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/WebDriver/BrowserStepsInternal.h"
#include "VantrelCore/WebDriver/WebAddress.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel {

namespace {

constexpr std::int64_t kLongestStepDelayMs = 60000;

std::optional<std::int64_t> intProperty(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (value == nullptr) return std::nullopt;
    return value->intValue();
}

void sleepProperty(WorkflowRunner& runner, const Activity& step, std::string_view key) {
    if (const auto delay = intProperty(step, key); delay && *delay > 0)
        runner.sleep(std::chrono::milliseconds(std::min(*delay, kLongestStepDelayMs)));
}

} // namespace

bool isWebAddress(const std::string& address) {
    if (address == "https://") return false;
    const std::optional<WebAddress> parsed = WebAddress::parse(address);
    return parsed && parsed->isHTTP();
}

void executeNavigateURL(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string address = runner.text(step, "url", scope);
    if (!isWebAddress(address)) throw StepFailure("\u201c" + address + "\u201d is not a valid web address.");
    runner.driver().openURL(address, runner.stopToken());
}

// --- the dispatcher ---

namespace {

using StepClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTryPause{100};
constexpr std::chrono::milliseconds kDownloadPollPause{100};
constexpr std::chrono::milliseconds kDownloadSizePause{200};
constexpr std::int64_t kLongestTimeoutMs = 300000;
constexpr std::int64_t kDefaultTimeoutMs = 10000;
constexpr std::size_t kLongestDownloadPattern = 200;
constexpr std::string_view kUnfinishedSuffixes[] = {".crdownload", ".part", ".tmp", ".download"};

// The clock the step loop and the download wait take their deadlines on: every reading of "now" goes
// through here, so that these waits follow whatever clock the runner is given.
StepClock::time_point stepNow(const WorkflowRunner&) {
    return StepClock::now();
}

JSONValue handleBody(std::string handle) {
    return JSONValue(JSONObject{{"handle", std::move(handle)}});
}

std::optional<std::string> browserAction(WebDriverSession& session, WorkflowRunner& runner,
                                         const Activity& step, const RunScope& scope) {
    const std::stop_token stop = runner.stopToken();
    const std::string action = runner.text(step, "action", scope, "refresh");
    if (action == "default_content") {
        (void)session.call("POST", "/frame", JSONValue(JSONObject{{"id", JSONValue()}}), stop);
    } else if (action == "switch_frame") {
        const std::vector<WebDriverSession::Element> frames =
            session.find(runner.text(step, "frameSelector", scope), stop);
        const auto isFrame = [&] {
            if (frames.size() != 1) return false;
            const std::string tag = session.tag(frames.front(), stop);
            return tag == "iframe" || tag == "frame";
        };
        if (!isFrame()) throw StepFailure("Frame selector must match exactly one frame.");
        (void)session.call("POST", "/frame",
                           JSONValue(JSONObject{{"id", JSONObject{{std::string(WebDriverSession::kElementKey),
                                                                   frames.front().id}}}}),
                           stop);
    } else if (action == "refresh" || action == "back" || action == "forward") {
        (void)session.call("POST", "/" + action, std::nullopt, stop);
    } else if (action == "new_tab") {
        const JSONValue reply =
            session.call("POST", "/window/new", JSONValue(JSONObject{{"type", "tab"}}), stop);
        if (const JSONValue* handle = reply["handle"]) {
            if (std::optional<std::string> text = handle->stringValue())
                (void)session.call("POST", "/window", handleBody(std::move(*text)), stop);
        }
    } else if (action == "switch_tab") {
        const std::int64_t index = runner.integer(step, "tabIndex", 0, scope);
        const JSONValue handles = session.call("GET", "/window/handles", std::nullopt, stop);
        const JSONValue::Array* list = handles.asArray();
        std::optional<std::string> handle;
        if (list != nullptr && index >= 0 && static_cast<std::uint64_t>(index) < list->size())
            handle = (*list)[static_cast<std::size_t>(index)].stringValue();
        if (!handle) throw StepFailure("tabIndex is outside the open tabs.");
        (void)session.call("POST", "/window", handleBody(std::move(*handle)), stop);
    } else if (action == "close_tab") {
        const JSONValue handles = session.call("GET", "/window/handles", std::nullopt, stop);
        const JSONValue::Array* list = handles.asArray();
        if (list == nullptr || list->size() < 2)
            throw StepFailure("Cannot close the last tab; the browser scope closes it when finished.");
        const JSONValue left = session.call("DELETE", "/window", std::nullopt, stop);
        if (const JSONValue::Array* remaining = left.asArray(); remaining != nullptr && !remaining->empty()) {
            if (std::optional<std::string> handle = remaining->front().stringValue())
                (void)session.call("POST", "/window", handleBody(std::move(*handle)), stop);
        }
    } else {
        throw StepFailure("Unknown browser action.");
    }
    return session.call("GET", "/url", std::nullopt, stop).stringValue();
}

void scrollPage(WebDriverSession& session, WorkflowRunner& runner, const Activity& step,
                const RunScope& scope) {
    const std::string direction = runner.text(step, "direction", scope, "down");
    const std::int64_t wheelDelta = runner.integer(step, "wheelDelta", 0, scope);
    // In double, as the JSON number it is sent as: no distance overflows and none is refused.
    const double distance =
        wheelDelta != 0 ? std::fabs(static_cast<double>(wheelDelta))
                        : std::fabs(static_cast<double>(runner.integer(step, "amount", 3, scope))) * 120;
    // 0 - distance rather than -distance, so that a zero distance is sent as 0, not -0.
    double x = 0;
    double y = 0;
    if (direction == "left") {
        x = 0.0 - distance;
    } else if (direction == "right") {
        x = distance;
    } else if (direction == "up") {
        y = 0.0 - distance;
    } else if (direction == "down") {
        y = distance;
    } else {
        throw StepFailure("Unknown scroll direction.");
    }
    (void)session.call("POST", "/execute/sync",
                       JSONValue(JSONObject{{"script", "window.scrollBy(arguments[0],arguments[1])"},
                                            {"args", JSONValue::Array{JSONValue(x), JSONValue(y)}}}),
                       runner.stopToken());
}

std::vector<std::string> shortcutKeyNames(WorkflowRunner& runner, const Activity& step,
                                          const RunScope& scope) {
    std::vector<std::string> names;
    if (const JSONValue* keys = step.property("keys"); keys != nullptr && keys->asArray() != nullptr) {
        for (const JSONValue& key : *keys->asArray()) {
            if (key.isString() || key.kind() == JSONValue::Kind::boolean) {
                names.push_back(*key.stringValue());
            } else if (const std::optional<double> number = key.asNumber()) {
                const std::optional<std::int64_t> whole =
                    isWholeNumber(*number) ? truncatedInt64(*number) : std::nullopt;
                names.push_back(whole ? std::to_string(*whole) : numberText(*number));
            }
        }
        return names;
    }
    const std::string text = runner.text(step, "keys", scope);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view piece = trimSpaces(std::string_view(text).substr(start, end - start));
        if (!piece.empty()) names.emplace_back(piece);
        start = end + 1;
    }
    return names;
}

void pressShortcut(WebDriverSession& session, WorkflowRunner& runner, const Activity& step,
                   const RunScope& scope) {
    const std::vector<std::string> names = shortcutKeyNames(runner, step, scope);
    if (names.empty()) throw StepFailure("Choose at least one browser shortcut key.");
    session.keyActions(WebDriverSession::chord(names), runner.stopToken());
}

bool isUnfinishedDownload(const std::string& name) {
    const std::string suffix = lowercased(std::filesystem::path(name).extension().string());
    return std::find(std::begin(kUnfinishedSuffixes), std::end(kUnfinishedSuffixes), suffix) !=
           std::end(kUnfinishedSuffixes);
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
        names.push_back(entries->path().filename().string());
    if (error) return {};
    return names;
}

std::optional<std::uintmax_t> fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return size;
}

std::optional<std::string> waitForDownload(WebDriverSession& session, WorkflowRunner& runner,
                                           const Activity& step, const RunScope& scope) {
    const std::string pattern = runner.text(step, "pattern", scope, "*");
    // Only a pattern for names inside the folder: one holding "/" would name another folder.
    if (pattern.find('/') != std::string::npos || graphemeCount(pattern) > kLongestDownloadPattern)
        throw StepFailure("Download pattern must be a filename pattern.");
    const std::int64_t timeout = runner.integer(step, "timeout", kDefaultTimeoutMs, scope);
    if (timeout < 0 || timeout > kLongestTimeoutMs)
        throw StepFailure("Download timeout must be 0..300000 ms.");
    const StepClock::time_point deadline = stepNow(runner) + std::chrono::milliseconds(timeout);
    for (;;) {
        throwIfStopped(runner.stopToken());
        std::vector<std::string> candidates;
        for (std::string& name : folderNames(session.downloads())) {
            if (session.knownDownloads().contains(name) || !fileNameMatches(pattern, name) ||
                isUnfinishedDownload(name))
                continue;
            candidates.push_back(std::move(name));
        }
        if (candidates.size() > 1)
            throw StepFailure("Multiple downloads match. Specify a narrower filename pattern.");
        if (candidates.size() == 1) {
            const std::string path =
                (std::filesystem::path(session.downloads()) / candidates.front()).string();
            const std::optional<std::uintmax_t> before = fileSize(path);
            runner.sleep(kDownloadSizePause);
            const std::optional<std::uintmax_t> after = fileSize(path);
            if (before && after && *before == *after) {
                session.knownDownloads().insert(candidates.front());
                return path;
            }
        }
        if (stepNow(runner) > deadline) throw StepFailure("No completed new download matched the pattern.");
        runner.sleep(kDownloadPollPause);
    }
}

std::optional<std::string> navigateStep(WebDriverSession& session, WorkflowRunner& runner,
                                        const Activity& step, const RunScope& scope) {
    return session.navigate(runner.required(step, "url", scope), runner.stopToken());
}

template <void (*operation)(WebDriverSession&, WorkflowRunner&, const Activity&, const RunScope&)>
std::optional<std::string> withoutOutput(WebDriverSession& session, WorkflowRunner& runner,
                                         const Activity& step, const RunScope& scope) {
    operation(session, runner, step, scope);
    return std::nullopt;
}

// The types the session runs itself and their work there; the element types are listed with their tries.
constexpr browsersteps::SessionType kSessionTypes[] = {
    {"navigate_url", navigateStep},        {"browser_action", browserAction},
    {"scroll", withoutOutput<scrollPage>}, {"hotkey", withoutOutput<pressShortcut>},
    {"wait_download", waitForDownload},
};

// Every type the session knows: its own, then the element types.
std::array<std::span<const browsersteps::SessionType>, 2> allSessionTypes() {
    return {std::span(kSessionTypes), browsersteps::elementTypes()};
}

// The step's delayBefore, the session's work, its output stored, then delayAfter.
void inBrowserSession(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                      WebDriverSession::SessionStep operation) {
    sleepProperty(runner, step, "delayBefore");
    if (auto result = scope.browser->perform(operation, step, runner, scope))
        runner.output(step, std::move(*result), scope);
    sleepProperty(runner, step, "delayAfter");
}

} // namespace

std::optional<std::string> browsersteps::runElementStep(WebDriverSession& session, WorkflowRunner& runner,
                                                        const Activity& step, const RunScope& scope,
                                                        WebDriverSession::ElementTry elementTry) {
    const std::string selector = runner.text(step, "selector", scope);
    if (selector.empty()) throw StepFailure("Browser action requires a CSS selector or xpath= expression.");
    const std::int64_t timeout = runner.integer(step, "timeout", kDefaultTimeoutMs, scope);
    if (timeout < 0 || timeout > kLongestTimeoutMs)
        throw StepFailure("Browser target timeout must be between zero and 300,000 ms.");
    const StepClock::time_point deadline = stepNow(runner) + std::chrono::milliseconds(timeout);

    WebDriverSession::StepReaders readers;
    readers.text = [&](std::string_view key, std::string_view fallback) {
        return runner.text(step, key, scope, fallback);
    };
    readers.number = [&](std::string_view key, std::int64_t fallback) {
        return runner.integer(step, key, fallback, scope);
    };
    readers.sleep = [&](std::chrono::milliseconds delay) { runner.sleep(delay); };
    readers.maskOutput = [&] {
        // The variable `WorkflowRunner::output` will store the output under, named as it names it.
        const std::optional<std::string> name = WorkflowRunner::raw(step, "saveToVariable");
        if (name && !trimSpaces(*name).empty()) scope.variables->markSensitive(*name);
    };
    for (;;) {
        readers.stop = runner.stopToken();
        throwIfStopped(readers.stop);
        if (std::optional<std::string> result = session.attempt(elementTry, step, selector, readers)) {
            constexpr std::string_view kValue = "value:";
            if (result->starts_with(kValue)) return result->substr(kValue.size());
            return std::nullopt;
        }
        if (stepNow(runner) > deadline)
            throw StepFailure("Browser target did not reach the requested state.");
        runner.sleep(kTryPause);
    }
}

WebDriverSession::SessionStep WebDriverSession::sessionStepOf(std::string_view type) {
    for (const std::span<const browsersteps::SessionType> types : allSessionTypes()) {
        for (const browsersteps::SessionType& entry : types) {
            if (entry.type == type) return entry.run;
        }
    }
    return browsersteps::unconnectedElementStep;
}

std::optional<std::string> WebDriverSession::execute(const Activity& step, WorkflowRunner& runner,
                                                     const RunScope& scope) {
    return perform(sessionStepOf(step.type()), step, runner, scope);
}

std::optional<std::string> WebDriverSession::perform(SessionStep operation, const Activity& step,
                                                     WorkflowRunner& runner, const RunScope& scope) {
    return operation(*this, runner, step, scope);
}

void executeInBrowserSession(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    inBrowserSession(runner, step, scope, WebDriverSession::sessionStepOf(step.type()));
}

void registerBrowserSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::browserScope, executeBrowserScope);
    handlers.set(StepFamily::navigateURL, executeNavigateURL);
    handlers.set(StepFamily::browserSession, executeInBrowserSession);
    for (const std::span<const browsersteps::SessionType> types : allSessionTypes()) {
        for (const browsersteps::SessionType& entry : types) {
            handlers.setInBrowser(
                entry.type,
                [operation = entry.run](WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
                    inBrowserSession(runner, step, scope, operation);
                });
        }
    }
    handlers.setBrowserRouting([](const Activity& step, const StepType& row) {
        return WebDriverSession::isBrowserTarget(step, row);
    });
}

} // namespace vantrel
