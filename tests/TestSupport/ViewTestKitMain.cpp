// tests/TestSupport/ViewTestKitMain.cpp: the entry point of the view test program, with its one
// QApplication.
#include "TestSupport/TestPaths.h"
#include "VantrelCore/Support/ProcessSetup.h"

#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    // CTest sets the offscreen platform; a hand run of the program gets it too rather than needing a
    // display. Its screens: the plugin's own 800 × 600 first, and far from it a 1280 × 800 one named
    // "1280x800" for the views that must fit a screen of that size.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(vantrel::testsupport::kSourceDir) +
                                       "/tests/TestSupport/offscreen-screens.json");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
