// Recording/Geometry.h: screen points, rectangles and mouse buttons in global screen coordinates.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel {

/// A screen position in points, origin at the top-left of the primary screen, y growing downward.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;

    /// Hash agreeing with equality (+0 and -0 alike).
    [[nodiscard]] std::size_t hash() const;
    /// The coded form {"x", "y"}.
    [[nodiscard]] JSONValue codedJSON() const;
    /// Reads the coded form; both keys must hold numbers. Nothing otherwise.
    [[nodiscard]] static std::optional<Point> fromCodedJSON(const JSONValue& value);
};

/// A screen or image rectangle in points; equality compares the four numbers.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;

    [[nodiscard]] double midX() const { return x + width * 0.5; }
    [[nodiscard]] double midY() const { return y + height * 0.5; }
    [[nodiscard]] double maxX() const { return x + width; }
    [[nodiscard]] double maxY() const { return y + height; }

    /// True when the point lies inside or on any of the four edges.
    [[nodiscard]] bool contains(const Point& point) const;
    /// Hash agreeing with equality (+0 and -0 alike).
    [[nodiscard]] std::size_t hash() const;

    /// The step-property form {"left", "top", "right", "bottom"}.
    [[nodiscard]] JSONValue json() const;
    /// Reads the step-property form: the four edges must read as numbers (numbers, bools, numeric
    /// texts) with left < right and top < bottom. Nothing otherwise; never fails.
    [[nodiscard]] static std::optional<Rect> from(const JSONValue* value);

    /// The coded form {"x", "y", "width", "height"}.
    [[nodiscard]] JSONValue codedJSON() const;
    /// Reads the coded form; all four keys must hold numbers. Nothing otherwise.
    [[nodiscard]] static std::optional<Rect> fromCodedJSON(const JSONValue& value);
};

/// A mouse button of a recorded press or of a click to send.
enum class MouseButton { left, right, middle };

/// The text form of a button: "left", "right" or "middle".
[[nodiscard]] std::string_view mouseButtonText(MouseButton button);
/// The button whose text form is exactly `text`; nothing for any other text.
[[nodiscard]] std::optional<MouseButton> mouseButtonFrom(std::string_view text);

} // namespace vantrel
