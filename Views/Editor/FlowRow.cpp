// Views/Editor/FlowRow.cpp: the flow layout over its pure measuring and placing rules.
#include "Views/Editor/FlowRow.h"

#include "Views/Editor/FlowRowLogic.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace vantrel {

FlowRow::FlowRow(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow() {
    // The layout owns its items (QLayout's contract); their widgets belong to the parent widget.
    for (QLayoutItem* item : m_items)
        delete item;
}

void FlowRow::addItem(QLayoutItem* item) {
    m_items.push_back(item);
}

int FlowRow::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowRow::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FlowRow::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

Qt::Orientations FlowRow::expandingDirections() const {
    return {};
}

bool FlowRow::hasHeightForWidth() const {
    return true;
}

std::vector<QSize> FlowRow::itemSizes() const {
    std::vector<QSize> sizes;
    sizes.reserve(m_items.size());
    // A hidden widget (the Advanced-only button in Lite) takes no place.
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) sizes.push_back(item->sizeHint());
    return sizes;
}

int FlowRow::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return measureFlow(itemSizes(), width - margins.left() - margins.right(), m_spacing).height() +
           margins.top() + margins.bottom();
}

QSize FlowRow::sizeHint() const {
    const QMargins margins = contentsMargins();
    return measureFlow(itemSizes(), std::nullopt, m_spacing).grownBy(margins);
}

QSize FlowRow::minimumSize() const {
    QSize widest;
    for (const QSize& size : itemSizes())
        widest = widest.expandedTo(size);
    return widest.grownBy(contentsMargins());
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect bounds = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> shown;
    std::vector<QSize> sizes;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        shown.push_back(item);
        sizes.push_back(item->sizeHint());
    }
    const std::vector<QPoint> places = placeFlow(sizes, bounds, m_spacing);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(QRect(places[i], sizes[i]));
}

} // namespace vantrel
