// Platform/RepaintWatch.h: what the window system tells of drawing on the screen at one point.
#pragma once

#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <optional>

namespace vantrel {

/// Marks of the drawing on the screen at a point: whatever an application changes where the pointer
/// rests (a list scrolled or refilled, a menu opened), it draws there, and the window system tells. One
/// point is watched at a time. Thread: any.
class RepaintWatch {
public:
    RepaintWatch() = default;
    RepaintWatch(const RepaintWatch&) = delete;
    RepaintWatch& operator=(const RepaintWatch&) = delete;
    virtual ~RepaintWatch() = default;

    /// A mark of the latest drawing over the point: a later mark differs when anything was drawn there
    /// in between. A point not watched before counts as drawn on now (what was drawn there meanwhile is
    /// not known). With `before` (the window system's time of an input, in seconds, as
    /// `ObservedInput::time` gives it), only drawing that the window system did before that time counts,
    /// every bit of which it has told by then.
    [[nodiscard]] virtual std::uint64_t markAt(Point point, std::optional<double> before = std::nullopt) = 0;
};

} // namespace vantrel
