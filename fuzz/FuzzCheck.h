// fuzz/FuzzCheck.h: what every fuzz target shares: the input as text and the property checks.
#pragma once

#include "VantrelCore/Support/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::fuzz {

/// The fuzzer's bytes as they are.
[[nodiscard]] inline std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// The fuzzer's bytes as the text a reader of run values is given: every value is valid UTF-8 by the
/// time it reaches a step, ill-formed bytes having become U+FFFD where they entered.
[[nodiscard]] inline std::string text(const std::uint8_t* data, std::size_t size) {
    return decodeUTF8Lossy(bytes(data, size));
}

/// The pieces of the input between NUL bytes; inputs that carry several texts (a format and a date, a
/// query and a document) are written this way, so the fuzzer can grow each piece on its own.
[[nodiscard]] inline std::vector<std::string_view> pieces(std::string_view input) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = input.find('\0', start);
        out.push_back(
            input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

/// Ends the run when the property does not hold, naming it and the texts that show why; libFuzzer
/// keeps the input that did it.
inline void check(bool holds, std::string_view property, std::string_view expected = {},
                  std::string_view actual = {}) {
    if (holds) return;
    std::fprintf(stderr, "Property does not hold: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    if (!expected.empty() || !actual.empty()) {
        std::fprintf(stderr, "expected: [%.*s]\nactual:   [%.*s]\n", static_cast<int>(expected.size()),
                     expected.data(), static_cast<int>(actual.size()), actual.data());
    }
    std::abort();
}

} // namespace vantrel::fuzz
