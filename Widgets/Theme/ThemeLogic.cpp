// Widgets/Theme/ThemeLogic.cpp: the theme table, the built-in palettes and colour-text reading.
#include "Widgets/Theme/ThemeLogic.h"

#include <array>
#include <cmath>

namespace vantrel {
namespace {

constexpr std::uint32_t kFallbackColor = 0xAD5CD6;

// A hexadecimal number of at most 32 bits: an optional "+" and at least one hexadecimal digit, nothing
// else. Leading zeros do not count towards the limit; the value does.
std::optional<std::uint32_t> hexNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

Palette makePalette(const std::array<std::uint32_t, 8>& colors, bool isLight) {
    return Palette{colorFromHex(colors[0]), colorFromHex(colors[1]), colorFromHex(colors[2]),
                   colorFromHex(colors[3]), colorFromHex(colors[4]), colorFromHex(colors[5]),
                   colorFromHex(colors[6]), colorFromHex(colors[7]), isLight};
}

double linearised(double component) {
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

} // namespace

const Palette& darkPalette() {
    static const Palette palette =
        makePalette({0x121216, 0x1C1C21, 0x303036, 0xF2F2F2, 0x8996A9, 0xAD5CD6, 0x2C2C30, 0x19191F}, false);
    return palette;
}

const Palette& lightPalette() {
    static const Palette palette =
        makePalette({0xFAFAFA, 0xFFFFFF, 0xD4D4D8, 0x0F1729, 0x65758B, 0xA347D1, 0xF4F4F5, 0xF1F2F6}, true);
    return palette;
}

QColor readyColor() {
    return colorFromHex(0x10B981);
}
QColor attentionColor() {
    return colorFromHex(0xDAA520);
}
QColor dangerColor() {
    return colorFromHex(0xCD5C5C);
}
QColor fixedAccent() {
    return colorFromHex(kFallbackColor);
}

const std::vector<ThemeOption>& allThemes() {
    static const std::vector<ThemeOption> themes = {
        {"dark", "Vantrel Dark", false, std::nullopt},
        {"light", "Vantrel Light", true, std::nullopt},
        {"midnight", "Midnight Blue", false, "0D1322 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C 10192B"},
        {"graphite", "Graphite", false, "151618 222426 474A50 F4F5F5 B2B6BF D2D7E0 303338 1A1B1E"},
        {"forest", "Pine Forest", false, "111C17 192920 3C5948 EAF6EE A7C5B0 83D9A5 263B2F 15221B"},
        {"dusk", "Plum Dusk", false, "1B1321 271C30 574264 FBF0FA C8AFCB E8A5E8 3B2B46 211829"},
        {"ember", "Copper Ember", false, "1C1714 2C221C 60483B FBF1E9 D2B7A5 F5AA7F 423025 241B16"},
        {"mist", "Ocean Mist", true, "EFF6FA F8FCFF B5C9D8 172D3D 476175 316A97 DCEBF4 E6F0F6"},
        {"sage", "Soft Sage", true, "F1F7F1 FCFFFA B9CBB9 1E3227 4D6555 326C4B E3EFE2 EAF3E8"},
        {"linen", "Warm Linen", true, "FAF5EC FFFCF5 D3C1A9 372920 715A47 984F30 F1E5D5 F5EDDF"},
        {"lavender", "Lavender Paper", true, "F6F2FA FEFCFF CCBED9 2D2037 665476 76529A EDE3F4 F0E8F6"},
    };
    return themes;
}

ThemeOption themeOption(std::string_view key) {
    for (const ThemeOption& option : allThemes()) {
        if (option.key == key) return option;
    }
    return allThemes().front();
}

Palette paletteOf(const ThemeOption& option) {
    if (option.colors) return paletteFromColors(*option.colors, option.isLight);
    return option.isLight ? lightPalette() : darkPalette();
}

Palette paletteNamed(std::string_view key) {
    return paletteOf(themeOption(key));
}

QColor colorFromHex(std::uint32_t hex, double alpha) {
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0),
                            static_cast<float>((hex & 0xFF) / 255.0), static_cast<float>(alpha));
}

QColor colorFromHexString(std::string_view text) {
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '#')
        text.remove_suffix(1);
    return colorFromHex(hexNumber(text).value_or(kFallbackColor));
}

Palette paletteFromColors(std::string_view colors, bool isLight) {
    std::array<std::uint32_t, 8> values{};
    std::size_t count = 0;
    std::size_t position = 0;
    while (count < values.size() && position < colors.size()) {
        const std::size_t start = colors.find_first_not_of(' ', position);
        if (start == std::string_view::npos) break;
        std::size_t end = colors.find(' ', start);
        if (end == std::string_view::npos) end = colors.size();
        values[count++] = hexNumber(colors.substr(start, end - start)).value_or(0);
        position = end;
    }
    // Every shipped string holds eight colours; a shorter one (hand-edited settings, say) falls back
    // to the built-in palette of its lightness rather than painting with black.
    if (count < values.size()) return isLight ? lightPalette() : darkPalette();
    return makePalette(values, isLight);
}

QColor accentText(const Palette& palette) {
    const QColor accent = palette.accent.toRgb();
    if (!accent.isValid()) return Qt::white;
    const double luminance = 0.2126 * linearised(accent.redF()) + 0.7152 * linearised(accent.greenF()) +
                             0.0722 * linearised(accent.blueF());
    return luminance > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace vantrel
