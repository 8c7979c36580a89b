// Widgets/Controls/MutedText.cpp: the muted label.
#include "Widgets/Controls/MutedText.h"

#include "Widgets/Theme/ThemeFonts.h"

#include <algorithm>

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

void setWrapWidth(QLabel& label, int maximumWidth) {
    int widest = 0;
    for (const QString& line : label.text().split(QLatin1Char('\n'))) {
        widest = std::max(widest, label.fontMetrics().horizontalAdvance(line));
    }
    label.setMaximumWidth(maximumWidth);
    label.setMinimumWidth(std::min(maximumWidth, widest + 1));
}

} // namespace vantrel
