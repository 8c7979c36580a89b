// Tests of the menu bar's logic: the enabled state of every item over the model's state, and the
// actions that depend on that state (Stop, Delete Step).
#include "Views/Shell/MenuLogic.h"

#include "App/AppModel.h"
#include "App/AppModelFixture.h"
#include "VantrelCore/Document/StepTree.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::stepJSON;
using apptest::stepsJSON;
using apptest::workflowJSON;
using C = MenuCommand;

constexpr C kAllCommands[] = {C::newProject,
                              C::openWorkflow,
                              C::settings,
                              C::quit,
                              C::home,
                              C::lite,
                              C::advanced,
                              C::record,
                              C::run,
                              C::stop,
                              C::deleteStep,
                              C::groupSelectedSteps,
                              C::backFromGroup,
                              C::undoWorkflowChange,
                              C::redoWorkflowChange,
                              C::saveWorkflow};

struct EnabledCase {
    const char* name;
    MenuState state;
    std::vector<C> enabled; // every other item is disabled
};

// A project open in an editor with a focused, selected step and both histories.
MenuState editing() {
    MenuState state;
    state.hasSelectedProject = true;
    state.hasFocusedStep = true;
    state.hasSelectedSteps = true;
    state.canUndo = true;
    state.canRedo = true;
    return state;
}

MenuState with(MenuState state, bool MenuState::*field, bool value) {
    state.*field = value;
    return state;
}

const std::vector<EnabledCase>& enabledCases() {
    static const std::vector<EnabledCase> cases = {
        {"NoProjectSelected", MenuState{}, {C::newProject, C::openWorkflow, C::settings, C::quit, C::home}},
        {"NoProjectButAGroupFocused",
         with(MenuState{}, &MenuState::groupFocused, true),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::backFromGroup}},
        {"EditingIdle",
         editing(),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::lite, C::advanced, C::record,
          C::run, C::deleteStep, C::groupSelectedSteps, C::undoWorkflowChange, C::redoWorkflowChange,
          C::saveWorkflow}},
        {"EditingBusy",
         with(editing(), &MenuState::busy, true),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::lite, C::advanced, C::stop,
          C::undoWorkflowChange, C::redoWorkflowChange, C::saveWorkflow}},
        {"HomeWithAProjectAndAGroup",
         with(with(editing(), &MenuState::home, true), &MenuState::groupFocused, true),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::lite, C::advanced, C::record,
          C::run, C::backFromGroup, C::saveWorkflow}},
        {"BusyWithoutAProject",
         with(MenuState{}, &MenuState::busy, true),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::stop}},
        {"NothingFocusedOrSelectedNoHistory",
         with(with(with(with(editing(), &MenuState::hasFocusedStep, false), &MenuState::hasSelectedSteps,
                        false),
                   &MenuState::canUndo, false),
              &MenuState::canRedo, false),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::lite, C::advanced, C::record,
          C::run, C::saveWorkflow}},
        {"SelectionWithoutFocus",
         with(editing(), &MenuState::hasFocusedStep, false),
         {C::newProject, C::openWorkflow, C::settings, C::quit, C::home, C::lite, C::advanced, C::record,
          C::run, C::groupSelectedSteps, C::undoWorkflowChange, C::redoWorkflowChange, C::saveWorkflow}},
    };
    return cases;
}

TEST(MenuLogicTest, EnabledStatesFollowTheModelState) {
    for (const EnabledCase& c : enabledCases()) {
        SCOPED_TRACE(c.name);
        for (C command : kAllCommands) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
            EXPECT_EQ(isMenuCommandEnabled(command, c.state), expected)
                << "command " << static_cast<int>(command);
        }
    }
}

