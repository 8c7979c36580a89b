// Widgets/Controls/PopoverPlacement.cpp: flipping and keeping popovers inside the screen's available area.
#include "Widgets/Controls/PopoverPlacement.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace vantrel {

namespace {

// The coordinate that keeps [start, start + length) inside [low, high) where it can; a popover larger
// than the area starts at its low edge, so its own top or left (where its first entries are) shows.
int keptInside(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint popoverPosition(const QRect& available, const QRect& anchor, QSize size, PopoverSide preferred,
                       int gap) {
    // QRect's bottom() is the last row inside; the edges here are the exclusive ones.
    const int areaTop = available.top();
    const int areaEnd = available.top() + available.height();
    const int anchorEnd = anchor.top() + anchor.height();
    const int roomAbove = anchor.top() - gap - areaTop;
    const int roomBelow = areaEnd - (anchorEnd + gap);
    const bool fitsAbove = roomAbove >= size.height();
    const bool fitsBelow = roomBelow >= size.height();
    PopoverSide side = preferred;
    if (preferred == PopoverSide::above ? !fitsAbove : !fitsBelow) {
        const bool otherFits = preferred == PopoverSide::above ? fitsBelow : fitsAbove;
        if (otherFits)
            side = preferred == PopoverSide::above ? PopoverSide::below : PopoverSide::above;
        else if (!fitsAbove && !fitsBelow)
            side = roomAbove > roomBelow ? PopoverSide::above : PopoverSide::below;
    }
    const int y = side == PopoverSide::above ? anchor.top() - gap - size.height() : anchorEnd + gap;
    const int x = anchor.left() + anchor.width() / 2 - size.width() / 2;
    return {keptInside(x, size.width(), available.left(), available.left() + available.width()),
            keptInside(y, size.height(), areaTop, areaEnd)};
}

void placePopover(QWidget& popup, const QWidget& anchor, PopoverSide preferred, int gap) {
    const QRect anchorRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    // The screen under the anchor: a window that spans two screens has its anchor on one of them.
    const QScreen* screen = QGuiApplication::screenAt(anchorRect.center());
    if (!screen) screen = anchor.screen();
    // Without a screen (none attached yet) the anchor's own place is all there is to go by.
    const QRect available = screen ? screen->availableGeometry() : anchorRect;
    popup.move(popoverPosition(available, anchorRect, popup.size(), preferred, gap));
}

} // namespace vantrel
