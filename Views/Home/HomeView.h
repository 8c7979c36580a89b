// Views/Home/HomeView.h: the home screen: heading, permission card, continue and running cards, the
// projects with their search, and the run history.
#pragma once

#include <QtWidgets/QScrollArea>

#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class AppModel;
class DesktopServices;
class Card;
class PermissionCard;
class ProjectList;
class RunHistoryStore;
class VantrelButton;
class VantrelTextField;
class ViewContext;
struct VantrelTask;

/// The home screen, in a vertical scroll area: one column at most 1088 wide, padded 32 and centred.
/// Every command calls one model operation; the projects come from the task store, the runs from the
/// run history. The search text and the history's expansion live as long as the screen. GUI thread.
class HomeView : public QScrollArea {
    Q_OBJECT

public:
    HomeView(AppModel& model, RunHistoryStore& history, DesktopServices& desktop, ViewContext& context,
             QWidget* parent = nullptr);

    [[nodiscard]] VantrelTextField* searchField() const { return m_search; }
    /// Sets the search text as typing would.
    void setSearch(const QString& text);
    /// The project cards.
    [[nodiscard]] ProjectList* projectList() const { return m_projects; }
    /// The task ids of the cards the search shows, in order.
    [[nodiscard]] std::vector<std::string> shownProjects() const;
    [[nodiscard]] QLabel* projectCount() const { return m_count; }
    /// The empty-library panel while it is shown, else null.
    [[nodiscard]] QWidget* emptyState() const;
    [[nodiscard]] PermissionCard* permissionCard() const { return m_permission; }
    [[nodiscard]] QWidget* continueCard() const { return m_continue; }
    [[nodiscard]] QWidget* runningCard() const { return m_running; }
    [[nodiscard]] QLabel* currentStepLabel() const { return m_currentStep; }
    /// The history rows shown now.
    [[nodiscard]] const std::vector<QWidget*>& historyRows() const { return m_historyRows; }
    [[nodiscard]] VantrelButton* historyToggle() const { return m_historyToggle; }
    [[nodiscard]] QLabel* historyEmptyText() const { return m_historyEmpty; }

private:
    QWidget* buildHeading();
    QWidget* buildProjectsHeader();
    void rebuildProjects();
    void rebuildContinueCard();
    void rebuildHistory();
    void followRunState();
    void followPermissions();

    AppModel& m_model;
    RunHistoryStore& m_history;
    DesktopServices& m_desktop;
    ViewContext& m_context;
    QString m_searchText;
    bool m_historyExpanded = false;

    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    PermissionCard* m_permission = nullptr;
    QWidget* m_permissionGap = nullptr;
    QWidget* m_continueSlot;
    QWidget* m_continue = nullptr;
    QWidget* m_running = nullptr;
    QLabel* m_currentStep = nullptr;
    QLabel* m_count = nullptr;
    VantrelTextField* m_search = nullptr;
    ProjectList* m_projects;
    QWidget* m_empty = nullptr;
    QWidget* m_historyList;
    QVBoxLayout* m_historyLayout;
    std::vector<QWidget*> m_historyRows;
    QLabel* m_historyEmpty = nullptr;
    VantrelButton* m_historyToggle = nullptr;
};

} // namespace vantrel
