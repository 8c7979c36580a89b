// bench/BenchMain.cpp: the entry point of the benchmark programs that need nothing of their own.
#include "BenchRun.h"

int main(int argc, char** argv) {
    return vantrel::runBenchmarks(argc, argv);
}
