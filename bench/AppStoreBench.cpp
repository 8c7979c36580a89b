// bench/AppStoreBench.cpp: the application's stores at start-up sizes (a folder of recorded projects, a
// full run history of large workflows) and the catalog and field look-ups the editor makes while drawing.
#include "App/ActivityCatalog.h"
#include "App/ActivityFields.h"
#include "App/AppResources.h"
#include "App/RunHistoryStore.h"
#include "App/TaskStore.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/UUID.h"

#include "RecordedSteps.h"
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vantrel;

using bench::recordedClick;

Workflow recordedWorkflow(const std::string& name, int steps) {
    std::vector<Activity> activities;
    activities.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        activities.push_back(recordedClick(i));
    return Workflow(name, std::move(activities));
}

// Loading a data folder of 100 projects of 50 recorded clicks each: what start-up reads.
void BM_LoadProjects(benchmark::State& state) {
    const testsupport::TemporaryFolder folder("orvo-bench-tasks-");
    const auto projects = static_cast<int>(state.range(0));
    std::int64_t bytes = 0;
    for (int i = 0; i < projects; ++i) {
        const std::string text = recordedWorkflow("Project " + std::to_string(i), 50).encoded();
        writeFileAtomically(folder / ("Project " + std::to_string(i) + ".vantrel.json"), text);
        bytes += static_cast<std::int64_t>(text.size());
    }
    TaskStore store(folder.path(), QStringLiteral("/nonexistent"));
    for (auto _ : state) {
        store.load();
        benchmark::DoNotOptimize(store.tasks().data());
    }
    if (store.tasks().size() != static_cast<std::size_t>(projects))
        state.SkipWithError("not every project loaded");
    state.SetItemsProcessed(state.iterations() * projects);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LoadProjects)->Arg(100)->Unit(benchmark::kMillisecond);

// A full history: 50 records, each holding a copy of a workflow of 1,000 recorded steps.
RunRecord historyRecord(const std::string& workflowBytes, int index) {
    RunRecord record;
    record.name = "Run " + std::to_string(index);
    record.startedAt = std::chrono::system_clock::now();
    record.status = "Completed";
    record.durationMs = 61'000;
    record.workflow = workflowBytes;
    return record;
}

struct FullHistory {
    testsupport::TemporaryFolder folder{"orvo-bench-history-"};
    std::string workflow = recordedWorkflow("Large", static_cast<int>(1000)).encoded();

    FullHistory() {
        RunHistoryStore store(folder.path());
        for (int i = 0; i < 50; ++i)
            store.add(historyRecord(workflow, i));
    }
};

void BM_HistoryLoad(benchmark::State& state) {
    const FullHistory history;
    for (auto _ : state) {
        RunHistoryStore store(history.folder.path());
        if (store.records().size() != 50) state.SkipWithError("the history did not load");
        benchmark::DoNotOptimize(store.records().data());
    }
    state.SetBytesProcessed(state.iterations() * 50 * static_cast<std::int64_t>(history.workflow.size()));
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

// One addition to a full history: trim, encode all 50 records and write the file atomically (synced).
void BM_HistoryAdd(benchmark::State& state) {
    const FullHistory history;
    RunHistoryStore store(history.folder.path());
    const RunRecord record = historyRecord(history.workflow, 99);
    for (auto _ : state)
        store.add(record);
    if (store.records().size() != 50) state.SkipWithError("the history was not trimmed");
    state.SetBytesProcessed(state.iterations() * 50 * static_cast<std::int64_t>(history.workflow.size()));
}
BENCHMARK(BM_HistoryAdd)->Unit(benchmark::kMillisecond);

// Reading and decoding the shipped catalog from the resource tree, as the first use does.
void BM_CatalogLoad(benchmark::State& state) {
    for (auto _ : state) {
        const ActivityCatalog catalog = ActivityCatalog::load(AppResources::catalogPath());
        if (catalog.all().empty()) state.SkipWithError("the catalog did not load");
        benchmark::DoNotOptimize(catalog.all().data());
    }
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMicrosecond);

// The field schemas of one step, as the step editor asks at every drawing; the tables and the shared
// catalog are built before timing starts.
void BM_FieldsForType(benchmark::State& state) {
    std::vector<std::string> types;
    for (const CatalogEntry& entry : ActivityCatalog::shared().all())
        types.push_back(entry.type);
    for (const std::string& type : types)
        benchmark::DoNotOptimize(ActivityFields::fields(type));
    std::size_t next = 0;
    for (auto _ : state) {
        std::vector<ActivityField> fields = ActivityFields::fields(types[next]);
        benchmark::DoNotOptimize(fields.data());
        next = next + 1 == types.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldsForType)->Unit(benchmark::kNanosecond);

// The heaviest schema: mail with its catalog fields and seven appended server fields.
void BM_FieldsForSendEmail(benchmark::State& state) {
    benchmark::DoNotOptimize(ActivityFields::fields("send_email"));
    for (auto _ : state) {
        std::vector<ActivityField> fields = ActivityFields::fields("send_email");
        benchmark::DoNotOptimize(fields.data());
    }
}
BENCHMARK(BM_FieldsForSendEmail)->Unit(benchmark::kNanosecond);

} // namespace
