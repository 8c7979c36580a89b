// DesktopActivities/DialogSteps.cpp: dialogs built from steps, their time limit and their answers.
#include "VantrelCore/DesktopActivities/DialogSteps.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

constexpr std::int64_t kMaxInputTimeoutMs = 3'600'000;

bool isOneOf(const std::string& value, const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<std::string> dropdownOptions(std::string_view text) {
    std::vector<std::string> options;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string piece(trimSpaces(text.substr(start, end - start)));
        if (!piece.empty() && !isOneOf(piece, options)) options.push_back(piece);
        start = end + 1;
    }
    return options;
}

std::optional<std::vector<std::string>> buttonSet(const std::string& name) {
    if (name == "ok") return std::vector<std::string>{"ok"};
    if (name == "ok_cancel") return std::vector<std::string>{"ok", "cancel"};
    if (name == "yes_no") return std::vector<std::string>{"yes", "no"};
    if (name == "yes_no_cancel") return std::vector<std::string>{"yes", "no", "cancel"};
    return std::nullopt;
}

// The whole text must be the number: no spaces around it, exponents allowed, "inf" and "nan" refused.
bool isFiniteNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Stops the prompt's own token at the limit. The run's clock is not used: the prompt blocks the run
// worker, which is the only thread allowed to wait on that clock.
class PromptTimer {
public:
    PromptTimer(std::stop_source& prompt, std::chrono::milliseconds limit)
        : m_thread([this, &prompt, limit](std::stop_token own) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            if (wake.wait_for(lock, own, limit, [] { return false; }) || own.stop_requested()) return;
            m_fired = true;
            prompt.request_stop();
        }) {}
    PromptTimer(const PromptTimer&) = delete;
    PromptTimer& operator=(const PromptTimer&) = delete;
    ~PromptTimer() = default; // jthread: stops and joins, so no timer outlives the step

    /// Stops the timer and waits for it; afterwards `fired` no longer changes.
    void finish() {
        m_thread.request_stop();
        if (m_thread.joinable()) m_thread.join();
    }
    [[nodiscard]] bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_fired = false;
    std::jthread m_thread; // last: starts after m_fired exists
};

std::optional<std::string> ask(WorkflowRunner& runner, const DialogRequest& request, std::int64_t limitMs) {
    AutomationDriver& driver = runner.driver();
    const std::stop_token stepStop = runner.stopToken();
    if (limitMs == 0) return driver.prompt(request, stepStop);

    std::stop_source promptStop;
    const std::stop_callback follow(stepStop, [&promptStop] { promptStop.request_stop(); });
    PromptTimer timer(promptStop, std::chrono::milliseconds(limitMs));
    std::optional<std::string> answer;
    try {
        answer = driver.prompt(request, promptStop.get_token());
    } catch (const Cancelled&) {
        timer.finish();
        if (stepStop.stop_requested() || !timer.fired()) throw;
        throw StepFailure("Waiting for input timed out.");
    }
    timer.finish();
    // A run stop wins over the time limit; an answer that came after the limit is too late.
    if (stepStop.stop_requested()) throw Cancelled{};
    if (timer.fired()) throw StepFailure("Waiting for input timed out.");
    return answer;
}

} // namespace

void executeDialog(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string type = step.type();
    const bool isMessageBox = type == "message_box";
    const bool isWait = type == "wait_for_input";
    const std::string variable = isWait ? runner.text(step, "outputVar", scope, "wait_result")
                                        : runner.text(step, "saveToVariable", scope);

    const std::string kind = isMessageBox ? "message" : runner.text(step, "inputType", scope, "text");
    if (kind != "message" && kind != "text" && kind != "number" && kind != "password" && kind != "dropdown")
        throw StepFailure("Unknown dialog input type.");
    std::vector<std::string> options;
    if (kind == "dropdown") {
        options = dropdownOptions(runner.text(step, "options", scope));
        if (options.empty()) throw StepFailure("Dropdown needs at least one option.");
    }
    std::vector<std::string> buttons{"submit"};
    if (isMessageBox) {
        std::optional<std::vector<std::string>> set = buttonSet(runner.text(step, "buttons", scope, "ok"));
        if (!set) throw StepFailure("Unknown message buttons.");
        buttons = std::move(*set);
    }
    const std::string defaultValue =
        runner.text(step, "defaultValue", scope, options.empty() ? std::string() : options.front());
    const std::string title = runner.text(step, "title", scope, isMessageBox ? "Message" : "Input");
    const std::string message =
        isMessageBox ? runner.text(step, "message", scope)
                     : runner.text(step, "prompt", scope, isWait ? "Waiting for input..." : "");
    const std::string icon = runner.text(step, "icon", scope, "info");
    const std::int64_t limit = runner.integer(step, "timeoutMs", 0, scope);
    if (limit < 0 || limit > kMaxInputTimeoutMs)
        throw StepFailure("Input timeout must be between zero (no timeout) and one hour.");

    const DialogRequest request{title, message, kind, options, buttons, defaultValue, icon};
    const std::optional<std::string> answer = ask(runner, request, limit);
    if (!answer) throw Cancelled{};
    if (kind == "password" && !variable.empty()) scope.variables->markSensitive(variable);
    if (kind == "message" && !isOneOf(*answer, buttons)) throw StepFailure("Invalid dialog choice.");
    if (kind == "dropdown" && !isOneOf(*answer, options))
        throw StepFailure("Select a declared dropdown option.");
    if (kind == "number" && !isFiniteNumber(*answer)) throw StepFailure("Input must be a finite number.");
    if (!variable.empty()) runner.store(variable, *answer, scope);
}

} // namespace vantrel
