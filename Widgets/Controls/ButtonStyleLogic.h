// Widgets/Controls/ButtonStyleLogic.h: the look of the application's buttons by kind, size and state.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

namespace vantrel {

/// What a button stands for.
enum class ButtonKind { outline, primary, ghost, secondary };
/// How large a button is.
enum class ButtonSize { regular, small, compact };

/// The fixed measures of one size: the label's horizontal padding and font pixel size, and the
/// button's height (its width follows the label).
struct ButtonMetrics {
    int horizontalPadding = 0;
    int fontPixelSize = 0;
    int height = 0;

    friend bool operator==(const ButtonMetrics&, const ButtonMetrics&) = default;
};

/// The colours of one kind in one state; an absent fill or border is not drawn.
struct ButtonColors {
    std::optional<QColor> fill;
    std::optional<QColor> border;
    QColor label;

    friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

/// The button's shape: a rounded rectangle over the whole frame, its border drawn inside it.
struct ButtonLayout {
    QRectF shape;  ///< filled area, the whole frame
    QRectF border; ///< where a 1-wide border's centre line runs, half a pixel inside the frame
    QRectF label;  ///< the frame less the horizontal padding
    qreal radius = 6;
};

/// The measures of a size.
[[nodiscard]] ButtonMetrics buttonMetrics(ButtonSize size);
/// The colours of a kind on a palette; a ghost button fills only while the pointer is over it.
[[nodiscard]] ButtonColors buttonColors(ButtonKind kind, const Palette& palette, bool hovering);
/// The whole button's opacity: 0.4 when disabled whatever else holds, else 0.7 while pressed, else
/// 0.85 while hovered, else 1.
[[nodiscard]] double buttonOpacity(bool enabled, bool pressed, bool hovering);
/// An icon button's opacity: 1 when enabled, 0.4 when not.
[[nodiscard]] double iconButtonOpacity(bool enabled);
/// The layout of a button in a frame of the given width and its size's height.
[[nodiscard]] ButtonLayout layoutButton(qreal width, ButtonSize size);
/// The width a button needs for a label of the given advance width.
[[nodiscard]] int buttonWidth(int labelWidth, ButtonSize size);

} // namespace vantrel
