// Views/Shell/MenuLogic.h: the menu bar's items, their shortcuts, when each is enabled and what each does.
#pragma once

#include <span>
#include <string_view>

namespace vantrel {

class AppModel;

/// Every item of the menu bar that calls the model.
enum class MenuCommand {
    newProject,
    openWorkflow,
    settings,
    quit,
    home,
    lite,
    advanced,
    record,
    run,
    stop,
    deleteStep,
    groupSelectedSteps,
    backFromGroup,
    undoWorkflowChange,
    redoWorkflowChange,
    saveWorkflow,
};

/// The menus of the bar, in order.
enum class MenuName { file, view, workflow };

/// One row of the bar: its menu, its title, its shortcut in `QKeySequence` portable text (empty for
/// none), and whether a separator comes before it.
struct MenuEntry {
    MenuName menu;
    MenuCommand command;
    std::string_view title;
    std::string_view shortcut;
    bool separatorBefore = false;
};

/// The bar's items, menu by menu, each menu's items in order.
[[nodiscard]] std::span<const MenuEntry> menuEntries();

/// The title of a menu ("File", "View", "Workflow").
[[nodiscard]] std::string_view menuTitle(MenuName menu);

/// What the enabled states depend on, read from the model at one moment.
struct MenuState {
    bool hasSelectedProject = false;
    /// A run or a recording is under way.
    bool busy = false;
    bool home = false;
    /// A step is focused (the model's `selectedStepID`).
    bool hasFocusedStep = false;
    /// The multi-selection holds a step.
    bool hasSelectedSteps = false;
    bool groupFocused = false;
    /// The selected project's undo and redo stacks hold a snapshot (false without a project).
    bool canUndo = false;
    bool canRedo = false;
    friend bool operator==(const MenuState&, const MenuState&) = default;
};

/// The model's state as the menu reads it.
[[nodiscard]] MenuState menuState(const AppModel& model);

/// Whether the item is enabled in that state. Items that only show or create ("New Project", "Open
/// Workflow…", "Home", "Settings…", "Quit") are always enabled; a change of screen while busy is left
/// for the model to ignore.
[[nodiscard]] bool isMenuCommandEnabled(MenuCommand command, const MenuState& state);

/// Performs the item's action on the model, reading the selected project at this moment; nothing when
/// the item needs a project and none is selected. "Quit" is the application's and does nothing here.
void performMenuCommand(MenuCommand command, AppModel& model);

} // namespace vantrel
