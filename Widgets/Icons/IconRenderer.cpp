// Widgets/Icons/IconRenderer.cpp: SVG colouring, rendering and the pixmap cache.
#include "Widgets/Icons/IconRenderer.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <unordered_map>

namespace vantrel {
namespace {

struct CacheKey {
    std::string file;
    bool filled = false;
    QRgb color = 0;
    int size = 0;
    qreal ratio = 1;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const {
        std::size_t hash = std::hash<std::string>{}(key.file);
        for (const std::size_t part : {std::size_t{key.filled}, std::size_t{key.color}, std::size_t(key.size),
                                       std::hash<qreal>{}(key.ratio)}) {
            hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
        }
        return hash;
    }
};

// The raw SVG texts, read once each: the files are compiled into the program and never change.
const QByteArray& svgText(const std::string& file) {
    static std::unordered_map<std::string, QByteArray> texts;
    auto found = texts.find(file);
    if (found == texts.end()) {
        QFile resource(iconResourcePath(file));
        QByteArray text;
        if (resource.open(QIODevice::ReadOnly)) text = resource.readAll();
        found = texts.emplace(file, std::move(text)).first;
    }
    return found->second;
}

} // namespace

QString iconResourcePath(const std::string& file) {
    return QStringLiteral(":/icons/") + QString::fromStdString(file);
}

QByteArray coloredIconSVG(const IconFile& icon, const QColor& color) {
    QByteArray text = svgText(icon.file);
    if (text.isEmpty()) return text;
    const QByteArray name = color.name(QColor::HexRgb).toLatin1();
    if (icon.filled) text.replace("fill=\"none\"", "fill=\"" + name + "\"");
    text.replace("currentColor", name);
    return text;
}

QPixmap iconPixmap(const IconFile& icon, const QColor& color, int size, qreal devicePixelRatio) {
    static std::unordered_map<CacheKey, QPixmap, CacheKeyHash> cache;
    const CacheKey key{icon.file, icon.filled, color.rgba(), size, devicePixelRatio};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;

    QPixmap pixmap;
    QSvgRenderer renderer(coloredIconSVG(icon, color));
    if (renderer.isValid() && size > 0) {
        const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        painter.end();
        pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(devicePixelRatio);
    }
    cache.emplace(key, pixmap);
    return pixmap;
}

void paintIcon(QPainter& painter, const QRectF& target, const IconFile& icon, const QColor& color) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int size = static_cast<int>(std::lround(std::min(target.width(), target.height())));
    const QPixmap pixmap = iconPixmap(icon, color, size, ratio);
    if (pixmap.isNull()) return;
    const QPointF topLeft = target.center() - QPointF(size / 2.0, size / 2.0);
    painter.drawPixmap(topLeft, pixmap);
}

IconFile iconForSymbolOrPuzzle(std::string_view symbol) {
    return iconForSymbol(symbol).value_or(IconFile{"puzzle.svg"});
}

QPixmap glyphPixmap(const GlyphLook& look, qreal size, qreal devicePixelRatio) {
    // Lists draw the same few dozen glyphs over and over; each is rendered once, tile and symbol.
    static std::unordered_map<CacheKey, QPixmap, CacheKeyHash> cache;
    const CacheKey key{look.icon.file, look.icon.filled, look.color.rgba(),
                       static_cast<int>(std::lround(size * 64)), devicePixelRatio};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;

    const GlyphLayout layout = layoutGlyph(size);
    const int pixels = static_cast<int>(std::ceil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QColor tint = look.color;
        tint.setAlphaF(static_cast<float>(kGlyphTintOpacity * look.color.alphaF()));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(layout.tile, layout.radius, layout.radius);
        paintIcon(painter, layout.symbol, look.icon, look.color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    cache.emplace(key, pixmap);
    return pixmap;
}

void paintGlyph(QPainter& painter, const QPointF& origin, qreal size, const GlyphLook& look) {
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(origin, glyphPixmap(look, size, ratio));
}

} // namespace vantrel
