// Views/Editor/EditorLayoutLogic.h: where the editor screen's panes stand.
#pragma once

#include <QtCore/QRect>

#include <optional>

namespace vantrel {

/// Fixed measures of the editor's panes, in points.
inline constexpr int kPaletteWidth = 230;
inline constexpr int kRuleWidth = 1;
inline constexpr int kWorkflowPaneMinimumWidth = 360;
inline constexpr int kRightColumnWidth = 320;
inline constexpr int kLogsHeight = 220;

/// The panes of the editor below its banner.
struct EditorPanes {
    std::optional<QRect> palette;     ///< Advanced only
    std::optional<QRect> paletteRule; ///< Advanced only
    QRect workflow;
    QRect rightRule;
    QRect inspector;
    QRect logs;
    friend bool operator==(const EditorPanes&, const EditorPanes&) = default;
};

/// The narrowest row of panes: 912 in Advanced, 681 in Lite.
[[nodiscard]] int editorMinimumWidth(bool advanced);

/// The panes in a row of `size`: the palette (Advanced) and the right column keep their widths and the
/// logs their height; the workflow pane takes the rest, never less than its minimum, so a row narrower
/// than the minimum overflows on the right. The inspector takes the height the logs leave.
[[nodiscard]] EditorPanes layoutEditorPanes(QSize size, bool advanced);

} // namespace vantrel
