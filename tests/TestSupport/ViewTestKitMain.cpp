// tests/TestSupport/ViewTestKitMain.cpp: the entry point of the view test program, with its one
// QApplication.
#include "VantrelCore/Support/ProcessSetup.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    // CTest sets the offscreen platform; a hand run of the program gets it too rather than needing a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
