// Views/Editor/GroupFrameLogic.cpp: frame title, rename and colour grid geometry.
#include "Views/Editor/GroupFrameLogic.h"

#include "VantrelCore/Document/VisualGroups.h"

namespace vantrel {

namespace {

constexpr qreal kCellWidth = 26;
constexpr qreal kSwatch = 24;
constexpr qreal kGap = 6;
constexpr qreal kPadding = 12;

int gridRows() {
    const int count = static_cast<int>(VisualGroups::colors.size());
    return (count + kColorGridColumns - 1) / kColorGridColumns;
}

} // namespace

std::string frameTitle(std::string_view name, bool continued) {
    std::string title(name);
    if (continued) title += kContinuedSuffix;
    return title;
}

bool GroupRename::start(std::string_view groupName, bool busy) {
    if (busy) return false;
    name = std::string(groupName);
    renaming = true;
    return true;
}

std::optional<std::string> GroupRename::finish(bool save) {
    if (!renaming) return std::nullopt;
    renaming = false;
    if (!save) return std::nullopt;
    return name;
}

bool isRingedSwatch(std::string_view swatch, std::string_view groupColor) {
    return swatch == groupColor;
}

QSizeF colorGridSize() {
    const int rows = gridRows();
    return {2 * kPadding + kColorGridColumns * kCellWidth + (kColorGridColumns - 1) * kGap,
            2 * kPadding + rows * kSwatch + (rows - 1) * kGap};
}

QRectF colorSwatchRect(std::size_t index) {
    const auto column = static_cast<qreal>(index % kColorGridColumns);
    const auto row = static_cast<qreal>(index / kColorGridColumns);
    const qreal cellLeft = kPadding + column * (kCellWidth + kGap);
    return {cellLeft + (kCellWidth - kSwatch) / 2, kPadding + row * (kSwatch + kGap), kSwatch, kSwatch};
}

std::optional<std::size_t> colorSwatchAt(const QPointF& point) {
    for (std::size_t index = 0; index < VisualGroups::colors.size(); ++index) {
        if (colorSwatchRect(index).contains(point)) return index;
    }
    return std::nullopt;
}

} // namespace vantrel
