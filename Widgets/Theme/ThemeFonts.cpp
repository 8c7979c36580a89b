// Widgets/Theme/ThemeFonts.cpp: font construction.
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

namespace vantrel {

QFont uiFont(int pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace vantrel
