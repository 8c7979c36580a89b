// Support/HashCombine.h: folding one hash into another, for the hashes of values made of parts.
#pragma once

#include <cstddef>

namespace vantrel {

/// `seed` with `value` folded in; the order of the parts matters.
[[nodiscard]] inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace vantrel
