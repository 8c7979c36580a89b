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
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
