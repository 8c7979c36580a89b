// Views/Editor/VariablesDock.h: the dock of declared variables below the workflow pane.
#pragma once

#include "Views/Editor/VariablesDockLogic.h"

#include <QtWidgets/QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vantrel {

class AppModel;
class IconButton;
class PanelHeading;
class ViewContext;
class VantrelTextField;

/// The header (collapse button with the "Variables" heading and count, the add button) and, while
/// expanded, one row per variable: name and value fields and a delete button. Every change is one
/// edit of the project through `AppModel::update`. Rows are kept by their place and refreshed in
/// place when the model publishes a change, so a field being typed in keeps its focus and cursor.
/// Adding and the rows are disabled while the model is busy; collapsing is not.
///
/// Thread: GUI thread.
class VariablesDock : public QWidget {
    Q_OBJECT

public:
    /// The dock of the project `taskId`, with its list open. The context and the model outlive it.
    VariablesDock(ViewContext& context, AppModel& model, std::string taskId, QWidget* parent = nullptr);
    ~VariablesDock() override;

    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    /// Flips the list open or closed, as the header button does.
    void toggleExpanded();
    /// Adds "variableN" and opens the list, as the add button does.
    void addVariable();

    [[nodiscard]] PanelHeading* heading() const { return m_heading; }
    [[nodiscard]] QAbstractButton* headerButton() const { return m_headerButton; }
    [[nodiscard]] IconButton* addButton() const { return m_addButton; }
    /// The hint shown in the open list while there are no variables.
    [[nodiscard]] QLabel* emptyHint() const { return m_emptyHint; }
    [[nodiscard]] int rowCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] QWidget* row(int index) const { return m_rows.at(static_cast<std::size_t>(index)).row; }
    [[nodiscard]] VantrelTextField* nameField(int index) const;
    [[nodiscard]] VantrelTextField* valueField(int index) const;
    [[nodiscard]] IconButton* deleteButton(int index) const;

private:
    struct Row {
        QWidget* row = nullptr;
        VantrelTextField* name = nullptr;
        VantrelTextField* value = nullptr;
        IconButton* trash = nullptr;
        VariableRowKey key;
    };

    void refresh();
    void refreshChevron();
    void refreshBusy();
    Row makeRow(std::size_t index);
    void edit(const std::function<void(Workflow&)>& change);

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    bool m_expanded = true;
    /// Set while the dock writes fields itself, so their change signals are not taken for typing.
    bool m_refreshing = false;
    QAbstractButton* m_headerButton;
    QLabel* m_chevron;
    PanelHeading* m_heading;
    IconButton* m_addButton;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QLabel* m_emptyHint;
    std::vector<Row> m_rows;
};

} // namespace vantrel
