// Widgets/Controls/IconButton.cpp: painting and pointer state of the icon button.
#include "Widgets/Controls/IconButton.h"

#include "Widgets/Controls/ButtonStyleLogic.h"
#include "Widgets/Icons/IconRenderer.h"

#include <QtGui/QPainter>

namespace vantrel {

IconButton::IconButton(std::string_view symbol, const QString& help, const Palette& palette, int size,
                       int iconSize, std::optional<QColor> tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(iconForSymbolOrPuzzle(symbol))
    , m_palette(palette)
    , m_size(size)
    , m_iconSize(iconSize)
    , m_tint(std::move(tint)) {
    setToolTip(help);
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    setFixedSize(size, size);
}

void IconButton::setViewPalette(const Palette& palette) {
    m_palette = palette;
    update();
}

void IconButton::setSymbol(std::string_view symbol) {
    m_icon = iconForSymbolOrPuzzle(symbol);
    update();
}

QSize IconButton::sizeHint() const {
    return {m_size, m_size};
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(iconButtonOpacity(isEnabled()));
    const QRectF square(0, 0, m_size, m_size);
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_palette.secondary);
        painter.drawRoundedRect(square, 6, 6);
    }
    const qreal inset = (m_size - m_iconSize) / 2.0;
    paintIcon(painter, square.adjusted(inset, inset, -inset, -inset), m_icon,
              m_tint.value_or(m_palette.text));
}

void IconButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vantrel
