// Views/Editor/FlowRowLogic.cpp: measuring and placing a flow of items.
#include "Views/Editor/FlowRowLogic.h"

#include <algorithm>

namespace vantrel {

QSize measureFlow(const std::vector<QSize>& items, std::optional<int> width, int spacing) {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
    for (const QSize& item : items) {
        if (width && x > 0 && x + item.width() > *width) {
            x = 0;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        x += item.width() + spacing;
        widest = std::max(widest, x - spacing);
        rowHeight = std::max(rowHeight, item.height());
    }
    return {widest, y + rowHeight};
}

std::vector<QPoint> placeFlow(const std::vector<QSize>& items, const QRect& bounds, int spacing) {
    std::vector<QPoint> places;
    places.reserve(items.size());
    // QRect::right() is the last pixel inside; the edge an item may reach is one beyond it.
    const int rightEdge = bounds.left() + bounds.width();
    int x = bounds.left();
    int y = bounds.top();
    int rowHeight = 0;
    for (const QSize& item : items) {
        if (x > bounds.left() && x + item.width() > rightEdge) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += item.width() + spacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    return places;
}

} // namespace vantrel
