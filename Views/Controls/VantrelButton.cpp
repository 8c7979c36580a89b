// Views/Controls/VantrelButton.cpp: painting and pointer state of the text button.
#include "Views/Controls/VantrelButton.h"

#include "Views/Icons/IconRenderer.h"
#include "Views/Theme/ThemeFonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace vantrel {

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

void VantrelButton::setSymbol(std::string_view symbol) {
    m_symbol = symbol.empty() ? std::nullopt : std::optional<IconFile>(iconForSymbolOrPuzzle(symbol));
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

double VantrelButton::currentOpacity() const {
    return buttonOpacity(isEnabled(), isDown(), m_hovering);
}

ButtonLayout VantrelButton::currentLayout() const {
    return layoutButton(width(), m_size);
}

namespace {

// The symbol is a square at the title's pixel size with a gap of 5 before the title.
constexpr int kSymbolGap = 5;

} // namespace

QSize VantrelButton::sizeHint() const {
    int labelWidth = fontMetrics().horizontalAdvance(text());
    if (m_symbol) labelWidth += buttonMetrics(m_size).fontPixelSize + kSymbolGap;
    return {buttonWidth(labelWidth, m_size), buttonMetrics(m_size).height};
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
    const QColor label = m_labelColor.value_or(colors.label);
    painter.setPen(label);
    painter.setFont(font());
    if (!m_symbol) {
        painter.drawText(layout.label, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const int symbolSize = buttonMetrics(m_size).fontPixelSize;
    const qreal contentWidth = symbolSize + kSymbolGap + fontMetrics().horizontalAdvance(text());
    const qreal left = layout.label.center().x() - contentWidth / 2;
    const QRectF symbolRect(left, layout.label.center().y() - symbolSize / 2.0, symbolSize, symbolSize);
    paintIcon(painter, symbolRect, *m_symbol, label);
    const QRectF titleRect(symbolRect.right() + kSymbolGap, layout.label.top(),
                           layout.label.right() - symbolRect.right() - kSymbolGap, layout.label.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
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
