// bench/RunnerBench.cpp: step-loop throughput, the cost of storing and finding large values, and a table
// loop that changes one row of a large table per step.
#include "TestSupport/PiecesForm.h"
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/RunClock.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/VariableValue.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace vantrel;

// The steps measured here never reach the desktop.
using NoDesktop = testsupport::QuietDriver;

Workflow flatWorkflow(std::int64_t steps, const JSONObject& properties, std::string_view type,
                      std::int64_t variables) {
    std::vector<Activity> activities;
    activities.reserve(static_cast<std::size_t>(steps));
    for (std::int64_t i = 0; i < steps; ++i)
        activities.emplace_back(type, "", properties);
    Workflow workflow("Bench", std::move(activities));
    JSONValue::Array declared;
    for (std::int64_t i = 0; i < variables; ++i) {
        declared.push_back(
            JSONObject{{"name", "var" + std::to_string(i)}, {"value", "value " + std::to_string(i)}});
    }
    declared.push_back(JSONObject{{"name", "who"}, {"value", "world"}});
    workflow.raw.set("variables", JSONValue(std::move(declared)));
    return workflow;
}

void runSteps(benchmark::State& state, const Workflow& workflow) {
    NoDesktop driver;
    std::int64_t events = 0;
    WorkflowRunner runner(
        driver, [&events](const RunEvent&) { ++events; }, standardStepHandlers());
    for (auto _ : state) {
        const RunOutcome outcome = runner.run(workflow);
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != RunOutcome::Kind::completed) state.SkipWithError("the run did not complete");
    }
    benchmark::DoNotOptimize(events);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(workflow.activities.size()));
}

void BM_CommentSteps(benchmark::State& state) {
    const Workflow workflow = flatWorkflow(state.range(0), {}, "comment", 10);
    runSteps(state, workflow);
}
BENCHMARK(BM_CommentSteps)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LogStepsWithPlaceholder(benchmark::State& state) {
    const JSONObject properties{{"message", "Hello {{who}}"}, {"level", "info"}};
    const Workflow workflow = flatWorkflow(state.range(0), properties, "log", state.range(1));
    runSteps(state, workflow);
}
BENCHMARK(BM_LogStepsWithPlaceholder)
    ->Args({10000, 10})
    ->Args({100000, 10})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond);

void BM_CommentStepsManyVariables(benchmark::State& state) {
    const Workflow workflow = flatWorkflow(100000, {}, "comment", state.range(0));
    runSteps(state, workflow);
}
BENCHMARK(BM_CommentStepsManyVariables)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// A step's result of `range(0)` bytes stored through `output`: the store and the variable event share it.
void BM_OutputLargeValue(benchmark::State& state) {
    NoDesktop driver;
    std::size_t shown = 0;
    WorkflowRunner runner(
        driver,
        [&shown](const RunEvent& event) {
            if (const auto* variable = std::get_if<VariableEvent>(&event))
                shown += variable->value.text().size();
        },
        standardStepHandlers());
    const RunScope scope{runner.variables(), 0, {}, nullptr, {}};
    const Activity step("datatable_create", "", JSONObject{{"saveToVariable", "table"}});
    const std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    std::size_t returned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string result = value; // the handler's own text, made before the store
        state.ResumeTiming();
        const VariableValue back = runner.output(step, std::move(result), scope);
        returned += back.text().size();
        benchmark::DoNotOptimize(back.text().data());
    }
    if (returned != shown || runner.variables()->get("table")->size() != value.size())
        state.SkipWithError("the value was not stored and shown whole");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutputLargeValue)->Range(1 << 10, 16 << 20)->Unit(benchmark::kMicrosecond);

// A large value kept as a parsed form, found without copying its text: the value itself is shared.
void BM_KeptFormOfLargeValue(benchmark::State& state) {
    RunVariables variables;
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    const auto form = std::make_shared<const testsupport::PiecesForm>(text);
    variables.set("table", VariableValue::kept(form, std::move(text)));
    for (auto _ : state) {
        const auto value = variables.value("table");
        benchmark::DoNotOptimize(value->form().get());
    }
    if (variables.value("Table")->form() != form) state.SkipWithError("the kept form was lost");
}
BENCHMARK(BM_KeptFormOfLargeValue)->Range(1 << 10, 16 << 20);

