// App/VantrelMode.h: the screen the window shows, and the run-state records the model keeps per run.
#pragma once

#include "VantrelCore/Runner/RunEvent.h"

#include <chrono>
#include <string>
#include <string_view>

namespace vantrel {

/// The screen the window shows.
enum class VantrelMode { home, lite, pro };

/// "home", "lite" or "pro".
[[nodiscard]] std::string_view modeText(VantrelMode mode);

/// The state of one step in the current or last run, shown on its card. A plain value.
struct StepRunState {
    enum class Kind { failed, running, done, skipped };
    Kind kind = Kind::running;
    /// Only for `failed`.
    std::string message;

    static StepRunState failed(std::string message) { return {Kind::failed, std::move(message)}; }
    static StepRunState running() { return {Kind::running, {}}; }
    static StepRunState done() { return {Kind::done, {}}; }
    static StepRunState skipped() { return {Kind::skipped, {}}; }
    friend bool operator==(const StepRunState&, const StepRunState&) = default;
};

/// One line of the current run's log, held in memory only. A plain value.
struct LogLine {
    std::string id;
    std::chrono::system_clock::time_point time;
    std::string text;
    LogLevel level = LogLevel::info;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

} // namespace vantrel
