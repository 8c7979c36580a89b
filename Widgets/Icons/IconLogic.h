// Widgets/Icons/IconLogic.h: which vendored icon file draws an activity's icon name or a symbol the views
// name, and the look and geometry of an activity glyph.
#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One vendored icon as drawn: its file under the icon folder (e.g. "mouse-pointer-2.svg") and
/// whether its outline is filled with the drawing colour too.
struct IconFile {
    std::string file;
    bool filled = false;

    friend bool operator==(const IconFile&, const IconFile&) = default;
};

/// The file of a catalog icon name ("MousePointer2" → "mouse-pointer-2.svg"): the name's kebab-case
/// file when the name is one of the 93 names of the icon table (exact, case-sensitive), "compass.svg"
/// for "Chrome", and "puzzle.svg" for every other name, the empty name included.
[[nodiscard]] std::string iconFileForName(std::string_view name);
/// The 93 icon names of the table, in table order.
[[nodiscard]] const std::vector<std::string_view>& iconTableNames();
/// A PascalCase icon name in kebab case: a dash before each capital that follows a lower-case letter
/// or a digit, before a capital that starts a word after another capital ("XCircle" → "x-circle"), and
/// before a digit that follows a letter ("Trash2" → "trash-2"); then lower case.
[[nodiscard]] std::string kebabCase(std::string_view name);

/// The icon of a symbol that a view names ("plus", "xmark.octagon.fill", "star.fill"...); nothing for a
/// symbol outside the table.
[[nodiscard]] std::optional<IconFile> iconForSymbol(std::string_view symbol);
/// The symbol names of the views' table, in table order.
[[nodiscard]] const std::vector<std::string_view>& viewSymbolNames();
/// Every file the two tables and the fallbacks can name, each once, sorted.
[[nodiscard]] std::vector<std::string> allIconFiles();

/// What an activity glyph draws: its icon and its colour (used for the symbol and, at 0.12 opacity,
/// for the tile).
struct GlyphLook {
    IconFile icon;
    QColor color;

    friend bool operator==(const GlyphLook&, const GlyphLook&) = default;
};

/// The glyph of a catalog entry's icon name and colour text, each absent when the catalog lacks the
/// type: the icon name defaults to "Code" and the colour to "#ad5cd6", and the colour text is read with
/// `colorFromHexString`.
[[nodiscard]] GlyphLook glyphLook(std::optional<std::string_view> iconName,
                                  std::optional<std::string_view> colorText);

/// Where a glyph's parts go inside its square.
struct GlyphLayout {
    QRectF tile;   ///< the tinted rounded square, the whole frame
    QRectF symbol; ///< the icon, 0.55 of the size, centred
    qreal radius = 5;
};

/// The layout of a `size` × `size` glyph whose top-left corner is at the origin.
[[nodiscard]] GlyphLayout layoutGlyph(qreal size);
/// The tint's opacity behind the symbol.
inline constexpr double kGlyphTintOpacity = 0.12;
/// The glyph's default size.
inline constexpr qreal kGlyphDefaultSize = 24;

} // namespace vantrel
