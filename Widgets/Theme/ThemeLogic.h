// Widgets/Theme/ThemeLogic.h: the eleven themes, the built-in palettes and the reading of colour text.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtGui/QColor>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One theme the user can pick. Identified in lists by `key`; equal when all four fields are.
struct ThemeOption {
    /// The value stored in the `theme` setting.
    std::string key;
    /// The name shown under the theme's swatch.
    std::string name;
    bool isLight = false;
    /// Eight RRGGBB colours separated by single spaces, in `Palette` field order; absent for the two
    /// themes drawn with the built-in palettes.
    std::optional<std::string> colors;

    friend bool operator==(const ThemeOption&, const ThemeOption&) = default;
};

/// The built-in dark palette (the default theme, and what a view outside the themed window uses).
[[nodiscard]] const Palette& darkPalette();
/// The built-in light palette.
[[nodiscard]] const Palette& lightPalette();
/// Fixed status colours that do not follow the theme: granted and successful states, warnings, errors.
[[nodiscard]] QColor readyColor();
[[nodiscard]] QColor attentionColor();
[[nodiscard]] QColor dangerColor();
/// The fixed accent AD5CD6 of surfaces outside the themed window (the run display's tint).
[[nodiscard]] QColor fixedAccent();

/// The eleven themes in display order.
[[nodiscard]] const std::vector<ThemeOption>& allThemes();
/// The theme whose key equals `key` exactly (case-sensitive, untrimmed); the dark theme for any other key.
[[nodiscard]] ThemeOption themeOption(std::string_view key);
/// The palette of a theme: its colour string read with `paletteFromColors`, or the built-in palette of
/// its lightness when it has none.
[[nodiscard]] Palette paletteOf(const ThemeOption& option);
/// The palette of the theme `themeOption(key)`.
[[nodiscard]] Palette paletteNamed(std::string_view key);

/// An sRGB colour from the low 24 bits of `hex` read as RRGGBB; bits 24 to 31 are ignored.
[[nodiscard]] QColor colorFromHex(std::uint32_t hex, double alpha = 1.0);
/// A colour from stored colour text ("#10B981" or "10B981"): every "#" at either end is dropped and the
/// rest read as one hexadecimal number (an optional "+", then hexadecimal digits, within 32 bits).
/// Empty or unreadable text gives AD5CD6. A three-digit text is not expanded: "F0A" is 000F0A.
[[nodiscard]] QColor colorFromHexString(std::string_view text);
/// A palette from a colour string: pieces separated by runs of spaces, each read as a hexadecimal
/// number (unreadable or overflowing pieces are black), the first eight in `Palette` field order and
/// the rest ignored. A string of fewer than eight pieces gives the built-in palette of the same
/// lightness.
[[nodiscard]] Palette paletteFromColors(std::string_view colors, bool isLight);
/// Black or white, whichever reads better on the palette's accent: black when the accent's relative
/// luminance is above 0.179, else white.
[[nodiscard]] QColor accentText(const Palette& palette);

} // namespace vantrel
