// Support/UUID.cpp: version-4 UUIDs from a per-thread generator seeded by the system's random device.
#include "VantrelCore/Support/UUID.h"

#include <array>
#include <cstdint>
#include <random>

namespace vantrel {

namespace {

[[nodiscard]] std::mt19937_64& generator() {
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

[[nodiscard]] std::array<std::uint8_t, 16> randomVersion4Bytes() {
    std::array<std::uint8_t, 16> bytes{};
    auto& engine = generator();
    for (int half = 0; half < 2; ++half) {
        std::uint64_t word = engine();
        for (int i = 0; i < 8; ++i) {
            bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return bytes;
}

[[nodiscard]] std::string hexOf(const std::array<std::uint8_t, 16>& bytes, bool dashes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) text.push_back('-');
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

std::string makeUUID() {
    return hexOf(randomVersion4Bytes(), true);
}

std::string makeHexID() {
    return hexOf(randomVersion4Bytes(), false);
}

} // namespace vantrel
