// Entry/main.cpp: the entry point of the orvo-vantrel program.
#include "Entry/ApplicationMain.h"

int main(int argc, char** argv) {
    return vantrel::applicationMain(argc, argv);
}
