// WebDriver/BrowserSteps.cpp: steps handed to an open browser session, and web addresses opened by the
// desktop outside one.
#include "VantrelCore/WebDriver/BrowserSteps.h"

#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/WebDriver/WebAddress.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <algorithm>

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

void executeInBrowserSession(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    sleepProperty(runner, step, "delayBefore");
    if (auto result = scope.browser->execute(step, runner, scope))
        runner.output(step, std::move(*result), scope);
    sleepProperty(runner, step, "delayAfter");
}

void executeNavigateURL(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string address = runner.text(step, "url", scope);
    if (!isWebAddress(address)) throw StepFailure("\u201c" + address + "\u201d is not a valid web address.");
    runner.driver().openURL(address, runner.stopToken());
}

} // namespace vantrel
