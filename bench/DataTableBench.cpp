// bench/DataTableBench.cpp: data tables of 100,000 rows x 5 columns through the table steps and the CSV step.
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include "BenchRun.h"
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr std::size_t kRows = 100'000;

std::shared_ptr<const DataTable> generatedTable() {
    static const std::shared_ptr<const DataTable> table = [] {
        static const char* const kCities[] = {"Oslo",  "Lima",  "Hanoi", "Quito",
                                              "Dakar", "Perth", "Turku", "Cork"};
        auto made =
            std::make_shared<DataTable>(std::vector<std::string>{"id", "name", "city", "score", "note"});
        unsigned state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 8) & 0xFFFFFF;
        };
        for (std::size_t r = 0; r < kRows; ++r) {
            std::string name = "user" + std::to_string(next() % 1'000'000);
            std::string note = "note " + std::to_string(next()) + ", \"quoted\" part";
            made->addRow({static_cast<double>(r), std::move(name), kCities[next() % 8],
                          static_cast<double>(next() % 10'000) / 100.0, std::move(note)});
        }
        return std::shared_ptr<const DataTable>(std::move(made));
    }();
    return table;
}

const std::string& generatedText() {
    static const std::string text = generatedTable()->json();
    return text;
}

// The folder for the CSV file: VANTREL_BENCH_FOLDER (the comparison script sets it), else a fresh one.
const std::string& benchFolder() {
    static const std::string folder = [] {
        if (const char* given = std::getenv("VANTREL_BENCH_FOLDER"); given != nullptr && *given != '\0')
            return std::string(given);
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return folder;
}

// A runner and a scope whose variable T holds the generated table as a table step leaves it.
struct TableRun {
    testsupport::QuietDriver driver;
    WorkflowRunner runner{driver, [](const RunEvent&) {}, standardStepHandlers()};
    RunScope scope{std::make_shared<RunVariables>(), 0, {}, nullptr, {}};

    TableRun() { storeTable(runner, "T", generatedTable(), scope); }
    void execute(std::string_view type, JSONObject properties) {
        runner.execute(Activity(type, "Step", std::move(properties)), scope);
    }
};

void BM_ParseTable(benchmark::State& state) {
    const std::string& text = generatedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(DataTable::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMillisecond);

void BM_WriteTable(benchmark::State& state) {
    const auto table = generatedTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(table->json());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generatedText().size()));
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);

void BM_GetCellAfterTableStep(benchmark::State& state) {
    TableRun run;
    const JSONObject properties{
        {"tableVariable", "T"}, {"rowIndex", "54321"}, {"columnName", "note"}, {"saveToVariable", "C"}};
    for (auto _ : state)
        run.execute("datatable_get_cell", properties);
    if (!run.scope.variables->get("C")->starts_with("note ")) state.SkipWithError("wrong cell");
}
BENCHMARK(BM_GetCellAfterTableStep)->Unit(benchmark::kMicrosecond);

void BM_SetCellAfterTableStep(benchmark::State& state) {
    TableRun run;
    std::int64_t index = 0;
    for (auto _ : state) {
        run.execute("datatable_set_cell", {{"tableVariable", "T"},
                                           {"rowIndex", std::to_string(index++ % kRows)},
                                           {"columnName", "city"},
                                           {"value", "Changed"}});
    }
    if (readTable("T", run.scope)->cell(0, 2) != JSONValue("Changed")) state.SkipWithError("cell not set");
}
BENCHMARK(BM_SetCellAfterTableStep)->Unit(benchmark::kMicrosecond);

void BM_FilterTable(benchmark::State& state) {
    TableRun run;
    const JSONObject properties{{"tableVariable", "T"},
                                {"column", "score"},
                                {"operator", "greater"},
                                {"value", "50"},
                                {"saveToVariable", "F"}};
    for (auto _ : state)
        run.execute("datatable_filter", properties);
    if (readTable("F", run.scope)->rowCount() == 0) state.SkipWithError("nothing kept");
}
BENCHMARK(BM_FilterTable)->Unit(benchmark::kMillisecond);

void BM_SortTable(benchmark::State& state) {
    TableRun run;
    const JSONObject properties{{"tableVariable", "T"}, {"column", "name"}};
    for (auto _ : state) {
        state.PauseTiming();
        storeTable(run.runner, "T", generatedTable(), run.scope); // unsorted again, as a table step left it
        state.ResumeTiming();
        run.execute("datatable_sort", properties);
    }
}
BENCHMARK(BM_SortTable)->Unit(benchmark::kMillisecond);

std::string csvPath() {
    return benchFolder() + "/table.csv";
}

void BM_CSVWrite(benchmark::State& state) {
    TableRun run;
    const JSONObject properties{{"operation", "write"}, {"filePath", csvPath()}, {"variable", "T"}};
    for (auto _ : state)
        run.execute("csv_operation", properties);
    struct stat info {};
    if (::stat(csvPath().c_str(), &info) != 0) state.SkipWithError("no file written");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * info.st_size);
}
BENCHMARK(BM_CSVWrite)->Unit(benchmark::kMillisecond);

void BM_CSVRead(benchmark::State& state) {
    TableRun run;
    run.execute("csv_operation", {{"operation", "write"}, {"filePath", csvPath()}, {"variable", "T"}});
    const JSONObject properties{{"operation", "read"}, {"filePath", csvPath()}, {"variable", "R"}};
    for (auto _ : state)
        run.execute("csv_operation", properties);
    if (readTable("R", run.scope)->rowCount() != kRows) state.SkipWithError("wrong row count");
}
BENCHMARK(BM_CSVRead)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantrel

int main(int argc, char** argv) {
    const int status = vantrel::runBenchmarks(argc, argv);
    if (std::getenv("VANTREL_BENCH_FOLDER") == nullptr) std::filesystem::remove_all(vantrel::benchFolder());
    return status;
}
