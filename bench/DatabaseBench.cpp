// bench/DatabaseBench.cpp: a database_query of 10,000 rows against building the same table JSON in memory.
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10'000;

/// The values of row i, as both benchmarks produce them.
struct Source {
    std::vector<std::string> names;
    std::vector<std::string> notes;
    Source() {
        for (int i = 0; i < kRows; ++i) {
            names.push_back("person " + std::to_string(i));
            notes.push_back(i % 7 == 0 ? std::string()
                                       : "note for row " + std::to_string(i) + " with some text");
        }
    }
    static double score(int i) { return i * 0.25 + 0.125; }
};

class DatabaseFixture : public benchmark::Fixture {
public:
    void SetUp(benchmark::State&) override {
        std::string pattern = (fs::temp_directory_path() / "vantrel-database-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        path = (folder / "bench.db").string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, score REAL, flag INTEGER, note TEXT)",
            nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO people VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_text(insert, 2, source.names[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(insert, 3, Source::score(i));
            sqlite3_bind_int64(insert, 4, i % 2);
            sqlite3_bind_text(insert, 5, source.notes[i].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        scope.variables = std::make_shared<RunVariables>();
    }
    void TearDown(benchmark::State&) override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    Source source;
    fs::path folder;
    std::string path;
    testsupport::QuietDriver driver;
    WorkflowRunner runner{driver, [](const RunEvent&) {}, standardStepHandlers()};
    RunScope scope;
};

BENCHMARK_DEFINE_F(DatabaseFixture, BM_DatabaseQuery)(benchmark::State& state) {
    const Activity step("database_query", "Query",
                        JSONObject{{"connectionString", path},
                                   {"query", "SELECT id, name, score, flag, note FROM people ORDER BY id"},
                                   {"saveToVariable", "rows"}});
    for (auto _ : state) {
        executeDatabase(runner, step, scope);
        benchmark::DoNotOptimize(scope.variables->get("rows"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_REGISTER_F(DatabaseFixture, BM_DatabaseQuery)->Unit(benchmark::kMillisecond);

/// The same table built from values already in memory and written as its JSON text.
BENCHMARK_DEFINE_F(DatabaseFixture, BM_BuildTableJSON)(benchmark::State& state) {
    for (auto _ : state) {
        DataTable table({"id", "name", "score", "flag", "note"});
        for (int i = 0; i < kRows; ++i)
            table.addRow({JSONValue(i), JSONValue(source.names[i]), JSONValue(Source::score(i)),
                          JSONValue(i % 2), JSONValue(source.notes[i])});
        benchmark::DoNotOptimize(table.json());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_REGISTER_F(DatabaseFixture, BM_BuildTableJSON)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantrel
