// Views/Editor/EditorLayoutLogic.cpp: the panes' rectangles.
#include "Views/Editor/EditorLayoutLogic.h"

#include <algorithm>

namespace vantrel {

int editorMinimumWidth(bool advanced) {
    return (advanced ? kPaletteWidth + kRuleWidth : 0) + kWorkflowPaneMinimumWidth + kRuleWidth +
           kRightColumnWidth;
}

EditorPanes layoutEditorPanes(QSize size, bool advanced) {
    const int height = size.height();
    EditorPanes panes;
    int x = 0;
    if (advanced) {
        panes.palette = QRect(x, 0, kPaletteWidth, height);
        x += kPaletteWidth;
        panes.paletteRule = QRect(x, 0, kRuleWidth, height);
        x += kRuleWidth;
    }
    const int workflowWidth = std::max(
        kWorkflowPaneMinimumWidth, size.width() - editorMinimumWidth(advanced) + kWorkflowPaneMinimumWidth);
    panes.workflow = QRect(x, 0, workflowWidth, height);
    x += workflowWidth;
    panes.rightRule = QRect(x, 0, kRuleWidth, height);
    x += kRuleWidth;
    const int inspectorHeight = std::max(0, height - kLogsHeight);
    panes.inspector = QRect(x, 0, kRightColumnWidth, inspectorHeight);
    panes.logs = QRect(x, inspectorHeight, kRightColumnWidth, kLogsHeight);
    return panes;
}

} // namespace vantrel
