// Support/Numbers.h: number <-> text helpers shared by every step family (C locale, no UB).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// Reads a whole text as one number: space separators and tabs at both ends are removed (line breaks
/// are not); then an optional sign and decimal digits with optional fraction and exponent, a hex float
/// ("0x1.8p3"), or "inf"/"infinity"/"nan" in any case. Full stop is the decimal separator whatever the
/// locale. Gives nothing for any left-over character, an overflow, or a non-zero value that rounds to 0.
[[nodiscard]] std::optional<double> numberFromText(std::string_view text);

/// As `numberFromText`, but without trimming anything: white space at either end gives nothing.
[[nodiscard]] std::optional<double> numberFromUntrimmedText(std::string_view text);

/// An optional "+" or "-" followed by ASCII decimal digits only, within the signed 64-bit range.
/// Nothing for anything else: white space, a fraction, an exponent, a sign alone, the empty text.
[[nodiscard]] std::optional<std::int64_t> decimalInteger(std::string_view text);

/// True when the number equals itself rounded to the nearest integer (halves away from zero).
[[nodiscard]] bool isWholeNumber(double value);

/// The value truncated toward zero when it is finite and within [-2^63, 2^63); nothing otherwise.
[[nodiscard]] std::optional<std::int64_t> truncatedInt64(double value);

/// Shortest decimal text that reads back as the same double. Plain notation for magnitudes in
/// [1e-4, 1e15); otherwise exponent form with a signed exponent of at least two digits and no ".0"
/// on a whole mantissa ("1e-05", "2.5e-07", "1e+19"). NaN is "nan", infinities "inf" and "-inf".
[[nodiscard]] std::string shortestNumberText(double value);
/// Appends `shortestNumberText(value)` to `out` without a temporary string.
void appendShortestNumberText(std::string& out, double value);

/// Text of a number as values show it: a whole number within the 64-bit signed range as integer
/// digits ("3", "-0" gives "0", 1e18 gives "1000000000000000000"); anything else `shortestNumberText`.
[[nodiscard]] std::string numberToText(double value);

/// Text of a number as step properties show it: a whole number of magnitude below 1e15 as integer
/// digits ("-0" gives "0"); every other number `shortestNumberText` ("1e+15", "0.5", "nan").
[[nodiscard]] std::string numberText(double value);

/// Saturating 64-bit arithmetic: results clamp to the int64 range instead of overflowing.
[[nodiscard]] std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);
[[nodiscard]] std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b);

} // namespace vantrel