TEST(MenuLogicTest, EveryCommandHasOneItemWithItsShortcut) {
    const std::map<C, std::pair<std::string, std::string>> expected = {
        {C::newProject, {"New Project", "Ctrl+N"}},
        {C::openWorkflow, {"Open Workflow…", "Ctrl+O"}},
        {C::settings, {"Settings…", "Ctrl+,"}},
        {C::quit, {"Quit", "Ctrl+Q"}},
        {C::home, {"Home", "Ctrl+1"}},
        {C::lite, {"Lite", "Ctrl+2"}},
        {C::advanced, {"Advanced", "Ctrl+3"}},
        {C::record, {"Record", "Ctrl+Shift+R"}},
        {C::run, {"Run", "Ctrl+R"}},
        {C::stop, {"Stop", "Ctrl+."}},
        {C::deleteStep, {"Delete Step", ""}},
        {C::groupSelectedSteps, {"Group Selected Steps", "Ctrl+G"}},
        {C::backFromGroup, {"Back from Group", ""}},
        {C::undoWorkflowChange, {"Undo Workflow Change", ""}},
        {C::redoWorkflowChange, {"Redo Workflow Change", ""}},
        {C::saveWorkflow, {"Save Workflow…", "Ctrl+Shift+E"}},
    };
    std::map<C, int> seen;
    MenuName previous = MenuName::file;
    for (const MenuEntry& entry : menuEntries()) {
        EXPECT_GE(entry.menu, previous) << entry.title; // menus stay together, in order
        previous = entry.menu;
        ++seen[entry.command];
        EXPECT_EQ(std::string(entry.title), expected.at(entry.command).first);
        EXPECT_EQ(std::string(entry.shortcut), expected.at(entry.command).second);
    }
    EXPECT_EQ(seen.size(), expected.size());
    for (const auto& [command, count] : seen)
        EXPECT_EQ(count, 1) << expected.at(command).first;
}

class MenuCommandsTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject("P",
                     workflowJSON("P", stepJSON("L", stepsJSON({"X", "Y"})) + "," + stepsJSON({"A"}) +
                                           R"(,{"id":"W","type":"delay","properties":{"duration":600000}})"),
                     1'000);
        desktop.accessibility = true;
        desktop.inputMonitoring = true;
        makeModel();
        p = idOf("P");
    }

    /// Lets the model's queued work run until `done` holds; false when it does not within a minute.
    static bool processUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 60'000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::string p;
};

TEST_F(MenuCommandsTest, StateReadsTheSelectionScreenAndHistories) {
    model->setSelectedStepID(std::nullopt);
    EXPECT_EQ(menuState(*model).hasSelectedProject, true); // the newest project is selected at start
    EXPECT_TRUE(menuState(*model).home);
    model->open(p);
    model->setSelectedStepID("X");
    MenuState state = menuState(*model);
    EXPECT_FALSE(state.home);
    EXPECT_TRUE(state.hasFocusedStep);
    EXPECT_TRUE(state.hasSelectedSteps);
    EXPECT_FALSE(state.canUndo);
    performMenuCommand(C::deleteStep, *model);
    state = menuState(*model);
    EXPECT_TRUE(state.canUndo);
    EXPECT_FALSE(state.hasFocusedStep);
    EXPECT_FALSE(findStep(task(p).workflow.activities, "X").has_value()); // nested steps go too
    EXPECT_TRUE(findStep(task(p).workflow.activities, "Y").has_value());
}

TEST_F(MenuCommandsTest, StopEndsARecordingOrARun) {
    model->open(p);
    performMenuCommand(C::record, *model);
    ASSERT_TRUE(model->isRecording());
    EXPECT_TRUE(isMenuCommandEnabled(C::stop, menuState(*model)));
    performMenuCommand(C::stop, *model);
    EXPECT_FALSE(model->isRecording());

    performMenuCommand(C::run, *model);
    ASSERT_TRUE(model->isRunning());
    EXPECT_FALSE(isMenuCommandEnabled(C::run, menuState(*model)));
    performMenuCommand(C::stop, *model);
    ASSERT_TRUE(processUntil([&] { return !model->isRunning(); }));
    ASSERT_TRUE(model->lastOutcome().has_value());
    EXPECT_EQ(model->lastOutcome()->kind, RunOutcome::Kind::stopped);
    EXPECT_FALSE(isMenuCommandEnabled(C::stop, menuState(*model)));
    EXPECT_EQ(model->history().records().size(), 1u);
}

} // namespace
} // namespace vantrel