// The same lookup through `get`, which copies the text.
void BM_TextOfLargeValue(benchmark::State& state) {
    RunVariables variables;
    std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    const auto form = std::make_shared<const testsupport::PiecesForm>(text);
    variables.set("table", VariableValue::kept(form, std::move(text)));
    for (auto _ : state) {
        const auto stored = variables.get("table");
        benchmark::DoNotOptimize(stored->data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextOfLargeValue)->Range(1 << 10, 16 << 20)->Unit(benchmark::kMicrosecond);

// A workflow that marks every row of a table of `rows` rows x 5 columns done: for_each_row over the
// table, whose body sets one cell of the current row (or, for the baseline, is one comment step). The
// table is the declared variable's value; the first set_cell keeps it parsed, and every later one
// changes one row of the kept table.
Workflow markEachRow(std::int64_t rows, bool setCell) {
    static const char* const kCities[] = {"Oslo", "Lima", "Hanoi", "Quito"};
    std::string table = R"({"columns":["id","name","city","score","done"],"rows":[)";
    for (std::int64_t r = 0; r < rows; ++r) {
        if (r > 0) table += ',';
        table += R"({"id":)" + std::to_string(r) + R"(,"name":"user )" + std::to_string(r) + R"(","city":")" +
                 kCities[r % 4] + R"(","score":)" + std::to_string(r % 1000) + R"(.5,"done":"no"})";
    }
    table += "]}";
    Activity loop("for_each_row", "", JSONObject{{"tableVariable", "T"}});
    const JSONObject mark{
        {"tableVariable", "T"}, {"rowIndex", "{{RowIndex}}"}, {"columnName", "done"}, {"value", "yes"}};
    loop.setChildren("activities", {setCell ? Activity("datatable_set_cell", "", mark)
                                            : Activity("comment", "", JSONObject{})});
    Workflow workflow("Bench", {loop});
    workflow.raw.set("variables",
                     JSONValue(JSONValue::Array{JSONObject{{"name", "T"}, {"value", std::move(table)}}}));
    return workflow;
}

// The loop's pause of 1 ms per row is the step's pacing, not its work: this clock takes the pauses
// without waiting (a stop still ends them), so the figure is the rows' own cost.
class NoPauseClock : public RunClock {
public:
    void sleep(std::chrono::milliseconds, const std::stop_token& stop) override { throwIfStopped(stop); }
};

// CPU time of the whole process per row, through `run` with a callback that counts events. The baseline
// (a comment step for a body) shows what the loop itself costs without the table step. range(1): 1 sets
// a cell per row, 0 is the baseline.
void BM_SetCellPerRow(benchmark::State& state) {
    const bool setCell = state.range(1) != 0;
    const Workflow workflow = markEachRow(state.range(0), setCell);
    NoDesktop driver;
    NoPauseClock clock;
    std::int64_t events = 0;
    WorkflowRunner runner(
        driver, [&events](const RunEvent&) { ++events; }, standardStepHandlers());
    runner.setClock(clock);
    for (auto _ : state) {
        const RunOutcome outcome = runner.run(workflow);
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != RunOutcome::Kind::completed) state.SkipWithError("the run did not complete");
    }
    benchmark::DoNotOptimize(events);
    const std::string text = runner.variables()->get("T").value_or("");
    const bool marked = text.find(R"("done":"no")") == std::string::npos;
    if (marked != setCell || !text.ends_with(setCell ? R"("done":"yes"}]})" : R"("done":"no"}]})"))
        state.SkipWithError("the rows were not marked as asked");
    // Inverted rate: CPU seconds per row.
    state.counters["cpu_per_row"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetCellPerRow)
    ->Args({1000, 1})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCellPerRow)
    ->Args({10000, 1})
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCellPerRow)
    ->Args({100000, 1})
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCellPerRow)
    ->Args({1000, 0})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCellPerRow)
    ->Args({10000, 0})
    ->Iterations(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
