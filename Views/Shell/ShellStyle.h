// Views/Shell/ShellStyle.h: labels coloured by palette role, and recolouring a whole view tree when the
// theme changes.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtGui/QFont>

class QLabel;
class QString;
class QWidget;

namespace vantrel {

/// The palette colour a label's text is drawn in.
enum class TextRole { text, muted, attention, danger };

/// The colour of a role in the palette; `attention` and `danger` are the fixed status colours.
[[nodiscard]] QColor roleColor(TextRole role, const Palette& palette);

/// A plain-text label at `pixelSize` and `weight` in the role's colour, remembered so that
/// `restyleTree` recolours it.
QLabel* styledLabel(const QString& text, int pixelSize, QFont::Weight weight, TextRole role,
                    const Palette& palette, QWidget* parent = nullptr);

/// Gives the widget's background (its palette's Window role) the colour, keeping the rest of its palette.
void setWindowColor(QWidget& widget, const QColor& color);

/// Gives every shared control under `root` (the root included) the palette: cards, buttons, icon
/// buttons, fields, muted texts, panel headings, empty states and `styledLabel`s; other widgets that
/// paint from the view context are repainted.
void restyleTree(QWidget& root, const Palette& palette);

/// Paints a header's background: the surface colour with a 1-high border rule along the bottom edge.
void paintHeaderBackground(QWidget& header, const Palette& palette);

} // namespace vantrel
