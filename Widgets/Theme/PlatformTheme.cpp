// Widgets/Theme/PlatformTheme.cpp: the QPalette of a palette and the application-wide style.
#include "Widgets/Theme/PlatformTheme.h"

#include "Widgets/Theme/ThemeLogic.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

namespace vantrel {

QPalette platformPalette(const Palette& palette) {
    QPalette result;
    const QColor onAccent = accentText(palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? palette.muted : palette.text;
        result.setColor(group, QPalette::Window, palette.background);
        result.setColor(group, QPalette::WindowText, text);
        result.setColor(group, QPalette::Base, palette.surface);
        result.setColor(group, QPalette::AlternateBase, palette.canvas);
        result.setColor(group, QPalette::ToolTipBase, palette.surface);
        result.setColor(group, QPalette::ToolTipText, palette.text);
        result.setColor(group, QPalette::PlaceholderText, palette.muted);
        result.setColor(group, QPalette::Text, text);
        result.setColor(group, QPalette::Button, palette.secondary);
        result.setColor(group, QPalette::ButtonText, text);
        result.setColor(group, QPalette::BrightText, onAccent);
        result.setColor(group, QPalette::Highlight, palette.accent);
        result.setColor(group, QPalette::HighlightedText, onAccent);
        result.setColor(group, QPalette::Link, palette.accent);
        result.setColor(group, QPalette::LinkVisited, palette.accent);
        // Fusion draws bevels and frames from these; the border colour keeps them in the theme.
        result.setColor(group, QPalette::Light, palette.surface.lighter(115));
        result.setColor(group, QPalette::Midlight, palette.secondary);
        result.setColor(group, QPalette::Mid, palette.border);
        result.setColor(group, QPalette::Dark, palette.border.darker(130));
        result.setColor(group, QPalette::Shadow, QColor(0, 0, 0, palette.isLight ? 60 : 160));
    }
    return result;
}

void applyPlatformTheme(QApplication& application, const Palette& palette) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    application.setPalette(platformPalette(palette));
}

} // namespace vantrel
