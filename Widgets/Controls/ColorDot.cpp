// Widgets/Controls/ColorDot.cpp: the dot's painting.
#include "Widgets/Controls/ColorDot.h"

#include <QtGui/QPainter>

namespace vantrel {

ColorDot::ColorDot(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_diameter(diameter) {
    setFixedSize(diameter, diameter);
}

void ColorDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
}

} // namespace vantrel
