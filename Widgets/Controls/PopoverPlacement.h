// Widgets/Controls/PopoverPlacement.h: where a popup or popover opens beside its anchor, inside the screen.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

class QWidget;

namespace vantrel {

/// The side of its anchor a popover prefers.
enum class PopoverSide { above, below };

/// The top-left corner of a popover of `size` centred on the anchor's middle (`anchor`, global
/// coordinates): on the preferred side of the anchor when it fits there inside `available`, else on
/// the other side when it fits there, else on the side with more room; then moved inside `available`
/// as far as it fits (the top-left kept inside when the popover is larger than the screen). `gap` is
/// the distance kept from the anchor.
[[nodiscard]] QPoint popoverPosition(const QRect& available, const QRect& anchor, QSize size,
                                     PopoverSide preferred, int gap = 0);

/// Moves the popup beside the widget as `popoverPosition` says, inside the available geometry of the
/// screen the anchor is on.
void placePopover(QWidget& popup, const QWidget& anchor, PopoverSide preferred, int gap = 0);

} // namespace vantrel
