// Runner/FlowStepsInternal.h: text rules shared by the runner's own step families (this folder only).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

/// An optional "+" or "-" followed by ASCII decimal digits only, within the signed 64-bit range.
/// Nothing for anything else: spaces, a fraction, an exponent, the empty text.
[[nodiscard]] std::optional<std::int64_t> strictDecimalInteger(std::string_view text);

} // namespace vantrel
