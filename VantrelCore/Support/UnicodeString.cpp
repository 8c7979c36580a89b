// Support/UnicodeString.cpp: UTF-8 <-> ICU UTF-16 conversions with U+FFFD for ill-formed input.
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/stringpiece.h>

namespace vantrel {

icu::UnicodeString toICU(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string fromICU(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace vantrel
