// tests/PlatformX11/X11TestMain.cpp: the entry point of the tests that need the X display of the test
// session: a Qt application on that display, so tests can show windows.
#include "Platform/X11/TesseractRecognizer.h"
#include "VantrelCore/Support/ProcessSetup.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    vantrel::runWithSingleThreadedOpenMP(argv);
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    // Without a display (test discovery outside the session) the tests skip; Qt still needs a platform.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
