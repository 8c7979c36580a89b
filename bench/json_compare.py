#!/usr/bin/python3
"""Compares JSON reading and writing of the table benchmark with Python's json module.

Runs the JSONBench program (build it in Release first), which also writes its 100,000-row table
document to a temporary file; then times json.loads and json.dumps (sorted keys, compact separators,
UTF-8 kept) on exactly that text and prints the speed ratios. Teardown of the read value is timed by
neither side.

    /usr/bin/python3 bench/json_compare.py [--bench build-json-rel/bench/JSONBench] [--runs 7]
"""

import argparse
import gc
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = 100000


def bench_figures(program, path, runs):
    env = dict(os.environ, VANTREL_JSON_BENCH_FILE=path)
    out = subprocess.run(
        [program, "--benchmark_format=json",
         f"--benchmark_filter=BM_(ParseTable|JSONTextTable|ReleaseTable)/{ROWS}$",
         f"--benchmark_repetitions={runs}", "--benchmark_report_aggregates_only=true"],
        env=env, check=True, capture_output=True, text=True).stdout
    figures = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        figures[entry["run_name"].split("/")[0]] = entry["real_time"] * scale
    return figures


def python_figures(text, runs):
    loads, dumps = [], []
    for _ in range(runs):
        start = time.perf_counter()
        value = json.loads(text)
        middle = time.perf_counter()
        written = json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
        end = time.perf_counter()
        loads.append((middle - start) * 1e3)
        dumps.append((end - middle) * 1e3)
        if written != text:
            sys.exit("Python wrote a different text than the benchmark document")
        del value, written
        gc.collect()
    return statistics.median(loads), statistics.median(dumps)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=os.path.join(here, "..", "build-json-rel", "bench", "JSONBench"))
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="orvo-") as folder:
        path = os.path.join(folder, "table.json")
        ours = bench_figures(args.bench, path, args.runs)
        with open(path, encoding="utf-8") as file:
            text = file.read()
    size_mb = len(text.encode("utf-8")) / 1e6
    loads, dumps = python_figures(text, args.runs)

    print(f"table document: {ROWS} rows x 5 columns, {size_mb:.2f} MB (medians of {args.runs} runs)")
    print(f"{'':<22}{'JSONValue':>12}{'Python json':>14}{'speed-up':>10}")
    print(f"{'read (parse/loads)':<22}{ours['BM_ParseTable']:>10.1f}ms{loads:>12.1f}ms"
          f"{loads / ours['BM_ParseTable']:>9.1f}x")
    print(f"{'write (jsonText/dumps)':<22}{ours['BM_JSONTextTable']:>10.1f}ms{dumps:>12.1f}ms"
          f"{dumps / ours['BM_JSONTextTable']:>9.1f}x")
    print(f"{'release of the value':<22}{ours['BM_ReleaseTable']:>10.1f}ms")


if __name__ == "__main__":
    main()
