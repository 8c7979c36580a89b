// DesktopActivities/DesktopSteps.cpp: the desktop step dispatcher and the handlers of the simple types.
#include "VantrelCore/DesktopActivities/DesktopSteps.h"

#include "VantrelCore/DesktopActivities/DesktopStepsInternal.h"
#include "VantrelCore/DesktopActivities/DialogSteps.h"
#include "VantrelCore/DesktopActivities/ElementSteps.h"
#include "VantrelCore/DesktopActivities/HotkeyChords.h"
#include "VantrelCore/DesktopActivities/TargetResolution.h"
#include "VantrelCore/DesktopActivities/Typing.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

namespace {

constexpr std::int64_t kMaxStepDelayMs = 60'000;
constexpr std::int64_t kMaxDwellMs = 3'600'000;
constexpr std::int64_t kMaxWindowTimeoutMs = 300'000;
constexpr std::int64_t kMaxDragMs = 60'000;
constexpr auto kWindowPoll = std::chrono::milliseconds(100);

// Step delays are read plainly: a placeholder in them is not resolved and waits nothing.
void sleepStepDelay(WorkflowRunner& runner, const Activity& step, std::string_view key) {
    const std::int64_t delay = plainInteger(step, key).value_or(0);
    if (delay > 0) runner.sleep(std::chrono::milliseconds(std::min(delay, kMaxStepDelayMs)));
}

void click(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    AutomationDriver& driver = runner.driver();
    if (const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
        element && element->isDockApplication()) {
        // A recorded Dock click means "open this application"; the icon's place in the Dock is no target.
        runner.log("Opening " + *element->title + " (recorded as a Dock click).", LogLevel::info);
        driver.openApplication(*element->title, {}, runner.stopToken());
        return;
    }
    const Point point = plainString(step, "selectorEngine") == std::optional<std::string>("ocr")
                            ? ocrPoint(runner, step, scope)
                            : targetPoint(runner, step, true, TargetReach::clickedElement);
    // A present "button" overrides "clickType" entirely, so "left" with "double" clicks once.
    std::optional<std::string> word = plainString(step, "button");
    if (!word) word = plainString(step, "clickType");
    const std::string chosen = word.value_or("left");
    const MouseButton button = chosen == "right"    ? MouseButton::right
                               : chosen == "middle" ? MouseButton::middle
                                                    : MouseButton::left;
    driver.click(point, button, chosen == "double", runner.stopToken());
}

void hover(WorkflowRunner& runner, const Activity& step, const RunScope&) {
    runner.driver().move(targetPoint(runner, step, false, TargetReach::onElement), runner.stopToken());
    const std::int64_t dwell = plainInteger(step, "duration").value_or(500);
    if (dwell >= 1) runner.sleep(std::chrono::milliseconds(std::min(dwell, kMaxDwellMs)));
}

void scroll(WorkflowRunner& runner, const Activity& step, const RunScope&) {
    const Point point = targetPoint(runner, step, false);
    const std::string direction = lowercased(plainString(step, "direction").value_or("down"));
    double pixels = 120;
    if (const auto delta = plainNumber(step, "macPixelDelta")) {
        pixels = *delta;
    } else if (const auto amount = plainInteger(step, "amount")) {
        // In double: |INT64_MIN| has no int64 form, and × 40 overflows long before that.
        pixels = std::max(1.0, std::fabs(static_cast<double>(*amount))) * 40;
    }
    runner.driver().scroll(point, direction, pixels, runner.stopToken());
}

void hotkey(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    activateRecordedApp(runner, step);
    for (const KeyChord& chord : hotkeyChords(runner, step, scope))
        runner.driver().press(chord, runner.stopToken());
}

void runChildren(WorkflowRunner& runner, const Activity& step, const RunScope& scope,
                 std::string windowTitle) {
    RunScope child = scope;
    child.windowTitle = std::move(windowTitle);
    child.browser = nullptr;
    runner.executeList(step.scopeChildren(), child);
}

std::vector<std::string> spaceSeparated(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string withoutExtension(std::string name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

void openApplication(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string path = runner.required(step, "path", scope);
    const std::vector<std::string> arguments = spaceSeparated(runner.text(step, "arguments", scope));
    runner.driver().openApplication(path, arguments, runner.stopToken());
    if (step.scopeChildren().empty()) return;
    std::string title = runner.text(step, "windowTitle", scope);
    if (title.empty()) title = withoutExtension(lastPathComponent(path));
    runChildren(runner, step, scope, std::move(title));
}

void appScope(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    std::string title;
    for (const char* key : {"windowTitle", "title", "appTitle", "processName"}) {
        title = runner.text(step, key, scope);
        if (!title.empty()) break;
    }
    if (title.empty()) throw StepFailure("App scope activity is missing a window title.");
    AutomationDriver& driver = runner.driver();
    if (!driver.activateWindow(title, "contains", runner.stopToken()) &&
        !driver.activate(std::nullopt, title, runner.stopToken()))
        throw StepFailure("Unable to activate app scope '" + title + "'.");
    runChildren(runner, step, scope, std::move(title));
}

std::optional<std::string> unlessEmpty(std::string text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

void closeApplication(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    std::optional<std::string> processName = unlessEmpty(runner.text(step, "processName", scope));
    std::optional<std::string> windowTitle = unlessEmpty(runner.text(step, "windowTitle", scope));
    const std::string method = runner.text(step, "closeMethod", scope, "graceful");
    if (method != "graceful" && method != "force") throw StepFailure("Unknown close method.");
    runner.driver().closeApplication(processName, windowTitle, method == "force", runner.stopToken());
}

void focusWindow(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string title = runner.required(step, "windowTitle", scope);
    const std::string match = runner.text(step, "matchType", scope, "contains");
    if (!runner.driver().activateWindow(title, match, runner.stopToken()))
        throw StepFailure("No window matching \u201c" + title + "\u201d.");
}

void waitWindow(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string title = runner.required(step, "windowTitle", scope);
    const std::int64_t timeout = runner.integer(step, "timeout", 30'000, scope);
    if (timeout < 0 || timeout > kMaxWindowTimeoutMs)
        throw StepFailure("Window timeout must be between 0 and 300,000 ms.");
    const auto deadline = desktop::deadlineAfter(runner.now(), timeout);
    while (true) {
        const std::string match = runner.text(step, "matchType", scope, "contains");
        if (runner.driver().windowExists(title, match, runner.stopToken())) return;
        if (runner.now() > deadline)
            throw StepFailure("Window \u201c" + title + "\u201d did not appear within the timeout.");
        runner.sleep(kWindowPoll);
    }
}

void windowAction(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::int64_t x = runner.integer(step, "x", 0, scope);
    const std::int64_t y = runner.integer(step, "y", 0, scope);
    const std::int64_t width = runner.integer(step, "width", 800, scope);
    const std::int64_t height = runner.integer(step, "height", 600, scope);
    const std::string action = runner.text(step, "action", scope, "maximize");
    if (action != "maximize" && action != "minimize" && action != "restore" && action != "resize" &&
        action != "move")
        throw StepFailure("Unknown window action.");
    const std::string title = runner.required(step, "windowTitle", scope);
    const Rect frame{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                     static_cast<double>(height)};
    runner.driver().windowAction(title, action, frame, runner.stopToken());
}

void dragDrop(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::int64_t duration = runner.integer(step, "duration", 500, scope);
    if (duration < 0 || duration > kMaxDragMs)
        throw StepFailure("Drag duration must be between 0 and 60,000 ms.");
    const auto coordinate = [&](std::string_view key) {
        return static_cast<double>(runner.integer(step, key, 0, scope));
    };
    const double startX = coordinate("startX");
    const double startY = coordinate("startY");
    const double endX = coordinate("endX");
    const double endY = coordinate("endY");
    runner.driver().drag(Point{startX, startY}, Point{endX, endY}, desktop::seconds(duration),
                         runner.stopToken());
}

void clipboard(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string action = runner.text(step, "action", scope, "get");
    AutomationDriver& driver = runner.driver();
    if (action == "get") {
        runner.output(step, driver.clipboardText(), scope);
    } else if (action == "set") {
        driver.setClipboardText(runner.text(step, "text", scope));
    } else if (action == "clear") {
        driver.setClipboardText("");
    } else {
        throw StepFailure("Unknown clipboard action.");
    }
}

void getElement(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const ElementInfo info = requiredElement(runner, step);
    runner.output(step, info.attribute(plainString(step, "attribute").value_or("text")), scope);
}

ElementSnapshot semanticElement(WorkflowRunner& runner, const Activity& step) {
    std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element)
        throw StepFailure("Semantic actions require a recorded element, not screen coordinates. Pick the "
                          "target first.");
    activateRecordedApp(runner, step);
    return std::move(*element);
}

double semanticTimeout(const Activity& step) {
    return desktop::seconds(plainInteger(step, "timeout").value_or(5000));
}

void setValue(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const ElementSnapshot element = semanticElement(runner, step);
    const double timeout = semanticTimeout(step);
    runner.driver().setValue(element, runner.text(step, "value", scope), timeout, runner.stopToken());
}

void setChecked(WorkflowRunner& runner, const Activity& step, const RunScope&) {
    const ElementSnapshot element = semanticElement(runner, step);
    const double timeout = semanticTimeout(step);
    const JSONValue* wanted = step.property("checked");
    const bool checked = (wanted ? wanted->boolValue() : std::nullopt).value_or(true);
    runner.driver().setChecked(element, checked, timeout, runner.stopToken());
}

void selectItem(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const ElementSnapshot element = semanticElement(runner, step);
    const double timeout = semanticTimeout(step);
    runner.driver().selectItem(element, runner.text(step, "value", scope), timeout, runner.stopToken());
}

void getCredential(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string name = runner.required(step, "credentialName", scope);
    const std::string passwordVariable = runner.required(step, "passwordVariable", scope);
    const std::string usernameVariable = runner.required(step, "usernameVariable", scope);
    if (RunVariables::key(passwordVariable) == RunVariables::key(usernameVariable))
        throw StepFailure("Credential output variables must differ.");
    Credential credential = runner.driver().credential(name, runner.stopToken());
    // Marked first, so that the password's own variable event already shows the mask.
    scope.variables->markSensitive(passwordVariable);
    runner.store(passwordVariable, std::move(credential.password), scope);
    runner.store(usernameVariable, std::move(credential.user), scope);
}

void typeStep(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    typeText(runner, step, scope);
}
void dialog(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    executeDialog(runner, step, scope);
}
void readText(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    executeReadText(runner, step, scope);
}
void waitElement(WorkflowRunner& runner, const Activity& step, const RunScope&) {
    executeWaitElement(runner, step);
}
void screenshot(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    executeScreenshot(runner, step, scope);
}

// Every desktop type and its handler. The runner's table sends each to its own handler, so that a
// step is looked up once; `executeDesktop` looks here only for a type it is handed directly.
constexpr TypeHandler kDesktopTypes[] = {
    {"click", click},
    {"hover", hover},
    {"scroll", scroll},
    {"type", typeStep},
    {"hotkey", hotkey},
    {"open_application", openApplication},
    {"app", appScope},
    {"app_scope", appScope},
    {"close_application", closeApplication},
    {"focus_window", focusWindow},
    {"wait_window", waitWindow},
    {"window_action", windowAction},
    {"drag_drop", dragDrop},
    {"clipboard", clipboard},
    {"message_box", dialog},
    {"input_dialog", dialog},
    {"wait_for_input", dialog},
    {"get_element", getElement},
    {"read_text", readText},
    {"wait_element", waitElement},
    {"set_value", setValue},
    {"set_checked", setChecked},
    {"select_item", selectItem},
    {"screenshot", screenshot},
    {"get_credential", getCredential},
};

// The step's own waits around its handler; the wait after only when the handler succeeded.
void runWithStepDelays(StepFunction handler, WorkflowRunner& runner, const Activity& step,
                       const RunScope& scope) {
    sleepStepDelay(runner, step, "delayBefore");
    handler(runner, step, scope);
    sleepStepDelay(runner, step, "delayAfter");
}

// Run between the step's waits like every desktop handler, so that a type nothing knows still waits
// its delay before it fails.
void notADesktopType(WorkflowRunner&, const Activity& step, const RunScope&) {
    throw StepFailure("Activity type '" + step.type() + "' is not available on Linux.");
}

} // namespace

void executeDesktop(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const StepFunction handler = handlerOf(kDesktopTypes, step.type());
    runWithStepDelays(handler != nullptr ? handler : notADesktopType, runner, step, scope);
}

void registerDesktopSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::desktop, executeDesktop);
    for (const TypeHandler& entry : kDesktopTypes) {
        handlers.set(entry.type, [handler = entry.run](WorkflowRunner& runner, const Activity& step,
                                                       const RunScope& scope) {
            runWithStepDelays(handler, runner, step, scope);
        });
    }
}

} // namespace vantrel
