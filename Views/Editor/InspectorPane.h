// Views/Editor/InspectorPane.h: the focused step's title, help, warnings and editor.
#pragma once

#include "Views/Editor/InspectorLogic.h"

#include <QtWidgets/QScrollArea>

#include <optional>
#include <string>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vantrel {

class ActivityCatalog;
class AppModel;
class PanelHeading;
class StepEditor;
class ViewContext;

/// The "Properties" heading over the rows of `inspectorRows` for the model's focused step (title, the
/// "Input & output" disclosure, the warning, the notice or the step editor) or the empty state. The
/// editor is made afresh for each step id, kept while the same step stays focused, and disabled while
/// the model is busy. The disclosure's open state lasts as long as the pane.
///
/// Thread: GUI thread.
class InspectorPane : public QScrollArea {
    Q_OBJECT

public:
    /// The inspector of the project `taskId`, its help closed. The context, the model and the catalog
    /// outlive it.
    InspectorPane(ViewContext& context, AppModel& model, std::string taskId, const ActivityCatalog& catalog,
                  QWidget* parent = nullptr);
    ~InspectorPane() override;

    [[nodiscard]] PanelHeading* heading() const { return m_heading; }
    /// The empty state, shown when no step is focused or the focused id names no step.
    [[nodiscard]] QWidget* emptyState() const { return m_emptyState; }
    /// The rows of the focused step, or null.
    [[nodiscard]] QWidget* stepRows() const { return m_rows; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    /// The "Input & output" toggle, or null when the focused step's type is not in the catalog.
    [[nodiscard]] QToolButton* helpToggle() const { return m_helpToggle; }
    /// The help texts under the toggle, or null.
    [[nodiscard]] QWidget* helpTexts() const { return m_helpTexts; }
    /// The warning label, or null.
    [[nodiscard]] QLabel* warningLabel() const { return m_warning; }
    /// The unsupported-type notice, or null.
    [[nodiscard]] QLabel* noticeLabel() const { return m_notice; }
    /// The step editor, or null.
    [[nodiscard]] StepEditor* editor() const { return m_editor; }
    [[nodiscard]] bool isHelpShown() const { return m_showHelp; }

private:
    void applyPalette();
    void refresh();
    void buildRows(const InspectorRows& rows);
    void refreshBusy();

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    const ActivityCatalog& m_catalog;
    bool m_showHelp = false;
    QVBoxLayout* m_column;
    PanelHeading* m_heading;
    QWidget* m_emptyState;
    QLabel* m_emptyIcon;
    QWidget* m_rows = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_helpToggle = nullptr;
    QWidget* m_helpTexts = nullptr;
    QLabel* m_warning = nullptr;
    QLabel* m_notice = nullptr;
    StepEditor* m_editor = nullptr;
    /// What the rows were built from; an equal reading leaves them (and the editor) as they are.
    std::optional<InspectorRows> m_shownRows;
};

} // namespace vantrel
