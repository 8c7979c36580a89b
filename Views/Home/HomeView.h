// Views/Home/HomeView.h: the home screen: heading, permission card, continue and running cards, the
// projects with their search, and the run history.
#pragma once

#include "Views/Controls/Card.h"

#include <QtWidgets/QScrollArea>

#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class AppModel;
class DesktopServices;
class PermissionCard;
class RunHistoryStore;
class VantrelButton;
class VantrelTextField;
class ViewContext;
struct VantrelTask;

/// One project on Home: its name and detail line and six compact buttons; a double-click anywhere on
/// it opens the project (the model refuses while busy). GUI thread.
class ProjectCard : public Card {
    Q_OBJECT

public:
    ProjectCard(AppModel& model, const VantrelTask& task, const Palette& palette, QWidget* parent = nullptr);
    [[nodiscard]] const std::string& taskId() const { return m_taskId; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] QLabel* detailLabel() const { return m_detail; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    AppModel& m_model;
    std::string m_taskId;
    std::string m_name;
    QLabel* m_detail;
};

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
    /// The project cards in store order, hidden ones (not matching the search) included.
    [[nodiscard]] const std::vector<ProjectCard*>& projectCards() const { return m_cards; }
    /// The task ids of the cards the search shows, in order.
    [[nodiscard]] std::vector<std::string> shownProjects() const;
    [[nodiscard]] QLabel* projectCount() const { return m_count; }
    [[nodiscard]] QWidget* emptyState() const { return m_empty; }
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
    void applySearch();
    void followRunState();
    void followPermissions();
    /// A button that the model's busy state disables.
    VantrelButton* commandButton(const QString& title, int kind, int size, QWidget* parent);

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
    QWidget* m_projectList;
    QVBoxLayout* m_projectLayout;
    QWidget* m_empty = nullptr;
    std::vector<ProjectCard*> m_cards;
    QWidget* m_historyList;
    QVBoxLayout* m_historyLayout;
    std::vector<QWidget*> m_historyRows;
    QLabel* m_historyEmpty = nullptr;
    VantrelButton* m_historyToggle = nullptr;
};

} // namespace vantrel
