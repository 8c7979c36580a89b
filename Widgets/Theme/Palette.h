// Widgets/Theme/Palette.h: the colours of one theme, a plain value that every view and panel paints from.
#pragma once

#include <QtGui/QColor>

namespace vantrel {

/// Eight named sRGB colours (opacity 1) and whether they make a light theme. Copied freely; the
/// platform's Qt surfaces include this header alone.
struct Palette {
    QColor background; ///< window background
    QColor surface;    ///< cards and panels
    QColor border;     ///< outlines and separators
    QColor text;       ///< primary text
    QColor muted;      ///< secondary text
    QColor accent;     ///< selection, primary buttons
    QColor secondary;  ///< secondary fills
    QColor canvas;     ///< workspace background
    bool isLight = false;

    friend bool operator==(const Palette&, const Palette&) = default;
};

} // namespace vantrel
