// Support/Numbers.cpp: number <-> text conversions in the C locale, with range checks before narrowing.
#include "VantrelCore/Support/Numbers.h"

#include "VantrelCore/Support/Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vantrel {

namespace {

// 2^63 is exactly representable; every double in [-2^63, 2^63) converts to int64 without overflow.
constexpr double kTwoPow63 = 9223372036854775808.0;

[[nodiscard]] char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] bool equalsIgnoringASCIICase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowerWord[i]) return false;
    }
    return true;
}

[[nodiscard]] bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Writes the integer digits of a whole number already known to lie within the int64 range.
[[nodiscard]] std::string integerText(double value) {
    const auto integer = static_cast<std::int64_t>(value);
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, integer);
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
    if (!negative) {
        if (magnitude > largest) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > largest + 1) return std::nullopt;
    // Two's complement: the most negative value has no positive counterpart.
    return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
}

std::optional<double> numberFromUntrimmedText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;

    double value = 0;
    if (equalsIgnoringASCIICase(text, "inf") || equalsIgnoringASCIICase(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringASCIICase(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        auto format = std::chars_format::general;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            format = std::chars_format::hex;
            if (!isHexDigit(text.front()) && text.front() != '.') return std::nullopt;
        } else if (!(text.front() >= '0' && text.front() <= '9') && text.front() != '.') {
            // from_chars would also take "nan(...)" and a second sign; only plain digits may follow here.
            return std::nullopt;
        }
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, value, format);
        // result_out_of_range covers both an overflow and a non-zero value that rounds to zero.
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<double> numberFromText(std::string_view text) {
    return numberFromUntrimmedText(trimSpaces(text));
}

bool isWholeNumber(double value) {
    return std::isfinite(value) && std::round(value) == value;
}

std::optional<std::int64_t> truncatedInt64(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double truncated = std::trunc(value);
    if (truncated < -kTwoPow63 || truncated >= kTwoPow63) return std::nullopt;
    return static_cast<std::int64_t>(truncated);
}

void appendShortestNumberText(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        out.push_back('0');
        return;
    }
    // Plain notation only where it stays short; to_chars's scientific form already has the signed,
    // at least two-digit exponent and no ".0" on a whole mantissa.
    const bool plain = magnitude >= 1e-4 && magnitude < 1e15;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    out.append(buffer, result.ptr);
}

std::string shortestNumberText(double value) {
    std::string text;
    appendShortestNumberText(text, value);
    return text;
}

std::string numberToText(double value) {
    if (isWholeNumber(value) && value >= -kTwoPow63 && value < kTwoPow63) return integerText(value);
    return shortestNumberText(value);
}

std::string numberText(double value) {
    if (isWholeNumber(value) && std::fabs(value) < 1e15) return integerText(value);
    return shortestNumberText(value);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

} // namespace vantrel
