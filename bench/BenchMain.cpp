// bench/BenchMain.cpp: the entry point of the benchmark programs that need nothing of their own.
#include "VantrelCore/Support/ProcessSetup.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    vantrel::prepareProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
