// Views/Editor/GroupFrameLogic.h: the pure rules of a group frame: its title, the in-place rename, its
// commands and the colour grid.
#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// Appended to the title of a frame whose group already headed an earlier run of the list.
inline constexpr std::string_view kContinuedSuffix = " · continued";
/// The title's tooltip, always shown.
inline constexpr std::string_view kFrameTitleHelp =
    "Double click to rename. Double click the group body to open.";
/// The name field's placeholder.
inline constexpr std::string_view kGroupNamePlaceholder = "Group name";

/// The group's name, followed by " · continued" for a continued run.
[[nodiscard]] std::string frameTitle(std::string_view name, bool continued);

/// The in-place rename of one frame. Return and a focus loss finish with saving, Esc without; the
/// focus loss that follows a Return or an Esc finds the rename already over and does nothing.
struct GroupRename {
    bool renaming = false;
    /// The name being edited.
    std::string name;

    /// Starts editing the group's plain name; ignored (false) while busy.
    bool start(std::string_view groupName, bool busy);
    /// Ends the rename. Gives the edited name when it is to be saved (the document trims it, ignores
    /// a blank one and keeps 120 characters); nothing for Esc or when no rename was under way.
    [[nodiscard]] std::optional<std::string> finish(bool save);
};

/// The group commands of the menu button and the context menu, in menu order.
enum class GroupCommand { open, rename, color, exportGroup, ungroup };
struct GroupCommandItem {
    GroupCommand command;
    std::string_view label;
    bool dividerBefore = false;
};
inline constexpr std::array<GroupCommandItem, 5> kGroupCommands = {
    {{GroupCommand::open, "Open group"},
     {GroupCommand::rename, "Rename"},
     {GroupCommand::color, "Color…"},
     {GroupCommand::exportGroup, "Export group…"},
     {GroupCommand::ungroup, "Ungroup", true}}};

/// A swatch is ringed when its colour text is exactly the group's (letter case included).
[[nodiscard]] bool isRingedSwatch(std::string_view swatch, std::string_view groupColor);

/// The colour grid: 8 columns of 26, 6 apart in both directions, padded 12.
inline constexpr int kColorGridColumns = 8;
/// The grid's size for the 24 colours, padding included.
[[nodiscard]] QSizeF colorGridSize();
/// The 24 × 24 swatch of the colour at `index` of the palette, centred in its 26-wide cell, in grid
/// coordinates (padding included).
[[nodiscard]] QRectF colorSwatchRect(std::size_t index);
/// The palette index under a point of the grid, or none.
[[nodiscard]] std::optional<std::size_t> colorSwatchAt(const QPointF& point);

} // namespace vantrel
