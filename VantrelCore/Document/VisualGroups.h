// Document/VisualGroups.h: the visual group record, the colour palette and the group error.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel {

/// A named, coloured frame around steps; groups nest through `parentId`. The editing operations are
/// members of `Workflow`.
struct VisualGroup {
    std::string id;
    std::string name;
    std::string color;
    std::optional<std::string> parentId;

    friend bool operator==(const VisualGroup&, const VisualGroup&) = default;
    /// Covers the four fields; agrees with equality.
    [[nodiscard]] std::size_t hash() const;
};

/// Constants of visual groups and group files.
struct VisualGroups {
    /// The palette; the first entry is the default colour. Membership is exact and case-sensitive.
    static constexpr std::array<std::string_view, 24> colors = {
        "#A855F7", "#8B5CF6", "#6366F1", "#3B82F6", "#0EA5E9", "#06B6D4", "#14B8A6", "#10B981",
        "#22C55E", "#84CC16", "#A3A34B", "#EAB308", "#F59E0B", "#F97316", "#EF4444", "#F43F5E",
        "#EC4899", "#D946EF", "#C084FC", "#94A3B8", "#64748B", "#A8A29E", "#D4B483", "#CBD5E1"};
    static constexpr std::string_view defaultColor = colors[0];
    /// The "format" marker of group files.
    static constexpr std::string_view fileFormat = "orvo-vantrel-visual-group";

    /// True when the text is exactly one of the palette colours.
    [[nodiscard]] static bool isPaletteColor(std::string_view color);
};

/// The failure of a group operation: one sentence for the notice bar.
struct VisualGroupError : std::runtime_error {
    using std::runtime_error::runtime_error;
    [[nodiscard]] std::string message() const { return what(); }
};

} // namespace vantrel
