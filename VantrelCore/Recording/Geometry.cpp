// Recording/Geometry.cpp: screen points and rectangles, their hashes and JSON forms; mouse button names.
#include "VantrelCore/Recording/Geometry.h"

#include "VantrelCore/Support/HashCombine.h"

#include <cmath>
#include <functional>

namespace vantrel {

namespace {

// +0 and -0 compare equal, so they must hash alike.
std::size_t hashNumber(double value) {
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}

std::optional<double> codedNumber(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object[key];
    return value ? value->asNumber() : std::nullopt;
}

// An edge of the step-property form: any value the document model reads as a finite number.
std::optional<double> edge(const JSONObject& object, std::string_view key) {
    const JSONValue* value = object.find(key);
    const std::optional<double> number = value ? value->doubleValue() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

} // namespace

std::size_t Point::hash() const {
    return hashCombine(hashNumber(x), hashNumber(y));
}

JSONValue Point::codedJSON() const {
    return JSONObject{{"x", x}, {"y", y}};
}

std::optional<Point> Point::fromCodedJSON(const JSONValue& value) {
    const std::optional<double> px = codedNumber(value, "x");
    const std::optional<double> py = codedNumber(value, "y");
    if (!px || !py) return std::nullopt;
    return Point{*px, *py};
}

bool Rect::contains(const Point& point) const {
    return x <= point.x && point.x <= maxX() && y <= point.y && point.y <= maxY();
}

std::size_t Rect::hash() const {
    return hashCombine(hashCombine(hashCombine(hashNumber(x), hashNumber(y)), hashNumber(width)),
                       hashNumber(height));
}

JSONValue Rect::json() const {
    return JSONObject{{"left", x}, {"top", y}, {"right", maxX()}, {"bottom", maxY()}};
}

std::optional<Rect> Rect::from(const JSONValue* value) {
    const JSONObject* object = value ? value->asObject() : nullptr;
    if (object == nullptr) return std::nullopt;
    const std::optional<double> left = edge(*object, "left");
    const std::optional<double> top = edge(*object, "top");
    const std::optional<double> right = edge(*object, "right");
    const std::optional<double> bottom = edge(*object, "bottom");
    if (!left || !top || !right || !bottom || *left >= *right || *top >= *bottom) return std::nullopt;
    const Rect rect{*left, *top, *right - *left, *bottom - *top};
    // Edges near the ends of the number range give an infinite size, which no document can store.
    if (!std::isfinite(rect.width) || !std::isfinite(rect.height)) return std::nullopt;
    return rect;
}

JSONValue Rect::codedJSON() const {
    return JSONObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

std::optional<Rect> Rect::fromCodedJSON(const JSONValue& value) {
    const std::optional<double> rx = codedNumber(value, "x");
    const std::optional<double> ry = codedNumber(value, "y");
    const std::optional<double> rw = codedNumber(value, "width");
    const std::optional<double> rh = codedNumber(value, "height");
    if (!rx || !ry || !rw || !rh) return std::nullopt;
    return Rect{*rx, *ry, *rw, *rh};
}

std::string_view mouseButtonText(MouseButton button) {
    switch (button) {
    case MouseButton::left:
        return "left";
    case MouseButton::right:
        return "right";
    case MouseButton::middle:
        return "middle";
    }
    return "left"; // unreachable: every button is named above
}

std::optional<MouseButton> mouseButtonFrom(std::string_view text) {
    for (const MouseButton button : {MouseButton::left, MouseButton::right, MouseButton::middle}) {
        if (mouseButtonText(button) == text) return button;
    }
    return std::nullopt;
}

} // namespace vantrel
