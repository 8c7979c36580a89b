// Widgets/Controls/Card.cpp: the card's surface and content layout.
#include "Widgets/Controls/Card.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

Card::Card(const Palette& palette, int padding, qreal radius, bool highlighted, QWidget* parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_radius(radius)
    , m_highlighted(highlighted)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::addContent(QWidget* content) {
    m_layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
}

void Card::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    update();
}

void Card::setViewPalette(const Palette& palette) {
    m_palette = palette;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_palette.surface);
    painter.drawRoundedRect(shape, m_radius, m_radius);
    painter.setPen(QPen(m_highlighted ? m_palette.accent : m_palette.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
}

} // namespace vantrel
