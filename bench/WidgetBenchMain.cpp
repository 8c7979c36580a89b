// bench/WidgetBenchMain.cpp: the entry point of the benchmark programs that make widgets. Widgets need a
// GUI application; Qt's offscreen platform needs no display, unless another platform is asked for.
#include "BenchRun.h"
#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
