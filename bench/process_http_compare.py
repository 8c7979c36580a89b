#!/usr/bin/python3
"""Compares starting programs and loopback GET requests with Python's subprocess.run and urllib.request.

Runs the ProcessBench and HTTPBench programs (built in Release) with --benchmark_format=json, measures
Python doing the same work in the same run, against the same loopback server, and prints the ratios.

    bench/process_http_compare.py [BENCH_FOLDER]    (default: build-proc-rel/bench beside this script)
"""

import json
import os
import subprocess
import sys
import time
import urllib.request

COUNT = 1000


def bench_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-proc-rel", "bench")


def run_benchmark(program, name_filter, env=None):
    output = subprocess.run(
        [program, "--benchmark_format=json", "--benchmark_filter=" + name_filter],
        check=True, capture_output=True, text=True, env=env).stdout
    result = json.loads(output)["benchmarks"][0]
    if result.get("error_occurred"):
        raise SystemExit(f"{result['name']}: {result.get('error_message')}")
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[result["time_unit"]]
    return result["real_time"] * scale


def python_per_call(work):
    work()  # warm up once, as the benchmark library does
    start = time.perf_counter()
    for _ in range(COUNT):
        work()
    return (time.perf_counter() - start) / COUNT


def report(label, ours, theirs):
    print(f"{label:<34} ours {ours * 1e6:9.1f} us   python {theirs * 1e6:9.1f} us   "
          f"ratio {theirs / ours:5.2f}x")


def main():
    folder = bench_folder()
    process_bench = os.path.join(folder, "ProcessBench")
    http_bench = os.path.join(folder, "HTTPBench")

    ours = run_benchmark(process_bench, "BM_RunTrue")
    # Both sides collect the output and error streams, as every caller of ProcessTools.run gets them.
    theirs = python_per_call(lambda: subprocess.run(["/bin/true"], check=True, capture_output=True))
    report("start /bin/true", ours, theirs)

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

        ours = run_benchmark(http_bench, "BM_HTTPStepGet", env)
        theirs = python_per_call(fetch)
        report("GET through the http_request step", ours, theirs)
    finally:
        server.stdin.close()
        server.wait(timeout=30)


if __name__ == "__main__":
    main()
