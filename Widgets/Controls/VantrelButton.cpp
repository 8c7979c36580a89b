// Widgets/Controls/VantrelButton.cpp: painting and pointer state of the text button.
#include "Widgets/Controls/VantrelButton.h"

#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace vantrel {

void paintButtonBody(QPainter& painter, const ButtonLayout& layout, const ButtonColors& colors) {
    if (colors.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*colors.fill);
        painter.drawRoundedRect(layout.shape, layout.radius, layout.radius);
    }
    if (colors.border) {
        painter.setPen(QPen(*colors.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(layout.border, layout.radius - 0.5, layout.radius - 0.5);
    }
}

namespace {
// The symbol is as tall as the label's font and stands this far before the label.
constexpr int kIconGap = 6;
} // namespace

VantrelButton::VantrelButton(const QString& text, const Palette& palette, ButtonKind kind, ButtonSize size,
                             QWidget* parent)
    : QAbstractButton(parent)
    , m_palette(palette)
    , m_kind(kind)
    , m_size(size) {
    setText(text);
    setFont(uiFont(buttonMetrics(size).fontPixelSize, QFont::Medium));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(buttonMetrics(size).height);
}

void VantrelButton::setViewPalette(const Palette& palette) {
    m_palette = palette;
    update();
}

double VantrelButton::currentOpacity() const {
    return buttonOpacity(isEnabled(), isDown(), m_hovering);
}

ButtonLayout VantrelButton::currentLayout() const {
    return layoutButton(width(), m_size);
}

void VantrelButton::setSymbol(std::string_view symbol) {
    m_icon = iconForSymbol(symbol);
    updateGeometry();
    update();
}

void VantrelButton::setLabelColor(std::optional<QColor> color) {
    m_labelColor = std::move(color);
    update();
}

QColor VantrelButton::labelColor() const {
    return m_labelColor.value_or(buttonColors(m_kind, m_palette, m_hovering).label);
}

QSize VantrelButton::sizeHint() const {
    const int iconWidth = m_icon ? buttonMetrics(m_size).fontPixelSize + kIconGap : 0;
    return {buttonWidth(fontMetrics().horizontalAdvance(text()) + iconWidth, m_size),
            buttonMetrics(m_size).height};
}

QSize VantrelButton::minimumSizeHint() const {
    return sizeHint();
}

void VantrelButton::paintEvent(QPaintEvent*) {
    const ButtonLayout layout = currentLayout();
    const ButtonColors colors = buttonColors(m_kind, m_palette, m_hovering);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    paintButtonBody(painter, layout, colors);
    const QColor label = m_labelColor.value_or(colors.label);
    painter.setPen(label);
    painter.setFont(font());
    if (!m_icon) {
        painter.drawText(layout.label, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    // Symbol and label together, centred.
    const qreal iconSize = buttonMetrics(m_size).fontPixelSize;
    const qreal contentWidth = iconSize + kIconGap + fontMetrics().horizontalAdvance(text());
    const qreal left = layout.label.center().x() - contentWidth / 2;
    paintIcon(painter, QRectF(left, layout.label.center().y() - iconSize / 2, iconSize, iconSize), *m_icon,
              label);
    painter.drawText(QRectF(left + iconSize + kIconGap, layout.label.top(),
                            contentWidth - iconSize - kIconGap, layout.label.height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

void VantrelButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VantrelButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool VantrelButton::hitButton(const QPoint& position) const {
    const ButtonLayout layout = currentLayout();
    QPainterPath shape;
    shape.addRoundedRect(layout.shape, layout.radius, layout.radius);
    return shape.contains(position);
}

} // namespace vantrel
