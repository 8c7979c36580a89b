// Widgets/Controls/BrandLogo.cpp: drawing the logo.
#include "Widgets/Controls/BrandLogo.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace vantrel {

BrandLogo::BrandLogo(int size, QWidget* parent)
    : QWidget(parent) {
    setFixedSize(size, size);
}

QString BrandLogo::resourcePath() {
    return QStringLiteral(":/logo.svg");
}

void BrandLogo::paintEvent(QPaintEvent*) {
    QSvgRenderer renderer(resourcePath());
    if (!renderer.isValid()) return;
    QSizeF fitted = renderer.defaultSize();
    fitted.scale(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, target);
}

} // namespace vantrel
