// tests/EntryX11/EntryX11TestMain.cpp: the entry point of the program tests: a Qt application on the
// test session's display, through which the tests take screenshots of the whole screen.
#include "VantrelCore/Support/ProcessSetup.h"

#include <QtGui/QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    // Without a display (test discovery outside the session) the tests skip; Qt still needs a platform.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
