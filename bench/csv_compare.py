#!/usr/bin/python3
"""Compares csv_operation with Python's csv module on the same file in the same run.

Runs the DataTableBench program (Release build) for its CSV benchmarks with a folder of this script's
choosing, so the benchmark leaves its CSV file there; then reads that file with csv.reader and writes
the rows back with csv.writer (every field quoted, CR LF line ends, as csv_operation writes) and prints
the times and the ratios Python / Vantrel (above 1 means Vantrel is faster).

Usage: bench/csv_compare.py [path/to/DataTableBench]
"""

import csv
import json
import os
import subprocess
import sys
import tempfile
import time

REPEATS = 5


def best_of(action):
    best = None
    for _ in range(REPEATS):
        start = time.perf_counter()
        action()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000.0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "build-table-rel", "bench", "DataTableBench")
    program = sys.argv[1] if len(sys.argv) > 1 else default
    # A memory-backed folder when there is one, so neither side measures the disk.
    parent = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="vantrel-csv-", dir=parent) as folder:
        environment = dict(os.environ, VANTREL_BENCH_FOLDER=folder)
        result = subprocess.run(
            [program, "--benchmark_filter=BM_CSV", "--benchmark_format=json",
             "--benchmark_repetitions=%d" % REPEATS, "--benchmark_report_aggregates_only=true"],
            env=environment, check=True, capture_output=True, text=True)
        report = json.loads(result.stdout)
        ours = {}
        for entry in report["benchmarks"]:
            if entry.get("aggregate_name") != "median":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
            ours[entry["run_name"]] = entry["real_time"] * scale

        path = os.path.join(folder, "table.csv")
        rows = []

        def python_read():
            rows.clear()
            with open(path, newline="", encoding="utf-8") as handle:
                rows.extend(csv.reader(handle))

        written = os.path.join(folder, "python.csv")

        def python_write():
            with open(written, "w", newline="", encoding="utf-8") as handle:
                csv.writer(handle, quoting=csv.QUOTE_ALL, lineterminator="\r\n").writerows(rows)

        python = {"BM_CSVRead": best_of(python_read), "BM_CSVWrite": best_of(python_write)}
        print("file: %d bytes, %d lines" % (os.path.getsize(path), len(rows)))
        for name in ("BM_CSVRead", "BM_CSVWrite"):
            print("%-12s vantrel %8.1f ms   python %8.1f ms   python/vantrel %.2f"
                  % (name, ours[name], python[name], python[name] / ours[name]))


if __name__ == "__main__":
    main()
