// Entry/MainMenu.h: the menu bar of the main window.
#pragma once

#include <functional>

class QMainWindow;

namespace vantrel {

class AppModel;

/// Gives the window the File, View and Workflow menus with their shortcuts; every item calls the
/// model (or `quit` for "Quit") and is enabled from the model's state, following every change of it.
/// The model must outlive the window. Thread: GUI thread.
void installMainMenu(QMainWindow& window, AppModel& model, std::function<void()> quit);

} // namespace vantrel
