// Tests of the themes, the built-in palettes, colour-text reading and the accent's text colour.
#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

std::string hexOf(const QColor& color) {
    return color.name(QColor::HexRgb).toUpper().toStdString();
}

std::vector<std::string> hexesOf(const Palette& p) {
    return {hexOf(p.background), hexOf(p.surface), hexOf(p.border),    hexOf(p.text),
            hexOf(p.muted),      hexOf(p.accent),  hexOf(p.secondary), hexOf(p.canvas)};
}

TEST(ThemeLogicTest, BuiltInPalettesHoldTheirColours) {
    EXPECT_EQ(hexesOf(darkPalette()), (std::vector<std::string>{"#121216", "#1C1C21", "#303036", "#F2F2F2",
                                                                "#8996A9", "#AD5CD6", "#2C2C30", "#19191F"}));
    EXPECT_FALSE(darkPalette().isLight);
    EXPECT_EQ(hexesOf(lightPalette()),
              (std::vector<std::string>{"#FAFAFA", "#FFFFFF", "#D4D4D8", "#0F1729", "#65758B", "#A347D1",
                                        "#F4F4F5", "#F1F2F6"}));
    EXPECT_TRUE(lightPalette().isLight);
    EXPECT_EQ(hexOf(readyColor()), "#10B981");
    EXPECT_EQ(hexOf(attentionColor()), "#DAA520");
    EXPECT_EQ(hexOf(dangerColor()), "#CD5C5C");
    EXPECT_EQ(hexOf(fixedAccent()), "#AD5CD6");
}

// Every theme: its place, name, lightness, colour string as stored, the palette it gives, and whether
// its accent takes black or white text.
struct ThemeCase {
    std::string key;
    std::string name;
    bool isLight;
    std::string colors; // empty for the built-in palettes
    bool blackAccentText;
};

const std::vector<ThemeCase> kThemes = {
    {"dark", "Vantrel Dark", false, "", true},
    {"light", "Vantrel Light", true, "", false},
    {"midnight", "Midnight Blue", false, "0D1322 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C 10192B", true},
    {"graphite", "Graphite", false, "151618 222426 474A50 F4F5F5 B2B6BF D2D7E0 303338 1A1B1E", true},
    {"forest", "Pine Forest", false, "111C17 192920 3C5948 EAF6EE A7C5B0 83D9A5 263B2F 15221B", true},
    {"dusk", "Plum Dusk", false, "1B1321 271C30 574264 FBF0FA C8AFCB E8A5E8 3B2B46 211829", true},
    {"ember", "Copper Ember", false, "1C1714 2C221C 60483B FBF1E9 D2B7A5 F5AA7F 423025 241B16", true},
    {"mist", "Ocean Mist", true, "EFF6FA F8FCFF B5C9D8 172D3D 476175 316A97 DCEBF4 E6F0F6", false},
    {"sage", "Soft Sage", true, "F1F7F1 FCFFFA B9CBB9 1E3227 4D6555 326C4B E3EFE2 EAF3E8", false},
    {"linen", "Warm Linen", true, "FAF5EC FFFCF5 D3C1A9 372920 715A47 984F30 F1E5D5 F5EDDF", false},
    {"lavender", "Lavender Paper", true, "F6F2FA FEFCFF CCBED9 2D2037 665476 76529A EDE3F4 F0E8F6", false},
};

TEST(ThemeLogicTest, TheElevenThemesInOrder) {
    const auto& themes = allThemes();
    ASSERT_EQ(themes.size(), kThemes.size());
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const ThemeCase& expected = kThemes[i];
        SCOPED_TRACE(expected.key);
        EXPECT_EQ(themes[i].key, expected.key);
        EXPECT_EQ(themes[i].name, expected.name);
        EXPECT_EQ(themes[i].isLight, expected.isLight);
        EXPECT_EQ(themes[i].colors.value_or(""), expected.colors);
        EXPECT_EQ(themeOption(expected.key), themes[i]);

        const Palette palette = paletteNamed(expected.key);
        EXPECT_EQ(palette, paletteOf(themes[i]));
        EXPECT_EQ(palette.isLight, expected.isLight);
        if (!expected.colors.empty()) {
            std::string written;
            for (const std::string& hex : hexesOf(palette))
                written += (written.empty() ? "" : " ") + hex.substr(1);
            EXPECT_EQ(written, expected.colors);
        }
        EXPECT_EQ(accentText(palette), expected.blackAccentText ? QColor(Qt::black) : QColor(Qt::white));
    }
    EXPECT_EQ(themes[2].colors->size(), 55u);
}

