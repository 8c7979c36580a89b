// DataActivities/StepValues.h: readers of step properties shared by the data step families.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// The property `key` as an integer of at least 0: its text (the default's digits when absent or
/// null, while an empty text stays empty) with placeholders resolved and spaces and tabs trimmed,
/// an optional sign and ASCII digits within the 64-bit range ("-0" is 0). Throws StepFailure
/// `key` + " must be a non-negative integer." otherwise.
[[nodiscard]] std::int64_t nonNegative(const WorkflowRunner& runner, const Activity& step,
                                       std::string_view key, std::int64_t defaultValue,
                                       const RunScope& scope);

} // namespace vantrel
