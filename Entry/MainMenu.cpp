// Entry/MainMenu.cpp: the menu bar built from the menu table, enabled from the model's state.
#include "Entry/MainMenu.h"

#include "App/AppModel.h"
#include "Views/Shell/MenuLogic.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <utility>
#include <vector>

namespace vantrel {

void installMainMenu(QMainWindow& window, AppModel& model, std::function<void()> quit) {
    QMenuBar* bar = window.menuBar();
    QMenu* menu = nullptr;
    std::optional<MenuName> current;
    auto actions = std::make_shared<std::vector<std::pair<MenuCommand, QAction*>>>();
    for (const MenuEntry& entry : menuEntries()) {
        if (entry.menu != current) {
            current = entry.menu;
            menu = bar->addMenu(
                QString::fromUtf8(menuTitle(entry.menu).data(), qsizetype(menuTitle(entry.menu).size())));
        }
        if (entry.separatorBefore) menu->addSeparator();
        QAction* action =
            menu->addAction(QString::fromUtf8(entry.title.data(), qsizetype(entry.title.size())));
        if (!entry.shortcut.empty())
            action->setShortcut(
                QKeySequence(QString::fromLatin1(entry.shortcut.data(), qsizetype(entry.shortcut.size())),
                             QKeySequence::PortableText));
        if (entry.command == MenuCommand::quit) {
            action->setMenuRole(QAction::QuitRole);
            QObject::connect(action, &QAction::triggered, &model, [quit] { quit(); });
        } else {
            const MenuCommand command = entry.command;
            QObject::connect(action, &QAction::triggered, &model, [&model, command] {
                // A shortcut may fire before the states were refreshed: check again at this moment.
                if (isMenuCommandEnabled(command, menuState(model))) performMenuCommand(command, model);
            });
        }
        actions->emplace_back(entry.command, action);
    }
    const auto refresh = [&model, actions] {
        const MenuState state = menuState(model);
        for (const auto& [command, action] : *actions)
            action->setEnabled(isMenuCommandEnabled(command, state));
    };
    refresh();
    QObject::connect(&model, &AppModel::selectionChanged, bar, refresh);
    QObject::connect(&model, &AppModel::stepSelectionChanged, bar, refresh);
    QObject::connect(&model, &AppModel::groupFocusChanged, bar, refresh);
    QObject::connect(&model, &AppModel::modeChanged, bar, refresh);
    QObject::connect(&model, &AppModel::undoStateChanged, bar, refresh);
    QObject::connect(&model, &AppModel::runStateChanged, bar, refresh);
    QObject::connect(&model, &AppModel::recordingStateChanged, bar, refresh);
    QObject::connect(&model.store(), &TaskStore::tasksChanged, bar, refresh);
}

} // namespace vantrel
