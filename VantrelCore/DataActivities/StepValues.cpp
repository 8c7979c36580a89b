// DataActivities/StepValues.cpp: readers of step properties shared by the data step families.
#include "VantrelCore/DataActivities/StepValues.h"

#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"

#include <limits>
#include <string>

namespace vantrel {

std::int64_t nonNegative(const WorkflowRunner& runner, const Activity& step, std::string_view key,
                         std::int64_t defaultValue, const RunScope& scope) {
    const std::string text = runner.text(step, key, scope, std::to_string(defaultValue));
    std::string_view rest = trimSpaces(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const auto fail = [&] { return StepFailure(std::string(key) + " must be a non-negative integer."); };
    if (rest.empty()) throw fail();
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::uint64_t value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') throw fail();
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kLimit - digit) / 10) throw fail();
        value = value * 10 + digit;
    }
    if (negative && value != 0) throw fail();
    return static_cast<std::int64_t>(value);
}

} // namespace vantrel
