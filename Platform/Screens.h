// Platform/Screens.h: the displays of the desktop in global screen coordinates.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <optional>
#include <vector>

namespace vantrel {

/// One display: its whole frame and the part that windows may use (without panels and docks), both in
/// global points, origin at the top-left of the primary display, y downward.
struct ScreenInfo {
    Rect frame;
    Rect visibleFrame;
    bool operator==(const ScreenInfo&) const = default;
};

/// The displays. Thread: any; a backend hops to the thread that owns the display connection.
class Screens {
public:
    Screens() = default;
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;
    virtual ~Screens() = default;

    /// Every display, the primary one first; empty when none is attached.
    [[nodiscard]] virtual std::vector<ScreenInfo> screens() = 0;
    /// The display of the active window (else the primary one); absent when none is attached.
    [[nodiscard]] virtual std::optional<ScreenInfo> mainScreen() = 0;
};

} // namespace vantrel
