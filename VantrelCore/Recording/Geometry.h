// Recording/Geometry.h: screen points, rectangles and mouse buttons in global screen coordinates.
#pragma once

namespace vantrel {

/// A screen position in points, origin at the top-left of the primary screen, y growing downward.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

/// A screen or image rectangle in points; equality compares the four numbers.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
};

enum class MouseButton { left, right, middle };

}  // namespace vantrel
