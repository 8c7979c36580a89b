// Support/Text.h: Unicode text helpers (white space, case, normalisation, graphemes, UTF-16) on ICU.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// True for the Unicode space separators (general category Zs) and the tab.
[[nodiscard]] bool isSpaceOrTab(char32_t c);
/// True for `isSpaceOrTab`, the other separators (Zl, Zp) and the line breaks U+000A–U+000D, U+0085.
[[nodiscard]] bool isWhitespaceOrNewline(char32_t c);

/// Removes `isSpaceOrTab` characters at both ends.
[[nodiscard]] std::string_view trimSpaces(std::string_view text);
/// Removes `isWhitespaceOrNewline` characters at both ends.
[[nodiscard]] std::string_view trimWhitespace(std::string_view text);
/// True when nothing but `isWhitespaceOrNewline` characters is left.
[[nodiscard]] bool isBlank(std::string_view text);

/// True when every byte is below 0x80 (the empty text included): ASCII needs no Unicode work.
[[nodiscard]] bool isASCII(std::string_view text);

/// Root-locale (locale-independent) Unicode lower and upper case.
[[nodiscard]] std::string lowercased(std::string_view text);
[[nodiscard]] std::string uppercased(std::string_view text);

/// The text with every occurrence of `from` replaced by `to`, scanning left to right without
/// overlaps; replaced text is never searched again. `from` must not be empty.
[[nodiscard]] std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);

/// Canonical composition (NFC) of the text.
[[nodiscard]] std::string nfc(std::string_view text);
/// Canonical equivalence: the two texts are equal after NFC.
[[nodiscard]] bool equalNFC(std::string_view a, std::string_view b);

/// Number of extended grapheme clusters (user-perceived characters).
[[nodiscard]] std::size_t graphemeCount(std::string_view text);
/// The graphemes [start, start + count), clamped to the text.
[[nodiscard]] std::string graphemeSlice(std::string_view text, std::size_t start, std::size_t count);
/// The byte offsets at which the graphemes of UTF-8 text begin, ascending, and then the text's size
/// (the empty text gives {0}). Empty when the text cannot be segmented. Give it valid UTF-8
/// (`decodeUTF8Lossy`, or NFC output) so that every offset falls between whole characters.
[[nodiscard]] std::vector<std::size_t> graphemeBoundaries(std::string_view text);

/// Number of UTF-16 code units of the text.
[[nodiscard]] std::size_t utf16Length(std::string_view text);
/// The UTF-16 units [start, start + length), clamped to the text; a cut surrogate pair becomes U+FFFD.
[[nodiscard]] std::string utf16Slice(std::string_view text, std::size_t start, std::size_t length);

/// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
[[nodiscard]] bool isValidUTF8(std::string_view bytes);
/// Decodes bytes as UTF-8, replacing each ill-formed sequence with U+FFFD.
[[nodiscard]] std::string decodeUTF8Lossy(std::string_view bytes);

/// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value beyond U+10FFFF).
void appendUTF8(std::string& out, char32_t c);

} // namespace vantrel
