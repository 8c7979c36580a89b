// Views/Editor/EditorView.h: the editor of one project: banner or palette, workflow pane, inspector, logs.
#pragma once

#include <QtWidgets/QWidget>

#include <string>

class QLabel;

namespace vantrel {

class ActivityCatalog;
class AppModel;
class InspectorPane;
class LogsPane;
class VantrelButton;
class ViewContext;
class WorkflowPane;

/// The editor screen of one project. Lite shows the record-and-review banner above the panes,
/// Advanced the activity palette at their left; the workflow pane, the inspector and the logs are in
/// both. The panes stand where `layoutEditorPanes` puts them: the workflow pane alone gives up width,
/// down to its minimum. The screen keeps no state of its own and follows the model's workspace, run
/// and recording flags.
///
/// The window shell makes a new `EditorView` for each project it opens (and discards it when another
/// project is opened), so the panes' view state (expanded cards, open help, the dock) starts afresh
/// per project. A change of theme keeps the view: every pane takes the new palette in place, so the
/// scroll positions, expanded cards, typed text and the logs' selection stay as they are.
///
/// Thread: GUI thread.
class EditorView : public QWidget {
    Q_OBJECT

public:
    /// The editor of the project with `taskId`, reading and editing through `model` and drawing with
    /// the context's palette; `catalog` (the shared catalog by default) describes the activities. The
    /// context, the model and the catalog must outlive the view. Making it edits nothing.
    EditorView(ViewContext& context, AppModel& model, std::string taskId, QWidget* parent = nullptr);
    EditorView(ViewContext& context, AppModel& model, std::string taskId, const ActivityCatalog& catalog,
               QWidget* parent = nullptr);
    ~EditorView() override;

    [[nodiscard]] const std::string& taskId() const { return m_taskId; }
    /// The Lite banner (hidden in Advanced).
    [[nodiscard]] QWidget* banner() const { return m_banner; }
    [[nodiscard]] VantrelButton* recordButton() const { return m_recordButton; }
    /// The activity palette (hidden in Lite).
    [[nodiscard]] QWidget* activityPalette() const { return m_palette; }
    [[nodiscard]] WorkflowPane* workflowPane() const { return m_workflow; }
    [[nodiscard]] InspectorPane* inspectorPane() const { return m_inspector; }
    [[nodiscard]] LogsPane* logsPane() const { return m_logs; }
    /// The row holding the panes below the banner.
    [[nodiscard]] QWidget* panesRow() const { return m_panes; }

private:
    void applyPalette();
    void refreshMode();
    void refreshBanner();

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    QWidget* m_banner;
    VantrelButton* m_recordButton;
    QWidget* m_panes;
    QWidget* m_palette;
    WorkflowPane* m_workflow;
    InspectorPane* m_inspector;
    LogsPane* m_logs;
};

} // namespace vantrel
