// Support/UnicodeString.h: conversions between UTF-8 std::string and ICU's UTF-16 strings.
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace vantrel {

/// The UTF-16 form of valid UTF-8 text (ill-formed bytes become U+FFFD).
[[nodiscard]] icu::UnicodeString toICU(std::string_view text);
/// The UTF-8 form of a UTF-16 string (lone surrogates become U+FFFD).
[[nodiscard]] std::string fromICU(const icu::UnicodeString& text);

} // namespace vantrel
