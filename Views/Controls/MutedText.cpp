// Views/Controls/MutedText.cpp: the muted label.
#include "Views/Controls/MutedText.h"

#include "Views/Theme/ThemeFonts.h"

namespace vantrel {

MutedText::MutedText(const QString& text, const Palette& palette, int pixelSize, QWidget* parent)
    : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(uiFont(pixelSize));
    setViewPalette(palette);
}

void MutedText::setViewPalette(const Palette& palette) {
    setLabelColor(*this, palette.muted);
}

void setLabelColor(QLabel& label, const QColor& color) {
    QPalette colors = label.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::WindowText, color);
        colors.setColor(group, QPalette::Text, color);
    }
    label.setPalette(colors);
}

} // namespace vantrel
