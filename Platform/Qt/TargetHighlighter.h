// Platform/Qt/TargetHighlighter.h: a brief accent outline around a screen rectangle.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

class QWidget;

namespace vantrel {

/// Shows the user where a target is: a frameless, translucent, click-through window above every other
/// window over the rectangle grown by 4, bordered 3 wide in the fixed accent with corners of radius 6
/// and filled with the accent at 0.12 opacity. One outline at a time: a flash removes the one shown
/// before, and an outline's own timer removes it only while it is still the one shown, so an older
/// timer never takes away a newer outline. Thread: GUI thread.
class TargetHighlighter {
public:
    TargetHighlighter() = delete;

    /// Shows the outline around `target` (top-left screen coordinates) for `seconds` and returns at once.
    static void flash(const Rect& target, double seconds = 1.6);
    /// The outline window shown now, or null.
    [[nodiscard]] static QWidget* window();
};

} // namespace vantrel
