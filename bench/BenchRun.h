// bench/BenchRun.h: runs the benchmarks of a program after the process-wide settings are made.
#pragma once

namespace vantrel {

/// Makes the program's process-wide settings, runs the benchmarks the command line selects and
/// gives the exit status (1 for an unrecognised argument).
int runBenchmarks(int argc, char** argv);

} // namespace vantrel
