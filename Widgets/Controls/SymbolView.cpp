// Widgets/Controls/SymbolView.cpp: painting of a one-colour symbol.
#include "Widgets/Controls/SymbolView.h"

#include "Widgets/Icons/IconRenderer.h"

#include <QtGui/QPainter>

#include <utility>

namespace vantrel {

SymbolView::SymbolView(IconFile icon, QColor color, int size, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_color(std::move(color)) {
    setFixedSize(size, size);
}

void SymbolView::setColor(const QColor& color) {
    m_color = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, QRectF(rect()), m_icon, m_color);
}

} // namespace vantrel
