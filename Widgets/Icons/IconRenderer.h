// Widgets/Icons/IconRenderer.h: vendored SVG icons drawn in a colour, with a cache of rendered pixmaps.
#pragma once

#include "Widgets/Icons/IconLogic.h"

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;

namespace vantrel {

/// The resource path of a vendored icon file (":/icons/plus.svg").
[[nodiscard]] QString iconResourcePath(const std::string& file);
/// The icon's SVG text with its drawing colour (`currentColor`) replaced by `color` (RRGGBB; the
/// alpha is applied when painting) and, for a filled icon, its fill too; empty when the file is not
/// vendored.
[[nodiscard]] QByteArray coloredIconSVG(const IconFile& icon, const QColor& color);
/// The icon rendered in the colour into a square of `size` device-independent pixels at the device
/// pixel ratio; a null pixmap when the file is not vendored or does not render. Pixmaps are cached by
/// (file, fill, colour, size, ratio) for the life of the program. GUI thread only.
[[nodiscard]] QPixmap iconPixmap(const IconFile& icon, const QColor& color, int size, qreal devicePixelRatio);
/// Draws the icon in the colour, fitted into `target` (device-independent pixels), from the cache.
void paintIcon(QPainter& painter, const QRectF& target, const IconFile& icon, const QColor& color);
/// The icon of a symbol that a view names; "puzzle.svg" for a symbol outside the table.
[[nodiscard]] IconFile iconForSymbolOrPuzzle(std::string_view symbol);
/// An activity glyph rendered at `size` and the ratio: the tinted tile and the symbol, as `layoutGlyph`
/// places them; cached like the icons. GUI thread only.
[[nodiscard]] QPixmap glyphPixmap(const GlyphLook& look, qreal size, qreal devicePixelRatio);
/// An activity glyph painted at `origin`: the tinted tile and the symbol, as `layoutGlyph` places them.
void paintGlyph(QPainter& painter, const QPointF& origin, qreal size, const GlyphLook& look);

} // namespace vantrel
