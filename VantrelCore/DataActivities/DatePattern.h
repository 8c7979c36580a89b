// DataActivities/DatePattern.h: the date format tokens that users write, turned into ICU patterns.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

/// The ICU date pattern for a user's date format: the tokens YYYY YY MMMM MMM MM M DD D HH H hh h mm m
/// ss s SSS Z A (longest first) become their fields, and every run of other characters that are not
/// letters becomes one quoted literal. Throws StepFailure "Date format is required." for a format of
/// nothing but spaces and tabs, and "Unsupported date format token at position N. Use ..." for a
/// letter that starts no token (N counts characters before it, from zero).
[[nodiscard]] std::string datePattern(std::string_view format);

} // namespace vantrel
