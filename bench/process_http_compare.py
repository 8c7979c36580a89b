#!/usr/bin/python3
"""Compares starting programs and loopback GET requests with Python's subprocess.run and urllib.request.

Runs the ProcessBench and HTTPBench programs (built in Release) with --benchmark_format=json, measures
Python doing the same work in the same run, against the same loopback server, and prints the ratios.
Each side is measured ROUNDS times, interleaved, and its best round counts, so that a busy machine
disturbs both alike. Besides the wall time per call it prints the calling process's own CPU time per call
(children excluded): for /bin/true the wall time is mostly the kernel and the dynamic loader starting
the child, the same for both sides, while the CPU time is what the caller itself adds. A third line gives
that floor (a bare posix_spawn and waitpid of /bin/true, ProcessBench's BM_SpawnAndWaitOnly) and what each
side adds above it.

    bench/process_http_compare.py [BENCH_FOLDER]    (default: build-proc-rel/bench beside this script)
"""

import json
import os
import subprocess
import sys
import time
import urllib.request

COUNT = 1000
ROUNDS = 5


def bench_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-proc-rel", "bench")


def run_benchmark(program, name_filter, env=None):
    """(wall seconds, CPU seconds) per iteration of the first benchmark matching the filter."""
    output = subprocess.run(
        [program, "--benchmark_format=json", "--benchmark_filter=" + name_filter],
        check=True, capture_output=True, text=True, env=env).stdout
    result = json.loads(output)["benchmarks"][0]
    if result.get("error_occurred"):
        raise SystemExit(f"{result['name']}: {result.get('error_message')}")
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[result["time_unit"]]
    return result["real_time"] * scale, result["cpu_time"] * scale


def python_per_call(work):
    """(wall seconds, CPU seconds of this process) per call."""
    work()  # warm up once, as the benchmark library does
    wall, cpu = time.perf_counter(), time.process_time()
    for _ in range(COUNT):
        work()
    return (time.perf_counter() - wall) / COUNT, (time.process_time() - cpu) / COUNT


def best_of(ours_call, theirs_call):
    ours, theirs = [], []
    for _ in range(ROUNDS):
        ours.append(ours_call())
        theirs.append(theirs_call())
    return (min(o[0] for o in ours), min(o[1] for o in ours)), (min(t[0] for t in theirs), min(t[1] for t in theirs))


def report(label, ours, theirs):
    for index, kind in ((0, "wall"), (1, "caller CPU")):
        print(f"{label:<34} {kind:<10} ours {ours[index] * 1e6:9.1f} us   python {theirs[index] * 1e6:9.1f} us   "
              f"ratio {theirs[index] / ours[index]:5.2f}x")


def main():
    folder = bench_folder()
    process_bench = os.path.join(folder, "ProcessBench")
    http_bench = os.path.join(folder, "HTTPBench")

    # Both sides collect the output and error streams, as every caller of ProcessTools.run gets them.
    floors = []

    def ours_with_floor():
        floors.append(run_benchmark(process_bench, "BM_SpawnAndWaitOnly"))
        return run_benchmark(process_bench, "BM_RunTrue")

    ours, theirs = best_of(ours_with_floor,
                           lambda: python_per_call(
                               lambda: subprocess.run(["/bin/true"], check=True, capture_output=True)))
    report("start /bin/true", ours, theirs)
    # What no runner can go below: the kernel and the child's own start. The rest is each side's own work.
    floor = min(f[0] for f in floors)
    print(f"{'  bare posix_spawn + waitpid':<34} {'wall':<10} {floor * 1e6:9.1f} us   "
          f"above it: ours {(ours[0] - floor) * 1e6:7.1f} us   python {(theirs[0] - floor) * 1e6:7.1f} us")

    server = subprocess.Popen([http_bench, "--serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline())
        url = f"http://127.0.0.1:{port}/text"
        env = dict(os.environ, ORVO_BENCH_URL=url)
        # Loopback only: no proxy from the environment may take the requests elsewhere.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

        def fetch():
            with opener.open(url) as response:
                if response.read() != b"hello":
                    raise SystemExit("unexpected body")

        ours, theirs = best_of(lambda: run_benchmark(http_bench, "BM_HTTPStepGet", env),
                               lambda: python_per_call(fetch))
        report("GET through the http_request step", ours, theirs)
    finally:
        server.stdin.close()
        server.wait(timeout=30)


if __name__ == "__main__":
    main()
