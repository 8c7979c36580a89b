// Views/Editor/WorkflowPane.h: the editor's centre pane: header, findings, steps, quick add and variables.
#pragma once

#include "App/VantrelMode.h"

#include <QtWidgets/QWidget>

#include <string>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class ActivityCatalog;
class AppModel;
class DashedEmptyState;
class IssueList;
class PanelHeading;
class QuickAddRow;
class StepListView;
class VantrelButton;
class VariablesDock;
class ViewContext;
class WorkflowContentFrame;

/// From top to bottom: the header (the workspace's heading, Back and the group's name while a group
/// that still exists is focused, "E of T steps on"), then the scrolling content (the findings, the
/// empty state or the step list of the current level, the quick-add row), in Lite inside a canvas
/// card, then the variables dock. Follows the model's project, focus, workspace and busy state.
///
/// Thread: GUI thread.
class WorkflowPane : public QWidget {
    Q_OBJECT

public:
    /// The pane of the project `taskId`, with no step card expanded. The context, the model and the
    /// catalog outlive it.
    WorkflowPane(ViewContext& context, AppModel& model, std::string taskId, const ActivityCatalog& catalog,
                 QWidget* parent = nullptr);
    ~WorkflowPane() override;

    [[nodiscard]] PanelHeading* heading() const { return m_heading; }
    [[nodiscard]] VantrelButton* backButton() const { return m_back; }
    [[nodiscard]] QLabel* groupNameLabel() const { return m_groupName; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    /// The findings box; hidden when there are none.
    [[nodiscard]] IssueList* issueList() const { return m_issues; }
    [[nodiscard]] DashedEmptyState* emptyState() const { return m_emptyState; }
    /// The step list of the current level; hidden while the level is empty.
    [[nodiscard]] StepListView* stepList() const { return m_stepList; }
    [[nodiscard]] QuickAddRow* quickAdd() const { return m_quickAdd; }
    [[nodiscard]] VariablesDock* variablesDock() const { return m_dock; }
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }
    /// The column inside the scroll area (at most 576 wide while the level has steps).
    [[nodiscard]] QWidget* contentColumn() const { return m_column; }
    /// Whether the content is drawn as the Lite canvas card.
    [[nodiscard]] bool isCard() const;

private:
    void applyPalette();
    void refresh();
    void refreshMode();

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    VantrelMode m_shownMode = VantrelMode::home;
    QVBoxLayout* m_headerHolder;
    PanelHeading* m_heading = nullptr;
    VantrelButton* m_back;
    QLabel* m_groupName;
    QLabel* m_count;
    WorkflowContentFrame* m_frame;
    QScrollArea* m_scroll;
    QWidget* m_column;
    IssueList* m_issues;
    DashedEmptyState* m_emptyState = nullptr;
    QVBoxLayout* m_emptyHolder;
    StepListView* m_stepList;
    QuickAddRow* m_quickAdd;
    VariablesDock* m_dock;
};

} // namespace vantrel
