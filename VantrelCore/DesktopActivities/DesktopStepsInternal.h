// DesktopActivities/DesktopStepsInternal.h: plain property readers and time arithmetic shared by the
// desktop step handlers.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::desktop {

/// The property's plain number: numbers, booleans, numeric texts; nothing when absent, not
/// convertible or not finite ("inf" and "nan" read as numbers, but no coordinate or pixel count is one).
[[nodiscard]] inline std::optional<double> plainNumber(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    const std::optional<double> number = value ? value->doubleValue() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

/// The property's plain whole number (truncated toward zero); nothing when absent or not a number.
[[nodiscard]] inline std::optional<std::int64_t> plainInteger(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value ? value->intValue() : std::nullopt;
}

/// The property's plain text form; nothing when absent or without one.
[[nodiscard]] inline std::optional<std::string> plainString(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value ? value->stringValue() : std::nullopt;
}

/// True when the property's plain truth is true ("true", "1", "yes" in any case, non-zero numbers).
[[nodiscard]] inline bool isTruthy(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value && value->boolValue().value_or(false);
}

/// Milliseconds as the driver's seconds; floating-point so that 1500 ms is 1.5 s.
[[nodiscard]] inline double seconds(std::int64_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000.0;
}

/// `start` plus the milliseconds, held at the clock's last instant instead of overflowing.
[[nodiscard]] inline std::chrono::steady_clock::time_point
deadlineAfter(std::chrono::steady_clock::time_point start, std::int64_t delayMs) {
    using Clock = std::chrono::steady_clock;
    const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
    if (delayMs >= room.count()) return Clock::time_point::max();
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(delayMs));
}

} // namespace vantrel::desktop
