// Widgets/Icons/ActivityGlyph.cpp: the glyph widget, painted by paintGlyph.
#include "Widgets/Icons/ActivityGlyph.h"

#include "Widgets/Icons/IconRenderer.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

ActivityGlyph::ActivityGlyph(GlyphLook look, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_size(size) {
    const int side = static_cast<int>(std::lround(size));
    setFixedSize(side, side);
}

void ActivityGlyph::setLook(GlyphLook look) {
    m_look = std::move(look);
    update();
}

QSize ActivityGlyph::sizeHint() const {
    const int side = static_cast<int>(std::lround(m_size));
    return {side, side};
}

void ActivityGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGlyph(painter, QPointF(0, 0), m_size, m_look);
}

} // namespace vantrel
