// bench/BenchRun.cpp: runs the benchmarks of a program after the process-wide settings are made.
#include "BenchRun.h"

#include "VantrelCore/Support/ProcessSetup.h"

#include <benchmark/benchmark.h>

namespace vantrel {

int runBenchmarks(int argc, char** argv) {
    prepareProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vantrel
