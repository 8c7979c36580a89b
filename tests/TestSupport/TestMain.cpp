// tests/TestSupport/TestMain.cpp: the entry point of every test program.
#include "VantrelCore/Support/ProcessSetup.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The tests run the core as the programs do, with the process-wide settings they make.
    vantrel::prepareProcess();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
