// Tests of Home and the permission card offscreen: the seeded projects, the search, the empty state,
// the continue and running cards, every disabled state while busy, the history window, double-clicks
// and the permission buttons' three states.
#include "Views/Home/HomeView.h"

#include "App/AppModel.h"
#include "App/RunHistoryStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/Activity.h"
#include "Views/Home/PermissionCard.h"
#include "Views/Home/ProjectList.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vantrel {
namespace {

using testsupport::ViewTestKit;

std::string createTask(ViewTestKit& kit, const std::string& name, int steps) {
    std::vector<Activity> activities;
    for (int i = 0; i < steps; ++i)
        activities.emplace_back("comment", "Note", JSONObject{});
    const std::optional<VantrelTask> task = kit.store().create(Workflow(name, std::move(activities)));
    EXPECT_TRUE(task.has_value());
    return task ? task->id : std::string();
}

// Empties the data folder's projects, as a user deleting every file would, and reloads.
void removeAllProjects(ViewTestKit& kit) {
    for (const auto& entry : std::filesystem::directory_iterator(kit.store().folder()))
        std::filesystem::remove(entry.path());
    kit.store().load();
}

VantrelButton* buttonTitled(QWidget& root, const QString& title) {
    for (VantrelButton* button : root.findChildren<VantrelButton*>()) {
        if (button->text() == title && !button->isHidden()) return button;
    }
    return nullptr;
}

void click(QWidget& target, QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, target.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, target.mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
}

void doubleClick(QWidget& target, QPoint point) {
    QMouseEvent event(QEvent::MouseButtonDblClick, point, target.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

class HomeViewTest : public testing::Test {
protected:
    HomeView& home() {
        if (!m_home) {
            m_home =
                std::make_unique<HomeView>(kit.model(), kit.model().history(), kit.desktop(), kit.context());
            // Shown at a window's size, so that the project cards are laid out and take clicks.
            m_home->resize(1200, 900);
            m_home->show();
            QApplication::processEvents();
        }
        return *m_home;
    }
    void TearDown() override { m_home.reset(); }

    ViewTestKit kit;

private:
    std::unique_ptr<HomeView> m_home;
};

TEST_F(HomeViewTest, ShowsTheSeededProjectsInStoreOrder) {
    ASSERT_FALSE(kit.store().tasks().empty()) << "the examples are seeded";
    HomeView& view = home();
    std::vector<std::string> ids;
    for (const VantrelTask& task : kit.store().tasks())
        ids.push_back(task.id);
    EXPECT_EQ(view.shownProjects(), ids);
    EXPECT_EQ(view.projectCount()->text(), QString::number(kit.store().tasks().size()));
    EXPECT_EQ(view.emptyState(), nullptr);
}

TEST_F(HomeViewTest, SearchFiltersCaseInsensitivelyAndKeepsTheTotal) {
    removeAllProjects(kit);
    const std::string invoices = createTask(kit, "MONTHLY INVOICES", 1);
    const std::string report = createTask(kit, "Weekly report", 1);
    HomeView& view = home();
    struct Case {
        const char* search;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{"", {report, invoices}}, {"invoice", {invoices}}, {"LY", {report, invoices}},
                          {" report", {report}},    {"report ", {}},         {"nothing", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        view.setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(view.shownProjects(), c.shown);
        EXPECT_EQ(view.projectCount()->text(), QStringLiteral("2"));
        EXPECT_EQ(view.emptyState(), nullptr) << "no match is not an empty library";
    }
    // A new project is filtered by the search in force.
    view.setSearch(QStringLiteral("weekly"));
    createTask(kit, "Weekly backup", 0);
    EXPECT_EQ(view.shownProjects().size(), 2u);
}

TEST_F(HomeViewTest, EmptyLibraryShowsTheEmptyStateAndTheSearchField) {
    removeAllProjects(kit);
    HomeView& view = home();
    EXPECT_TRUE(view.shownProjects().empty());
    ASSERT_NE(view.emptyState(), nullptr);
    EXPECT_EQ(view.projectCount()->text(), QStringLiteral("0"));
    EXPECT_FALSE(view.searchField()->isHidden());
    QStringList texts;
    for (QLabel* label : view.emptyState()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Create a project or import a workflow to get started.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Local to this computer. Export files to keep a backup.")));
}

TEST_F(HomeViewTest, DetailLineEndsInTheStepCountWithSteps) {
    removeAllProjects(kit);
    const std::string id = createTask(kit, "One", 0);
    kit.model().update(
        id, [](Workflow& workflow) { workflow.activities.emplace_back("comment", "Top", JSONObject{}); });
    HomeView& view = home();
    ASSERT_EQ(view.shownProjects().size(), 1u);
    EXPECT_TRUE(view.projectList()->detailText(0).startsWith(QStringLiteral("Saved ")));
    EXPECT_TRUE(view.projectList()->detailText(0).endsWith(QStringLiteral(" \u00B7 1 steps")));
}

TEST_F(HomeViewTest, ContinueCardNeedsASelectedProjectWithSteps) {
    HomeView& view = home();
    const std::optional<VantrelTask> empty = kit.model().newTask(false);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(view.continueCard(), nullptr);
    kit.model().update(empty->id, [](Workflow& workflow) {
        workflow.activities.emplace_back("comment", "N", JSONObject{});
    });
    ASSERT_NE(view.continueCard(), nullptr);
    VantrelButton* resume = buttonTitled(*view.continueCard(), QStringLiteral("Continue editing"));
    ASSERT_NE(resume, nullptr);
    resume->click();
    EXPECT_EQ(kit.model().mode(), VantrelMode::lite);
    EXPECT_EQ(kit.model().selection(), empty->id);
}

TEST_F(HomeViewTest, EveryCommandIsDisabledWhileBusyButStopTheToggleAndPermissions) {
    const std::string id = createTask(kit, "Busy", 2);
    kit.model().select(id);
    for (int i = 0; i < 11; ++i)
        kit.model().history().add(RunRecord{RunRecord::newID(), "Run", {}, "Completed", 10, "{}"});
    HomeView& view = home();
    ASSERT_NE(view.historyToggle(), nullptr);
    EXPECT_TRUE(view.runningCard()->isHidden());
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "running");
        if (recording)
            kit.model().setRecording(true, 0);
        else
            kit.model().setRunState(true, id, "Click \u201COK\u201D", std::nullopt);
        EXPECT_EQ(view.runningCard()->isHidden(), recording);
        if (!recording) {
            EXPECT_EQ(view.currentStepLabel()->text(), QStringLiteral("Click \u201COK\u201D"));
        }
        for (VantrelButton* button : view.findChildren<VantrelButton*>()) {
            const QString title = button->text();
            const bool staysEnabled = title == QStringLiteral("Stop") || button == view.historyToggle() ||
                                      title == QStringLiteral("Accessibility") ||
                                      title == QStringLiteral("Input Monitoring") ||
                                      title == QStringLiteral("Check again");
            SCOPED_TRACE(title.toStdString());
            EXPECT_EQ(button->isEnabled(), staysEnabled);
        }
        // A double-click asks the model, which refuses while busy.
        EXPECT_FALSE(view.projectList()->commandsEnabled());
        const std::size_t projects = kit.store().tasks().size();
        click(*view.projectList(),
              view.projectList()->buttonRect(0, ProjectList::Command::duplicate).center());
        EXPECT_EQ(kit.store().tasks().size(), projects);
        doubleClick(*view.projectList(), view.projectList()->cardRect(0).topLeft() + QPoint(5, 5));
        EXPECT_EQ(kit.model().mode(), VantrelMode::home);
        kit.model().setRunState(false, std::nullopt, {}, std::nullopt);
        kit.model().setRecording(false, 0);
    }
    for (VantrelButton* button : view.findChildren<VantrelButton*>()) {
        if (button->text() == QStringLiteral("Accessibility") ||
            button->text() == QStringLiteral("Input Monitoring"))
            continue; // granted state, not busy
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
}

TEST_F(HomeViewTest, DoubleClickOpensTheProject) {
    HomeView& view = home();
    const std::string last = view.shownProjects().back();
    doubleClick(*view.projectList(),
                view.projectList()->cardRect(view.shownProjects().size() - 1).center() - QPoint(300, 0));
    EXPECT_EQ(kit.model().selection(), last);
    EXPECT_NE(kit.model().mode(), VantrelMode::home);
}

TEST_F(HomeViewTest, ProjectButtonsCallTheModelForTheirOwnProject) {
    removeAllProjects(kit);
    const std::string first = createTask(kit, "First", 1);
    const std::string second = createTask(kit, "Second", 1);
    HomeView& view = home();
    ASSERT_EQ(view.shownProjects(), (std::vector<std::string>{second, first}));
    EXPECT_TRUE(view.projectList()->commandsEnabled());
    EXPECT_EQ(ProjectList::commandTitles().front(), QStringLiteral("\u25B6  Run"));
    click(*view.projectList(), view.projectList()->buttonRect(1, ProjectList::Command::duplicate).center());
    ASSERT_EQ(kit.store().tasks().size(), 3u);
    EXPECT_EQ(kit.store().tasks().front().workflow.name(), "First copy");
    // A press that leaves the button before the release does nothing.
    QMouseEvent press(
        QEvent::MouseButtonPress, view.projectList()->buttonRect(0, ProjectList::Command::edit).center(),
        view.projectList()->mapToGlobal(QPoint()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.projectList(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), view.projectList()->mapToGlobal(QPoint()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.projectList(), &release);
    EXPECT_EQ(kit.model().mode(), VantrelMode::home);
    const std::string third = view.shownProjects()[2];
    click(*view.projectList(), view.projectList()->buttonRect(2, ProjectList::Command::edit).center());
    EXPECT_EQ(kit.model().selection(), third);
    EXPECT_EQ(kit.model().mode(), VantrelMode::lite);
}

TEST_F(HomeViewTest, HistoryWindowAndItsToggle) {
    HomeView& view = home();
    EXPECT_NE(view.historyEmptyText(), nullptr);
    EXPECT_EQ(view.historyEmptyText()->text(), QStringLiteral("Your recent runs will appear here."));
    for (int i = 0; i < 10; ++i)
        kit.model().history().add(
            RunRecord{RunRecord::newID(), "Run " + std::to_string(i), {}, "Completed", 1234, "{}"});
    EXPECT_EQ(view.historyEmptyText(), nullptr);
    EXPECT_EQ(view.historyRows().size(), 10u);
    EXPECT_EQ(view.historyToggle(), nullptr) << "exactly ten records need no toggle";
    kit.model().history().add(RunRecord{RunRecord::newID(), "Eleventh", {}, "Failed", 0, "{}"});
    EXPECT_EQ(view.historyRows().size(), 10u);
    ASSERT_NE(view.historyToggle(), nullptr);
    EXPECT_EQ(view.historyToggle()->text(), QStringLiteral("Show all 11"));
    view.historyToggle()->click();
    EXPECT_EQ(view.historyRows().size(), 11u);
    ASSERT_NE(view.historyToggle(), nullptr);
    EXPECT_EQ(view.historyToggle()->text(), QStringLiteral("Show fewer"));
    view.historyToggle()->click();
    EXPECT_EQ(view.historyRows().size(), 10u);
    QStringList details;
    for (QLabel* label : view.historyRows().front()->findChildren<QLabel*>())
        details << label->text();
    EXPECT_TRUE(details.contains(QStringLiteral("Eleventh")));
    EXPECT_TRUE(std::any_of(details.begin(), details.end(), [](const QString& text) {
        return text.endsWith(QStringLiteral(" \u00B7 Failed \u00B7 0.0 s"));
    }));
}

TEST_F(HomeViewTest, PermissionCardAndButtonsInTheirThreeStates) {
    struct Case {
        const char* name;
        bool accessibility;
        bool inputMonitoring;
    };
    const Case cases[] = {
        {"NoneGranted", false, false}, {"AccessibilityOnly", true, false}, {"Both", true, true}};
    HomeView& view = home();
    PermissionButtons* buttons = view.permissionCard()->buttons();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.desktop().accessibility = c.accessibility;
        kit.desktop().inputMonitoring = c.inputMonitoring;
        buttons->checkAgainButton()->click();
        EXPECT_EQ(view.permissionCard()->isVisibleTo(&view), !(c.accessibility && c.inputMonitoring));
        const auto expectState = [&](VantrelButton& button, bool granted) {
            EXPECT_EQ(button.isEnabled(), !granted);
            EXPECT_EQ(*button.icon(), iconForSymbolOrPuzzle(granted ? "checkmark.circle.fill" : "circle"));
            EXPECT_EQ(button.labelColor(), granted ? readyColor() : kit.context().palette().text);
        };
        expectState(*buttons->accessibilityButton(), c.accessibility);
        expectState(*buttons->inputMonitoringButton(), c.inputMonitoring);
        EXPECT_TRUE(buttons->checkAgainButton()->isEnabled());
    }
    EXPECT_EQ(buttons->accessibilityButton()->toolTip(),
              QStringLiteral("Lets Vantrel find buttons and fields and click or type into them."));
    EXPECT_EQ(buttons->inputMonitoringButton()->toolTip(),
              QStringLiteral("Lets Vantrel record your clicks and typing, and stop a run with Esc."));
}

TEST_F(HomeViewTest, PermissionButtonsAskAndThenOpenTheirSettings) {
    HomeView& view = home();
    PermissionButtons* buttons = view.permissionCard()->buttons();
    kit.desktop().calls.clear();
    buttons->accessibilityButton()->click();
    buttons->inputMonitoringButton()->click();
    EXPECT_EQ(kit.desktop().calls,
              (std::vector<std::string>{"requestAccessibility", "openAccessibilitySettings",
                                        "requestInputMonitoring", "openInputMonitoringSettings"}));
    // Nothing changed: Check again leaves every button as it was.
    buttons->checkAgainButton()->click();
    EXPECT_TRUE(buttons->accessibilityButton()->isEnabled());
    EXPECT_TRUE(buttons->inputMonitoringButton()->isEnabled());
}

} // namespace
} // namespace vantrel
