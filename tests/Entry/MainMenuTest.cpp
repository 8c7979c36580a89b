// Tests that the menu bar's items follow the model's state as it changes and call the model.
#include "Entry/MainMenu.h"

#include "App/AppModelFixture.h"

#include <QtGui/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::stepsJSON;
using apptest::workflowJSON;

class MainMenuTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject("P", workflowJSON("P", stepsJSON({"A", "B"})), 1'000);
        makeModel();
        installMainMenu(window, *model, [this] { ++quits; });
    }

    /// The menus' titles with their items' titles, separators as "-".
    [[nodiscard]] std::vector<std::string> layout() const {
        std::vector<std::string> lines;
        for (QAction* menuAction : window.menuBar()->actions()) {
            lines.push_back(menuAction->text().toStdString() + ":");
            for (QAction* item : menuAction->menu()->actions())
                lines.push_back(item->isSeparator() ? "-"
                                                    : item->text().toStdString() + " " +
                                                          item->shortcut().toString().toStdString());
        }
        return lines;
    }

    [[nodiscard]] QAction* item(const std::string& title) const {
        for (QAction* menuAction : window.menuBar()->actions())
            for (QAction* action : menuAction->menu()->actions())
                if (action->text().toStdString() == title) return action;
        throw std::runtime_error("no item " + title);
    }

    QMainWindow window;
    int quits = 0;
};

TEST_F(MainMenuTest, MenusHoldTheItemsInOrderWithTheirShortcuts) {
    const std::vector<std::string> expected = {"File:",
                                               "New Project Ctrl+N",
                                               "Open Workflow… Ctrl+O",
                                               "-",
                                               "Settings… Ctrl+,",
                                               "-",
                                               "Quit Ctrl+Q",
                                               "View:",
                                               "Home Ctrl+1",
                                               "Lite Ctrl+2",
                                               "Advanced Ctrl+3",
                                               "Workflow:",
                                               "Record Ctrl+Shift+R",
                                               "Run Ctrl+R",
                                               "Stop Ctrl+.",
                                               "-",
                                               "Delete Step ",
                                               "Group Selected Steps Ctrl+G",
                                               "Back from Group ",
                                               "Undo Workflow Change ",
                                               "Redo Workflow Change ",
                                               "-",
                                               "Save Workflow… Ctrl+Shift+E"};
    EXPECT_EQ(layout(), expected);
}

TEST_F(MainMenuTest, ItemsFollowTheModelAndCallIt) {
    EXPECT_FALSE(item("Stop")->isEnabled());
    EXPECT_TRUE(item("Record")->isEnabled());
    EXPECT_FALSE(item("Delete Step")->isEnabled()); // on Home
    model->open(model->selectedTask()->id);
    model->setSelectedStepID("A");
    EXPECT_TRUE(item("Delete Step")->isEnabled());
    model->setRecording(true, 0);
    EXPECT_TRUE(item("Stop")->isEnabled());
    EXPECT_FALSE(item("Record")->isEnabled());
    EXPECT_FALSE(item("Delete Step")->isEnabled());
    model->setRecording(false, 0);

    item("Delete Step")->trigger();
    EXPECT_EQ(ids(model->selectedTask()->workflow.activities), std::vector<std::string>{"B"});
    EXPECT_TRUE(item("Undo Workflow Change")->isEnabled()); // the undo stack's change reached the menu
    item("Undo Workflow Change")->trigger();
    EXPECT_EQ(ids(model->selectedTask()->workflow.activities), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(item("Redo Workflow Change")->isEnabled());

    item("Settings…")->trigger();
    EXPECT_TRUE(model->showSettings());
    item("Quit")->trigger();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace vantrel
