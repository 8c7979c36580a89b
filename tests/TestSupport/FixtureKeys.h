// tests/TestSupport/FixtureKeys.h: the keys a fixture application printed that it got, read from its lines.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// The keys of the "key: " lines, without the modifier and lock keys themselves, which come and go
/// around a typed key as the session's keyboard holds them.
inline std::vector<std::string> keysAmong(const std::vector<std::string>& lines) {
    constexpr std::array<std::string_view, 4> modifiers{"Shift", "Control", "Alt", "Meta"};
    std::vector<std::string> keys;
    for (const std::string& line : lines) {
        if (!line.starts_with("key: ")) continue;
        const std::string key = line.substr(5);
        if (key.find("Lock") == std::string::npos &&
            std::find(modifiers.begin(), modifiers.end(), key) == modifiers.end())
            keys.push_back(key);
    }
    return keys;
}

} // namespace vantrel::testsupport
