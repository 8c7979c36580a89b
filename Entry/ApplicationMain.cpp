// Entry/ApplicationMain.cpp: process set-up, the one instance, signals, and the application's run.
#include "Entry/ApplicationMain.h"

#include "App/DesktopServices.h"
#include "App/Settings.h"
#include "App/VantrelPaths.h"
#include "Entry/ApplicationStart.h"
#include "Entry/QuitSignals.h"
#include "Entry/SingleInstance.h"
#include "Platform/X11/TesseractRecognizer.h"

#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>

#include <chrono>
#include <string>

namespace vantrel {

namespace {

// Longer than Qt's accessibility bridge holds a key back (100 ms), by one frame of its event loop.
constexpr std::chrono::milliseconds kAccessibilityKeyHold{150};

} // namespace

int applicationMain(int argc, char** argv) {
    runWithSingleThreadedOpenMP(argv);
    prepareApplicationProcess();
    QApplication application(argc, argv);
    // The application keeps its executable's name: the lock file's owner check compares it with the
    // running process, and untitled floating panels are not mistaken for the main window by name.

    std::string dataFolder;
    {
        const Settings settings(Settings::openUserStore());
        dataFolder = VantrelPaths::root(settings);
    }
    (void)VantrelPaths::makeFolders(dataFolder);
    SingleInstance instance(QString::fromStdString(dataFolder));
    if (!instance.claim()) return 0;

    QuitSignals quitSignals;
    ApplicationSession session;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &application,
                     [&session] { session.raiseWindow(); });
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &application, [&session] { session.quit(); });
    const int status = QApplication::exec();
    // Qt's accessibility bridge holds back each key its windows get until the accessibility registry has
    // answered (it waits 100 ms at most) and frees none it still holds when the application ends: the keys
    // of the shortcut that quit are let through, to windows still there, before they go.
    if (QAccessible::isActive()) {
        QEventLoop drain;
        QTimer::singleShot(kAccessibilityKeyHold, &drain, &QEventLoop::quit);
        drain.exec();
    }
    return status;
}

} // namespace vantrel
