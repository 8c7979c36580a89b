// Widgets/Controls/MutedText.h: secondary text in the palette's muted colour.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QLabel>

namespace vantrel {

/// The text verbatim (plain text, never looked up) at `pixelSize`, muted, wrapped to its full height.
/// GUI thread.
class MutedText : public QLabel {
    Q_OBJECT

public:
    MutedText(const QString& text, const Palette& palette, int pixelSize = 12, QWidget* parent = nullptr);
    void setViewPalette(const Palette& palette);
};

/// Colours a label's text.
void setLabelColor(QLabel& label, const QColor& color);
/// Lets a wrapping label be as wide as its text up to `maximumWidth`, wrapping beyond it (a wrapping
/// label otherwise asks for a narrow, tall shape).
void setWrapWidth(QLabel& label, int maximumWidth);

} // namespace vantrel
