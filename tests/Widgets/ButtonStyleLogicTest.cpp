// Tests of the button look: measures per size, colours per kind, and the order of the opacity rules.
#include "Widgets/Controls/ButtonStyleLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(ButtonStyleLogicTest, MetricsPerSize) {
    EXPECT_EQ(buttonMetrics(ButtonSize::regular), (ButtonMetrics{16, 14, 36}));
    EXPECT_EQ(buttonMetrics(ButtonSize::small), (ButtonMetrics{10, 12, 32}));
    EXPECT_EQ(buttonMetrics(ButtonSize::compact), (ButtonMetrics{8, 12, 28}));

    // The height is the size's whatever the label; the width follows the label.
    const ButtonLayout compact = layoutButton(500, ButtonSize::compact);
    EXPECT_EQ(compact.shape, QRectF(0, 0, 500, 28));
    EXPECT_EQ(compact.label, QRectF(8, 0, 484, 28));
    EXPECT_EQ(compact.border, QRectF(0.5, 0.5, 499, 27));
    EXPECT_EQ(compact.radius, 6);
    EXPECT_EQ(buttonWidth(100, ButtonSize::regular), 132);
}

TEST(ButtonStyleLogicTest, ColoursPerKind) {
    for (const Palette& palette : {darkPalette(), lightPalette()}) {
        SCOPED_TRACE(palette.isLight ? "light" : "dark");
        for (const bool hovering : {false, true}) {
            SCOPED_TRACE(hovering ? "hovering" : "resting");
            EXPECT_EQ(buttonColors(ButtonKind::outline, palette, hovering),
                      (ButtonColors{std::nullopt, palette.border, palette.text}));
            EXPECT_EQ(buttonColors(ButtonKind::primary, palette, hovering),
                      (ButtonColors{palette.accent, std::nullopt, accentText(palette)}));
            EXPECT_EQ(buttonColors(ButtonKind::secondary, palette, hovering),
                      (ButtonColors{palette.secondary, std::nullopt, palette.text}));
            EXPECT_EQ(buttonColors(ButtonKind::ghost, palette, hovering),
                      (ButtonColors{hovering ? std::optional<QColor>(palette.secondary) : std::nullopt,
                                    std::nullopt, palette.text}));
        }
    }
    // The primary label is black on the dark theme's light accent and white on the light theme's.
    EXPECT_EQ(buttonColors(ButtonKind::primary, darkPalette(), false).label, QColor(Qt::black));
    EXPECT_EQ(buttonColors(ButtonKind::primary, lightPalette(), false).label, QColor(Qt::white));
}

TEST(ButtonStyleLogicTest, OpacityOrder) {
    struct Case {
        std::string name;
        bool enabled, pressed, hovering;
        double expected;
    };
    const std::vector<Case> cases = {
        {"Resting", true, false, false, 1.0},
        {"Hovered", true, false, true, 0.85},
        {"Pressed", true, true, false, 0.7},
        {"PressedWhileHovered", true, true, true, 0.7},
        {"Disabled", false, false, false, 0.4},
        {"DisabledHovered", false, false, true, 0.4},
        {"DisabledPressedHovered", false, true, true, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(buttonOpacity(c.enabled, c.pressed, c.hovering), c.expected);
    }
    EXPECT_DOUBLE_EQ(iconButtonOpacity(true), 1.0);
    EXPECT_DOUBLE_EQ(iconButtonOpacity(false), 0.4);
}

} // namespace
} // namespace vantrel
