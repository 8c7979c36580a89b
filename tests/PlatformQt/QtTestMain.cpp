// tests/PlatformQt/QtTestMain.cpp: the entry point of the tests of the GUI-thread services and the text
// recognizer: a Qt application on the offscreen platform, so no display is needed.
#include "Platform/X11/TesseractRecognizer.h"
#include "VantrelCore/Support/ProcessSetup.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    vantrel::runWithSingleThreadedOpenMP(argv);
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
