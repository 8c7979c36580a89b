// Views/Shell/MenuLogic.cpp: the menu bar's table, its enabled states and its actions on the model.
#include "Views/Shell/MenuLogic.h"

#include "App/AppModel.h"

#include <array>
#include <string>

namespace vantrel {

namespace {

constexpr std::array kEntries = {
    MenuEntry{MenuName::file, MenuCommand::newProject, "New Project", "Ctrl+N"},
    MenuEntry{MenuName::file, MenuCommand::openWorkflow, "Open Workflow…", "Ctrl+O"},
    MenuEntry{MenuName::file, MenuCommand::settings, "Settings…", "Ctrl+,", true},
    MenuEntry{MenuName::file, MenuCommand::quit, "Quit", "Ctrl+Q", true},
    MenuEntry{MenuName::view, MenuCommand::home, "Home", "Ctrl+1"},
    MenuEntry{MenuName::view, MenuCommand::lite, "Lite", "Ctrl+2"},
    MenuEntry{MenuName::view, MenuCommand::advanced, "Advanced", "Ctrl+3"},
    MenuEntry{MenuName::workflow, MenuCommand::record, "Record", "Ctrl+Shift+R"},
    MenuEntry{MenuName::workflow, MenuCommand::run, "Run", "Ctrl+R"},
    MenuEntry{MenuName::workflow, MenuCommand::stop, "Stop", "Ctrl+."},
    MenuEntry{MenuName::workflow, MenuCommand::deleteStep, "Delete Step", "", true},
    MenuEntry{MenuName::workflow, MenuCommand::groupSelectedSteps, "Group Selected Steps", "Ctrl+G"},
    MenuEntry{MenuName::workflow, MenuCommand::backFromGroup, "Back from Group", ""},
    MenuEntry{MenuName::workflow, MenuCommand::undoWorkflowChange, "Undo Workflow Change", ""},
    MenuEntry{MenuName::workflow, MenuCommand::redoWorkflowChange, "Redo Workflow Change", ""},
    MenuEntry{MenuName::workflow, MenuCommand::saveWorkflow, "Save Workflow…", "Ctrl+Shift+E", true},
};

} // namespace

std::span<const MenuEntry> menuEntries() {
    return kEntries;
}

std::string_view menuTitle(MenuName menu) {
    switch (menu) {
    case MenuName::file:
        return "File";
    case MenuName::view:
        return "View";
    case MenuName::workflow:
        return "Workflow";
    }
    return {};
}

MenuState menuState(const AppModel& model) {
    MenuState state;
    const VantrelTask* task = model.selectedTask();
    state.hasSelectedProject = task != nullptr;
    state.busy = model.busy();
    state.home = model.mode() == VantrelMode::home;
    state.hasFocusedStep = model.selectedStepID().has_value();
    state.hasSelectedSteps = !model.selectedStepIDs().empty();
    state.groupFocused = model.focusedGroupID().has_value();
    state.canUndo = task && model.canUndo(task->id);
    state.canRedo = task && model.canRedo(task->id);
    return state;
}

bool isMenuCommandEnabled(MenuCommand command, const MenuState& state) {
    const bool project = state.hasSelectedProject;
    switch (command) {
    case MenuCommand::newProject:
    case MenuCommand::openWorkflow:
    case MenuCommand::settings:
    case MenuCommand::quit:
    case MenuCommand::home:
        return true;
    case MenuCommand::lite:
    case MenuCommand::advanced:
    case MenuCommand::saveWorkflow:
        return project;
    case MenuCommand::record:
    case MenuCommand::run:
        return project && !state.busy;
    case MenuCommand::stop:
        return state.busy;
    case MenuCommand::deleteStep:
        return !state.home && state.hasFocusedStep && !state.busy;
    case MenuCommand::groupSelectedSteps:
        return !state.home && state.hasSelectedSteps && !state.busy;
    case MenuCommand::backFromGroup:
        return state.groupFocused;
    case MenuCommand::undoWorkflowChange:
        return !state.home && project && state.canUndo;
    case MenuCommand::redoWorkflowChange:
        return !state.home && project && state.canRedo;
    }
    return false;
}

void performMenuCommand(MenuCommand command, AppModel& model) {
    const VantrelTask* task = model.selectedTask();
    const std::string taskId = task ? task->id : std::string();
    switch (command) {
    case MenuCommand::newProject:
        (void)model.newTask();
        return;
    case MenuCommand::openWorkflow:
        model.importTasks();
        return;
    case MenuCommand::settings:
        model.setShowSettings(true);
        return;
    case MenuCommand::quit:
        return;
    case MenuCommand::home:
        model.setMode(VantrelMode::home);
        return;
    case MenuCommand::backFromGroup:
        model.backFromGroup();
        return;
    case MenuCommand::stop:
        if (model.isRecording())
            model.stopRecording();
        else
            model.stopRun();
        return;
    case MenuCommand::deleteStep:
        model.deleteFocusedStep();
        return;
    default:
        break;
    }
    if (!task) return;
    switch (command) {
    case MenuCommand::lite:
        model.setMode(VantrelMode::lite);
        return;
    case MenuCommand::advanced:
        model.setMode(VantrelMode::pro);
        return;
    case MenuCommand::record:
        model.recordHere(taskId, std::nullopt);
        return;
    case MenuCommand::run:
        model.run(taskId);
        return;
    case MenuCommand::groupSelectedSteps:
        model.groupSelection(taskId);
        return;
    case MenuCommand::undoWorkflowChange:
        model.undo(taskId);
        return;
    case MenuCommand::redoWorkflowChange:
        model.redo(taskId);
        return;
    case MenuCommand::saveWorkflow:
        model.exportTask(taskId);
        return;
    default:
        return;
    }
}

} // namespace vantrel
