// Recording/ElementSnapshot.h: the recorded description of one user-interface element and its step form.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

/// One element of another application as recorded: who owns it, where it is and how to find it again.
/// A plain value (declared `class` with public fields so that forward declarations say `class`).
/// Thread: any; no shared state. No operation fails.
class ElementSnapshot {
public:
    std::optional<std::string> bundleId;
    std::optional<std::string> appName;
    std::int32_t pid = 0;
    std::optional<std::string> windowTitle;
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<std::string> title;
    std::optional<std::string> identifier;
    std::optional<std::string> descriptionText;
    std::optional<Rect> frame;
    bool isSecure = false;

    bool operator==(const ElementSnapshot&) const = default;
    /// Hash over every field, agreeing with equality.
    [[nodiscard]] std::size_t hash() const;

    /// A name for people: “first 40 characters of title/description/identifier” and the role word,
    /// or the role word alone.
    [[nodiscard]] std::string label() const;
    /// A plain word for an accessibility role ("button", "text field", ...); "element" for none.
    [[nodiscard]] static std::string friendlyRole(const std::optional<std::string>& role);

    /// The selector part objects {"key", "value", "enabled", "label"} of the non-empty fields.
    [[nodiscard]] std::vector<JSONValue> selectorParts() const;
    /// "ax:" followed by the non-empty pairs app, role, id, title, desc joined with ";".
    [[nodiscard]] std::string selectorString() const;

    /// Writes the target properties into the step's "properties" (a non-object is replaced); keys
    /// this snapshot does not set stay as they were. A given point is stored rounded as "x" and "y".
    void apply(Activity& step, const std::optional<Point>& point = std::nullopt) const;
    /// `apply` on a step's properties object, for a step still being built.
    void apply(JSONObject& properties, const std::optional<Point>& point = std::nullopt) const;
    /// Rebuilds a snapshot from the step's "selectorParts" and "elementRect"; nothing when the parts
    /// are absent or empty or no "bundle_id" or "role" part was used.
    [[nodiscard]] static std::optional<ElementSnapshot> from(const Activity& step);

    /// Same element for continuing typed text: pid, role, identifier, title and frame all equal.
    [[nodiscard]] bool sameTarget(const ElementSnapshot& other) const;
    /// An application item of the Dock with a non-empty title.
    [[nodiscard]] bool isDockApplication() const;

    /// The coded form: keys named after the fields, absent optionals left out.
    [[nodiscard]] JSONValue codedJSON() const;
    /// Reads the coded form; "pid" (an int32 number) and "isSecure" (a bool) are required, optional
    /// fields must be texts (and "frame" a coded Rect) when present. Nothing otherwise.
    [[nodiscard]] static std::optional<ElementSnapshot> fromCodedJSON(const JSONValue& value);
};

} // namespace vantrel
