// Views/Shell/EditorHeader.h: the header above a project's editor, with the project-name field and the
// project menu.
#pragma once

#include "Views/Shell/HeaderLogic.h"

#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <string>

class QMenu;

namespace vantrel {

class AppModel;
class IconButton;
class VantrelButton;
class VantrelTextField;
class ViewContext;
struct VantrelTask;

/// The "⋮" button of the editor header and its menu of project commands and Settings; disabled while
/// the model is busy. GUI thread.
class EditorMenu : public QToolButton {
    Q_OBJECT

public:
    EditorMenu(AppModel& model, const ViewContext& context, QWidget* parent = nullptr);
    /// The project the commands act on.
    void setTask(const std::string& taskId) { m_taskId = taskId; }
    [[nodiscard]] QMenu* commands() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& m_model;
    const ViewContext& m_context;
    QMenu* m_menu;
    std::string m_taskId;
};

/// A 56-high row: logo, title, Home, Record, Undo, Redo, the workspace switch, the project-name field,
/// Run or Stop, the theme and hover-help buttons and the project menu; on the surface colour with a
/// border rule along the bottom. Every control follows the model's run and recording state.
///
/// The name field holds a draft that belongs to the project it was typed for: a commit (Return or
/// focus loss) renames that project, and when the header is given another project a pending draft is
/// committed to its own project before the field shows the new project's name. GUI thread.
class EditorHeader : public QWidget {
    Q_OBJECT

public:
    EditorHeader(AppModel& model, ViewContext& context, const std::string& taskId, QWidget* parent = nullptr);
    /// Shows another project: commits the pending draft to the project it was typed for, then loads
    /// the new project's name. The same project changes nothing.
    void setTask(const std::string& taskId);
    [[nodiscard]] const std::string& taskId() const { return m_draft.taskId; }
    /// Stores the draft as the name of the project it belongs to when, trimmed, it is neither empty nor
    /// that project's name; otherwise shows the stored name again.
    void commitName();

    [[nodiscard]] VantrelTextField* nameField() const { return m_name; }
    [[nodiscard]] VantrelButton* homeButton() const { return m_home; }
    [[nodiscard]] VantrelButton* recordButton() const { return m_record; }
    [[nodiscard]] IconButton* undoButton() const { return m_undo; }
    [[nodiscard]] IconButton* redoButton() const { return m_redo; }
    [[nodiscard]] QWidget* workspaceSwitch() const { return m_switch; }
    [[nodiscard]] VantrelButton* runButton() const { return m_run; }
    [[nodiscard]] VantrelButton* stopButton() const { return m_stop; }
    [[nodiscard]] EditorMenu* menu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] const VantrelTask* task() const;
    void loadName();
    void followStore();
    void refreshControls();

    AppModel& m_model;
    const ViewContext& m_context;
    NameDraft m_draft;
    /// The stored name the field last followed; a change of it replaces the draft.
    std::string m_followedName;
    VantrelTextField* m_name;
    VantrelButton* m_home;
    VantrelButton* m_record;
    IconButton* m_undo;
    IconButton* m_redo;
    QWidget* m_switch;
    VantrelButton* m_run;
    VantrelButton* m_stop;
    EditorMenu* m_menu;
};

} // namespace vantrel
