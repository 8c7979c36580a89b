// bench/ProcessBench.cpp: the cost of starting short programs through ProcessTools.
#include "VantrelCore/DataActivities/ProcessTools.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

using vantrel::ProcessTools;

// Start, wait and reap /bin/true: the fixed cost every command step pays.
void BM_RunTrue(benchmark::State& state) {
    const std::vector<std::string> noArguments;
    int failures = 0;
    for (auto _ : state) {
        ProcessTools::Result result = ProcessTools::run("/bin/true", noArguments, {.timeout = 30}, {});
        failures += result.status != 0;
        benchmark::DoNotOptimize(result);
    }
    if (failures != 0) state.SkipWithError("/bin/true did not end with status 0");
}
BENCHMARK(BM_RunTrue)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The floor under BM_RunTrue: a bare posix_spawn of /bin/true and waitpid, with no pipes, no process group,
// no time-out and no output. Whatever BM_RunTrue takes beyond this is the runner's own cost.
void BM_SpawnAndWaitOnly(benchmark::State& state) {
    char program[] = "/bin/true";
    char* const argv[] = {program, nullptr};
    int failures = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        int status = -1;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid)
            ++failures;
        failures += status != 0;
    }
    if (failures != 0) state.SkipWithError("/bin/true could not be started");
}
BENCHMARK(BM_SpawnAndWaitOnly)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A shell command that writes output, with input on its standard input.
void BM_RunShellWithInput(benchmark::State& state) {
    const std::vector<std::string> arguments = {"-c", "cat; echo done"};
    const std::string input(static_cast<std::size_t>(state.range(0)), 'x');
    std::size_t bytes = 0;
    for (auto _ : state) {
        ProcessTools::Result result = ProcessTools::run(
            "/bin/sh", arguments, {.input = input, .timeout = 30, .outputLimit = 8 << 20}, {});
        bytes += result.outputData.size();
        benchmark::DoNotOptimize(result);
    }
    if (bytes != state.iterations() * (input.size() + 5)) state.SkipWithError("unexpected output size");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RunShellWithInput)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
