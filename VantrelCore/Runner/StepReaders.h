// Runner/StepReaders.h: the plain readers of step properties, beside the runner's resolving ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class Activity;

// Step properties are read by one of two rules, and each property names its rule:
// - resolved: the runner's readers (`WorkflowRunner::raw`, `text`, `required`, `integer`, `nonNegative`,
//   `flag`) take the property's text and resolve its placeholders first;
// - plain: the readers below take the stored value as it is (`JSONValue`'s own text, number or truth of
//   `Activity::property`, the value in "properties" first, then the top-level key) and never resolve.
// The two truth rules differ too: `flag` takes only the text "true", `isTruthy` also "1" and "yes".

/// The property's plain number: numbers, booleans, numeric texts; nothing when absent, not
/// convertible or not finite ("inf" and "nan" read as numbers, but no coordinate or pixel count is one).
[[nodiscard]] std::optional<double> plainNumber(const Activity& step, std::string_view key);
/// The property's plain whole number (truncated toward zero); nothing when absent or not a number.
[[nodiscard]] std::optional<std::int64_t> plainInteger(const Activity& step, std::string_view key);
/// The property's plain text form (a number or a truth as its text); nothing when absent or without one.
[[nodiscard]] std::optional<std::string> plainString(const Activity& step, std::string_view key);
/// True when the property's plain truth is true ("true", "1", "yes" in any case, non-zero numbers);
/// absent or anything else is false.
[[nodiscard]] bool isTruthy(const Activity& step, std::string_view key);

} // namespace vantrel
