// Views/Editor/FlowRowLogic.h: the flow layout that wraps a row of items onto further lines.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>
#include <vector>

namespace vantrel {

/// The size a flow of items takes: items keep their ideal sizes in order, `spacing` apart on a line
/// and between lines; an item that would cross `width` starts a new line unless it is the first of
/// its line (so an item wider than `width` sits alone and overflows). No width keeps everything on
/// one line; no items take 0 × 0.
[[nodiscard]] QSize measureFlow(const std::vector<QSize>& items, std::optional<int> width, int spacing);

/// The top-left corner of each item placed by the same rule inside `bounds`, items top-aligned on
/// their line.
[[nodiscard]] std::vector<QPoint> placeFlow(const std::vector<QSize>& items, const QRect& bounds,
                                            int spacing);

} // namespace vantrel
