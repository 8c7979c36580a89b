// tests/ViewsX11/ViewsX11TestMain.cpp: the entry point of the view tests that a person's pointer drives on
// the X display of the test session.
#include "TestSupport/CaseProcesses.h"
#include "VantrelCore/Support/ProcessSetup.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    // Each case runs in a program of its own: whatever it started ends with it.
    vantrel::testsupport::endCaseProcessesWithTheProgram();
    // Without a display (test discovery outside the session) the tests skip; Qt still needs a platform.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
