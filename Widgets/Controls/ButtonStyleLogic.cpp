// Widgets/Controls/ButtonStyleLogic.cpp: button measures, colours and opacity.
#include "Widgets/Controls/ButtonStyleLogic.h"

#include "Widgets/Theme/ThemeLogic.h"

namespace vantrel {

ButtonMetrics buttonMetrics(ButtonSize size) {
    switch (size) {
    case ButtonSize::regular:
        return {16, 14, 36};
    case ButtonSize::small:
        return {10, 12, 32};
    case ButtonSize::compact:
        return {8, 12, 28};
    }
    return {16, 14, 36};
}

ButtonColors buttonColors(ButtonKind kind, const Palette& palette, bool hovering) {
    switch (kind) {
    case ButtonKind::outline:
        return {std::nullopt, palette.border, palette.text};
    case ButtonKind::primary:
        return {palette.accent, std::nullopt, accentText(palette)};
    case ButtonKind::ghost:
        return {hovering ? std::optional<QColor>(palette.secondary) : std::nullopt, std::nullopt,
                palette.text};
    case ButtonKind::secondary:
        return {palette.secondary, std::nullopt, palette.text};
    }
    return {std::nullopt, palette.border, palette.text};
}

double buttonOpacity(bool enabled, bool pressed, bool hovering) {
    if (!enabled) return 0.4;
    if (pressed) return 0.7;
    if (hovering) return 0.85;
    return 1.0;
}

double iconButtonOpacity(bool enabled) {
    return enabled ? 1.0 : 0.4;
}

ButtonLayout layoutButton(qreal width, ButtonSize size) {
    const ButtonMetrics metrics = buttonMetrics(size);
    const QRectF shape(0, 0, width, metrics.height);
    return ButtonLayout{shape, shape.adjusted(0.5, 0.5, -0.5, -0.5),
                        shape.adjusted(metrics.horizontalPadding, 0, -metrics.horizontalPadding, 0), 6};
}

int buttonWidth(int labelWidth, ButtonSize size) {
    return labelWidth + 2 * buttonMetrics(size).horizontalPadding;
}

} // namespace vantrel
