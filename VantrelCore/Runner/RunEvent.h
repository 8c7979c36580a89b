// Runner/RunEvent.h: what a run reports while it runs and how it ends.
#pragma once

#include "VantrelCore/Runner/VariableValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel {

enum class LogLevel { info, warning, error, debug };

/// Exact, case-sensitive match of "info", "warning", "error", "debug".
[[nodiscard]] std::optional<LogLevel> logLevelFromText(std::string_view text);
[[nodiscard]] std::string_view logLevelText(LogLevel level);

/// How one step ended.
struct StepOutcome {
    enum class Kind { failed, done, skipped };
    Kind kind = Kind::done;
    std::string message; // only for failed

    static StepOutcome failed(std::string message) { return {Kind::failed, std::move(message)}; }
    static StepOutcome done() { return {Kind::done, {}}; }
    static StepOutcome skipped() { return {Kind::skipped, {}}; }
    bool operator==(const StepOutcome&) const = default;
};

/// How a run ended. A failure outside any step has an empty step id and the workflow's name.
struct RunOutcome {
    enum class Kind { failed, completed, stopped };
    Kind kind = Kind::completed;
    std::string stepID;
    std::string name;
    std::string message;

    static RunOutcome completed() { return {Kind::completed, {}, {}, {}}; }
    static RunOutcome stopped() { return {Kind::stopped, {}, {}, {}}; }
    static RunOutcome failed(std::string stepID, std::string name, std::string message) {
        return {Kind::failed, std::move(stepID), std::move(name), std::move(message)};
    }
    bool operator==(const RunOutcome&) const = default;
};

struct StepStartedEvent {
    std::string id;
    std::string name;
    bool operator==(const StepStartedEvent&) const = default;
};
struct StepFinishedEvent {
    std::string id;
    StepOutcome outcome;
    bool operator==(const StepFinishedEvent&) const = default;
};
struct LogEvent {
    std::string text;
    LogLevel level = LogLevel::info;
    bool operator==(const LogEvent&) const = default;
};
/// A variable was stored. `value` is the stored value itself, shared with the variable store (its text is
/// written only when read, and at most once), or the masked text for a sensitive name.
struct VariableEvent {
    std::string name;
    VariableValue value;
    bool operator==(const VariableEvent&) const = default;
};

using RunEvent = std::variant<StepStartedEvent, StepFinishedEvent, LogEvent, VariableEvent>;

/// A finding of the pre-run validation.
struct RunIssue {
    std::string stepID;
    std::string message;
    bool blocking = false;
    [[nodiscard]] std::string id() const { return stepID + "-" + message; }
    bool operator==(const RunIssue&) const = default;
};

} // namespace vantrel
