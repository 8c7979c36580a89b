// Runner/Conditions.h: the condition operators between two texts and the one-line loop condition.
#pragma once

#include <string_view>

namespace vantrel {

class RunVariables;

/// Applies the named operator (matched exactly) to the left and right texts. Text operators compare
/// canonically equivalent texts as equal and never trim; the numeric operators read both sides as
/// finite C-locale numbers with spaces and tabs trimmed. Throws StepFailure "Unknown condition
/// operator '<op>'." or "A numeric comparison needs finite numbers.".
[[nodiscard]] bool compare(std::string_view left, std::string_view op, std::string_view right);

/// Evaluates a condition such as `count < 10` or `status == "ready"`: the left side names a variable,
/// the right side is resolved, then a JSON string literal, a variable name or a literal text.
/// Throws StepFailure for a malformed condition, a missing variable, or a failed comparison.
[[nodiscard]] bool whileCondition(std::string_view condition, const RunVariables& variables);

} // namespace vantrel
