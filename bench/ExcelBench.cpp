// bench/ExcelBench.cpp: excel_read and excel_write of a 100,000-row × 10-column sheet on a real runner.
//
// VANTREL_BENCH_XLSX names the workbook to read (bench/excel_compare.py passes the file it made with
// xlsxwriter, so that openpyxl reads the very same file); without it the benchmark writes its own.
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100'000; // the header row included: 1,000,000 cells, the most one step moves
constexpr int kColumns = 10;

/// A runner and scope for calling the Excel handler directly.
struct Bench {
    testsupport::QuietDriver driver;
    WorkflowRunner runner{driver, [](const RunEvent&) {}, standardStepHandlers()};
    RunScope scope;
    fs::path folder;

    Bench() {
        scope.variables = std::make_shared<RunVariables>();
        std::string pattern = (fs::temp_directory_path() / "vantrel-excel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
    }
    ~Bench() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    /// A table like the compare script's: text, whole numbers and fractions.
    std::shared_ptr<DataTable> table() const {
        std::vector<std::string> columns;
        for (int c = 0; c < kColumns; ++c)
            columns.push_back("Column " + std::to_string(c + 1));
        auto table = std::make_shared<DataTable>(std::move(columns));
        for (int r = 1; r < kRows; ++r) {
            DataTable::Row row;
            for (int c = 0; c < kColumns; ++c) {
                if (c % 3 == 0)
                    row.emplace_back("text " + std::to_string(r) + "-" + std::to_string(c));
                else if (c % 3 == 1)
                    row.emplace_back(r * 10 + c);
                else
                    row.emplace_back(r + c / 100.0);
            }
            table->addRow(std::move(row));
        }
        return table;
    }

    void write(const std::string& path) {
        executeExcel(
            runner,
            Activity("excel_write", "Write",
                     JSONObject{{"filePath", path}, {"dataVariable", "table"}, {"sheetName", "Data"}}),
            scope);
    }

    void read(const std::string& path) {
        executeExcel(
            runner,
            Activity("excel_read", "Read",
                     JSONObject{{"filePath", path}, {"sheetName", "Data"}, {"saveToVariable", "read"}}),
            scope);
    }

    /// The workbook to read: the compare script's, or one written here.
    std::string source() {
        if (const char* given = std::getenv("VANTREL_BENCH_XLSX")) return given;
        const std::string path = (folder / "source.xlsx").string();
        storeTable(runner, "table", table(), scope);
        write(path);
        return path;
    }
};

void BM_ExcelRead(benchmark::State& state) {
    Bench bench;
    const std::string path = bench.source();
    for (auto _ : state) {
        bench.read(path);
        benchmark::DoNotOptimize(bench.scope.variables->get("read"));
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_ExcelRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExcelWrite(benchmark::State& state) {
    Bench bench;
    storeTable(bench.runner, "table", bench.table(), bench.scope);
    const std::string path = (bench.folder / "written.xlsx").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        state.ResumeTiming();
        bench.write(path);
    }
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_ExcelWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vantrel