TEST(ThemeLogicTest, UnknownKeysGiveTheDarkTheme) {
    for (const std::string key : {"dark", "", "Light", "sepia", " light"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(paletteNamed(key), darkPalette());
    }
    EXPECT_EQ(paletteNamed("light"), lightPalette());
    const ThemeOption unknown = themeOption("no such theme");
    EXPECT_EQ(unknown.key, "dark");
    EXPECT_EQ(unknown.name, "Vantrel Dark");
    EXPECT_FALSE(unknown.isLight);
    EXPECT_FALSE(unknown.colors.has_value());
}

TEST(ThemeLogicTest, ColourStringsReadPieceByPiece) {
    const std::string midnight = *themeOption("midnight").colors;
    const Palette expected = paletteFromColors(midnight, false);

    // Runs of spaces act as one separator and pieces after the eighth are ignored.
    std::string spaced = midnight;
    spaced.insert(6, " ");
    EXPECT_EQ(paletteFromColors(spaced + " FFFFFF", false), expected);
    EXPECT_EQ(paletteFromColors("  " + midnight + "  ", false), expected);

    // An unreadable piece is black; the others stay as written.
    Palette brokenBorder = expected;
    brokenBorder.border = QColor(Qt::black);
    EXPECT_EQ(paletteFromColors("0D1322 151E31 36486G EDF4FF A5B7D2 8AAEF7 23314C 10192B", false),
              brokenBorder);
    // "+" is allowed before the digits; a number sign and an overflow are not.
    EXPECT_EQ(paletteFromColors("+0D1322 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C 10192B", false), expected);
    Palette blackBackground = expected;
    blackBackground.background = QColor(Qt::black);
    EXPECT_EQ(paletteFromColors("#0D1322 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C 10192B", false),
              blackBackground);
    EXPECT_EQ(paletteFromColors("1000000000 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C 10192B", false),
              blackBackground);

    // Lightness comes from the argument.
    EXPECT_TRUE(paletteFromColors(midnight, true).isLight);
}

TEST(ThemeLogicTest, ShortColourStringsFallBackToTheBuiltInPalette) {
    EXPECT_EQ(paletteFromColors("", false), darkPalette());
    EXPECT_EQ(paletteFromColors("   ", true), lightPalette());
    EXPECT_EQ(paletteFromColors("0D1322 151E31 364867 EDF4FF A5B7D2 8AAEF7 23314C", true), lightPalette());
}

struct HexStringCase {
    std::string name;
    std::string text;
    std::string expected;
};

TEST(ThemeLogicTest, ColourTextReadsOrFallsBack) {
    const std::vector<HexStringCase> cases = {
        {"WithSign", "#10B981", "#10B981"},
        {"WithoutSign", "10B981", "#10B981"},
        {"LowerCase", "10b981", "#10B981"},
        {"SignsAtBothEnds", "##10B981#", "#10B981"},
        {"Empty", "", "#AD5CD6"},
        {"LoneSign", "#", "#AD5CD6"},
        {"NonHexDigit", "#10B98G", "#AD5CD6"},
        {"InnerSign", "10#B981", "#AD5CD6"},
        {"Space", " 10B981", "#AD5CD6"},
        {"ShortHandNotExpanded", "F0A", "#000F0A"},
        {"ShortHandWithSign", "#F0A", "#000F0A"},
        {"EightDigitsKeepLastSix", "FF10B981", "#10B981"},
        {"Overflow", "110B981FF", "#AD5CD6"},
        {"PlusSign", "+10B981", "#10B981"},
    };
    for (const HexStringCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = colorFromHexString(c.text);
        EXPECT_EQ(hexOf(color), c.expected);
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(ThemeLogicTest, HexNumbersIgnoreTheTopByte) {
    EXPECT_EQ(colorFromHex(0xFF10B981), colorFromHex(0x10B981));
    EXPECT_EQ(hexOf(colorFromHex(0x10B981)), "#10B981");
    EXPECT_NEAR(colorFromHex(0x10B981, 0.5).alphaF(), 0.5, 1e-4);
}

TEST(ThemeLogicTest, AccentTextFollowsLuminance) {
    Palette palette = darkPalette();
    for (const auto& [accent, black] : std::vector<std::pair<std::uint32_t, bool>>{
             {0xFFFFFF, true}, {0x000000, false}, {0xAD5CD6, true}, {0xA347D1, false}}) {
        palette.accent = colorFromHex(accent);
        SCOPED_TRACE(hexOf(palette.accent));
        EXPECT_EQ(accentText(palette), black ? QColor(Qt::black) : QColor(Qt::white));
    }
}

} // namespace
} // namespace vantrel
