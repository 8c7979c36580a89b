// Widgets/Theme/ThemeFonts.h: the fonts of the views: the desktop's default family at fixed pixel sizes.
#pragma once

#include <QtGui/QFont>

namespace vantrel {

/// The desktop's default font at `pixelSize` pixels and the weight.
[[nodiscard]] QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);
/// The system's fixed-pitch font at `pixelSize` pixels (logs and code fields).
[[nodiscard]] QFont monospacedFont(int pixelSize);

} // namespace vantrel
