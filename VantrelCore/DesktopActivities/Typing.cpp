// DesktopActivities/Typing.cpp: typing into recorded fields, by keys or through the clipboard.
#include "VantrelCore/DesktopActivities/Typing.h"

#include "VantrelCore/DesktopActivities/DesktopStepsInternal.h"
#include "VantrelCore/DesktopActivities/TargetResolution.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/KeyChord.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace vantrel {

namespace {

constexpr std::int64_t kMaxFocusDelayMs = 3'600'000;
constexpr std::int64_t kMaxKeyDelayMs = 2'000;
constexpr auto kPasteSettle = std::chrono::milliseconds(150);

std::string writtenText(const Activity& step) {
    for (const char* key : {"text", "value", "keys"})
        if (std::optional<std::string> text = plainString(step, key)) return std::move(*text);
    return {};
}

KeyChord chord(KeyModifiers modifiers, std::string key) {
    return KeyChord{modifiers, std::move(key)};
}

// Puts the user's clipboard text back however the paste ends: pasted, failed or stopped.
class KeptClipboard {
public:
    KeptClipboard(AutomationDriver& driver, std::string kept)
        : m_driver(driver)
        , m_kept(std::move(kept)) {}
    KeptClipboard(const KeptClipboard&) = delete;
    KeptClipboard& operator=(const KeptClipboard&) = delete;
    ~KeptClipboard() {
        if (m_restored) return;
        try {
            m_driver.setClipboardText(m_kept);
        } catch (const StepFailure&) {
            // The step is failing already; its own failure is the one the user needs to read.
        }
    }
    void restore() {
        m_restored = true;
        m_driver.setClipboardText(m_kept);
    }

private:
    AutomationDriver& m_driver;
    std::string m_kept;
    bool m_restored = false;
};

void focus(WorkflowRunner& runner, const Activity& step, bool sensitive) {
    AutomationDriver& driver = runner.driver();
    if (const std::optional<ElementSnapshot> element = ElementSnapshot::from(step)) {
        activateRecordedApp(runner, step);
        const double timeout = desktop::seconds(plainInteger(step, "timeout").value_or(5000));
        const std::optional<ResolvedTarget> target = driver.resolve(*element, timeout, runner.stopToken());
        if (target) {
            if (!(target->focus && target->focus()))
                driver.click(Point{target->frame.midX(), target->frame.midY()}, MouseButton::left, false,
                             runner.stopToken());
        } else if (sensitive) {
            // A secret typed into whatever happens to have the focus may land in a chat or a search box.
            const std::string place = element->appName ? " in " + *element->appName : std::string();
            throw StepFailure("Could not find " + element->label() + place +
                              ". Is the app open and showing it?");
        } else {
            runner.log("Typing into the focused field; " + element->label() + " was not found.",
                       LogLevel::warning);
        }
    } else {
        const auto x = plainNumber(step, "x");
        const auto y = plainNumber(step, "y");
        if (x && y && (*x != 0 || *y != 0) &&
            plainString(step, "platform") == std::optional<std::string>("macos"))
            driver.click(Point{*x, *y}, MouseButton::left, false, runner.stopToken());
    }
    const std::int64_t delay = plainInteger(step, "focusDelayMs").value_or(0);
    if (delay >= 1) runner.sleep(std::chrono::milliseconds(std::min(delay, kMaxFocusDelayMs)));
}

double keyDelaySeconds(const Activity& step, std::int64_t modeDefault) {
    const std::int64_t delay = plainInteger(step, "keyDelay").value_or(modeDefault);
    return desktop::seconds(std::clamp<std::int64_t>(delay < 1 ? 0 : delay, 0, kMaxKeyDelayMs));
}

void paste(WorkflowRunner& runner, const std::string& text) {
    AutomationDriver& driver = runner.driver();
    std::string kept = driver.clipboardText();
    driver.setClipboardText(text);
    KeptClipboard guard(driver, std::move(kept));
    driver.press(chord(KeyModifiers::command(), "v"), runner.stopToken());
    runner.sleep(kPasteSettle);
    guard.restore();
}

} // namespace

void typeText(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string written = writtenText(step);
    const std::string text = scope.variables->resolve(written);
    const bool sensitive = isTruthy(step, "sensitive");
    if (sensitive && written.empty()) throw StepFailure("Secure text was not recorded.");

    focus(runner, step, sensitive);
    AutomationDriver& driver = runner.driver();
    if (isTruthy(step, "clearBefore") || isTruthy(step, "emptyField") || isTruthy(step, "clearBeforeType")) {
        driver.press(chord(KeyModifiers::command(), "a"), runner.stopToken());
        driver.press(chord(KeyModifiers{}, "backspace"), runner.stopToken());
    }

    const std::string mode = plainString(step, "typingMode").value_or("instant");
    if (mode == "clipboard") {
        if (sensitive) throw StepFailure("Paste is disabled for secure text.");
        paste(runner, text);
    } else if (mode == "type") {
        driver.type(text, keyDelaySeconds(step, 20), runner.stopToken());
    } else if (mode == "slow") {
        driver.type(text, keyDelaySeconds(step, 200), runner.stopToken());
    } else {
        driver.type(text, 0, runner.stopToken());
    }

    if (const std::optional<KeyChord> after = KeyChord::parse(runner.text(step, "hotkeyAfter", scope)))
        driver.press(*after, runner.stopToken());
    if (isTruthy(step, "deselectAfter")) driver.press(chord(KeyModifiers{}, "escape"), runner.stopToken());
}

} // namespace vantrel
