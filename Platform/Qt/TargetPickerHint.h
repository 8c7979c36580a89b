// Platform/Qt/TargetPickerHint.h: the capsule at the top of the screen that tells how to pick.
#pragma once

class QWidget;

namespace vantrel {

/// The hint panel of a pick: "Point at the element, then press Space. Esc cancels." in white, 13
/// medium, padded 14 × 8 on a 1C1C21 capsule with a 1-wide accent border inside its edge, and 4 of
/// padding around the whole. Frameless, click-through, above every window, never focused; horizontally
/// centred on the primary screen's work area with its top 12 below the work area's top. One at a time.
/// Thread: GUI thread.
class TargetPickerHint {
public:
    TargetPickerHint() = delete;

    /// Shows the hint, replacing one shown before.
    static void show();
    /// Removes the hint; nothing when none is shown.
    static void hide();
    /// The hint window shown now, or null.
    [[nodiscard]] static QWidget* window();
};

} // namespace vantrel
