// Views/Editor/QuickAddRow.h: the row of buttons that add the most common steps in one click.
#pragma once

#include "Views/Editor/WorkflowPaneLogic.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <string>

class QMenu;

namespace vantrel {

class ActivityCatalog;
class AppModel;
class IconButton;
class VantrelButton;
class ViewContext;

/// "＋ Click", "＋ Type", "＋ Wait", the "＋ Send key" menu, "＋ Record" and, in Advanced, the All
/// activities button with the picker in a popup, wrapped by a `FlowRow` with 6 between buttons and
/// lines. Every added step lands where the shared placement rule puts it (after the selected step, in
/// its group, else at the end in the viewed group) in one edit through `AppModel::update`, and becomes
/// the selected step. The whole row is disabled while the model is busy.
///
/// Thread: GUI thread.
class QuickAddRow : public QWidget {
    Q_OBJECT

public:
    /// The row of the project `taskId`. The context, the model and the catalog outlive it.
    QuickAddRow(ViewContext& context, AppModel& model, std::string taskId, const ActivityCatalog& catalog,
                QWidget* parent = nullptr);
    ~QuickAddRow() override;

    /// Adds the request's step and selects it; returns its id, or nothing while busy or when the
    /// project is gone.
    std::optional<std::string> add(const QuickAddRequest& request);
    /// What a pick in the All activities popup does: closes the popup, then adds a step of the type.
    void pickActivity(const std::string& type);

    [[nodiscard]] VantrelButton* clickButton() const { return m_click; }
    [[nodiscard]] VantrelButton* typeButton() const { return m_type; }
    [[nodiscard]] VantrelButton* waitButton() const { return m_wait; }
    [[nodiscard]] VantrelButton* sendKeyButton() const { return m_sendKey; }
    [[nodiscard]] QMenu* sendKeyMenu() const { return m_sendKeyMenu; }
    [[nodiscard]] VantrelButton* recordButton() const { return m_record; }
    [[nodiscard]] IconButton* allActivitiesButton() const { return m_allActivities; }
    /// The All activities popup while it is open, else null.
    [[nodiscard]] QWidget* catalogPopup() const;

private:
    void refreshMode();
    void refreshBusy();
    void openCatalog();

    ViewContext& m_context;
    AppModel& m_model;
    std::string m_taskId;
    const ActivityCatalog& m_catalog;
    VantrelButton* m_click;
    VantrelButton* m_type;
    VantrelButton* m_wait;
    VantrelButton* m_sendKey;
    QMenu* m_sendKeyMenu;
    VantrelButton* m_record;
    IconButton* m_allActivities;
    QPointer<QWidget> m_popup;
};

} // namespace vantrel
