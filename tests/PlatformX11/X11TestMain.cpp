// tests/PlatformX11/X11TestMain.cpp: the entry point of the tests that need the X display of the test
// session: a Qt application on that display, so tests can show windows.
#include "Platform/X11/TesseractRecognizer.h"
#include "TestSupport/CaseProcesses.h"
#include "VantrelCore/Support/ProcessSetup.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>

int main(int argc, char** argv) {
    vantrel::runWithSingleThreadedOpenMP(argv);
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    // Each case runs in a program of its own: whatever it started ends with it.
    vantrel::testsupport::endCaseProcessesWithTheProgram();
    // Without a display (test discovery outside the session) the tests skip; Qt still needs a platform.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication application(argc, argv);
    // Qt's accessibility bridge connects to the session and accessibility buses on its first use, over
    // several answers; a program that ends before the last of them arrives leaves Qt's connection objects
    // behind. The bridge is started here and given until it is active, so no case ends mid-way through it.
    // Only where the bridge is switched on: the private session's switch, on a display, running cases.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !GTEST_FLAG_GET(list_tests)) {
        const QDeadlineTimer deadline(10'000);
        while (!QAccessible::isActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return RUN_ALL_TESTS();
}
