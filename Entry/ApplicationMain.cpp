// Entry/ApplicationMain.cpp: process set-up, the one instance, signals, and the application's run.
#include "Entry/ApplicationMain.h"

#include "App/DesktopServices.h"
#include "App/Settings.h"
#include "App/VantrelPaths.h"
#include "Platform/X11/TesseractRecognizer.h"

#include "Entry/ApplicationStart.h"
#include "Entry/QuitSignals.h"
#include "Entry/SingleInstance.h"
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>

#include <string>

namespace vantrel {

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
    return QApplication::exec();
}

} // namespace vantrel
