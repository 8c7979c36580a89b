// Widgets/Theme/PlatformTheme.h: the platform's own controls (menus, popups, scroll bars) in a palette's
// colours.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtGui/QPalette>

class QApplication;

namespace vantrel {

/// A `QPalette` whose roles follow the palette: window and base from the background and surface, text
/// from the text colour, highlight from the accent (with the accent's text colour on it), placeholder
/// and disabled text from the muted colour.
[[nodiscard]] QPalette platformPalette(const Palette& palette);
/// Sets the Fusion style (which paints from the `QPalette` alone, so light and dark both hold) and the
/// palette's `QPalette` on the application. GUI thread.
void applyPlatformTheme(QApplication& application, const Palette& palette);

} // namespace vantrel
