#!/usr/bin/python3
"""Compares excel_read / excel_write with openpyxl on the same 100,000-row x 10-column sheet.

Usage (Debian's /usr/bin/python3 with python3-xlsxwriter and python3-openpyxl):
    /usr/bin/python3 bench/excel_compare.py build-xlsx-rel/bench/ExcelBench

Makes the workbook with xlsxwriter, runs the benchmark program on it (--benchmark_format=json), times
openpyxl reading it in read-only mode and writing the same table in write-only mode, and prints the
ratios (openpyxl time / our time; above 1 means we are faster).
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import openpyxl
import xlsxwriter

ROWS = 100_000  # the header row included
COLUMNS = 10


def cell(r, c):
    """The value of data row r (1-based) and column c (0-based), as the benchmark builds it."""
    if c % 3 == 0:
        return f"text {r}-{c}"
    if c % 3 == 1:
        return r * 10 + c
    return r + c / 100.0


def header():
    return [f"Column {c + 1}" for c in range(COLUMNS)]


def make_workbook(path):
    wb = xlsxwriter.Workbook(path, {"constant_memory": False})
    ws = wb.add_worksheet("Data")
    ws.write_row(0, 0, header())
    for r in range(1, ROWS):
        ws.write_row(r, 0, [cell(r, c) for c in range(COLUMNS)])
    wb.close()


def best_of(runs, action):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return min(times)


def openpyxl_read(path):
    wb = openpyxl.load_workbook(path, read_only=True)
    count = 0
    for row in wb["Data"].iter_rows(values_only=True):
        count += len(row)
    wb.close()
    assert count == ROWS * COLUMNS, count


def openpyxl_write(path):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Data")
    ws.append(header())
    for r in range(1, ROWS):
        ws.append([cell(r, c) for c in range(COLUMNS)])
    wb.save(path)


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build-xlsx-rel/bench/ExcelBench"
    runs = int(os.environ.get("COMPARE_RUNS", "3"))
    with tempfile.TemporaryDirectory(prefix="vantrel-excel-compare-") as folder:
        source = os.path.join(folder, "source.xlsx")
        make_workbook(source)
        size = os.path.getsize(source)
        env = dict(os.environ, VANTREL_BENCH_XLSX=source)
        output = subprocess.run([program, "--benchmark_format=json", f"--benchmark_repetitions={runs}",
                                 "--benchmark_report_aggregates_only=true"],
                                env=env, check=True, capture_output=True, text=True).stdout
        ours = {}
        for b in json.loads(output)["benchmarks"]:
            if b.get("aggregate_name") == "median":
                ours[b["run_name"].split("/")[0]] = b["real_time"] / 1000.0  # milliseconds -> seconds
        theirs_read = best_of(runs, lambda: openpyxl_read(source))
        theirs_write = best_of(runs, lambda: openpyxl_write(os.path.join(folder, "openpyxl.xlsx")))

    print(f"sheet: {ROWS} rows x {COLUMNS} columns ({ROWS * COLUMNS} cells), xlsxwriter file of {size} bytes")
    for name, theirs in (("BM_ExcelRead", theirs_read), ("BM_ExcelWrite", theirs_write)):
        mine = ours[name]
        print(f"{name}: ours {mine:.3f} s, openpyxl {theirs:.3f} s, ratio {theirs / mine:.2f}x")


if __name__ == "__main__":
    main()
