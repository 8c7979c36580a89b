// bench/RunnerBench.cpp: step-loop throughput, and the cost of storing and finding large values.
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/AutomationDriver.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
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

// A step's result of `range(0)` bytes stored through `output`: the variable event's text is its one copy.
void BM_OutputLargeValue(benchmark::State& state) {
    NoDesktop driver;
    std::size_t shown = 0;
    WorkflowRunner runner(
        driver,
        [&shown](const RunEvent& event) {
            if (const auto* variable = std::get_if<VariableEvent>(&event)) shown += variable->value.size();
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
        const std::string back = runner.output(step, std::move(result), scope);
        returned += back.size();
        benchmark::DoNotOptimize(back.data());
    }
    if (returned != shown || runner.variables()->get("table")->size() != value.size())
        state.SkipWithError("the value was not stored and shown whole");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutputLargeValue)->Range(1 << 10, 16 << 20)->Unit(benchmark::kMicrosecond);

// The parsed form kept beside a large value, found without copying the value's text.
void BM_AttachmentOfLargeValue(benchmark::State& state) {
    RunVariables variables;
    const auto parsed = std::make_shared<const int>(1);
    variables.setWithAttachment("table", std::string(static_cast<std::size_t>(state.range(0)), 'x'), parsed);
    for (auto _ : state) {
        auto attachment = variables.attachment("table");
        benchmark::DoNotOptimize(attachment.get());
    }
    if (variables.attachment("Table") != parsed) state.SkipWithError("the attachment was lost");
}
BENCHMARK(BM_AttachmentOfLargeValue)->Range(1 << 10, 16 << 20);

// The same lookup through `getWithAttachment`, which copies the text too.
void BM_ValueWithAttachmentOfLargeValue(benchmark::State& state) {
    RunVariables variables;
    variables.setWithAttachment("table", std::string(static_cast<std::size_t>(state.range(0)), 'x'),
                                std::make_shared<const int>(1));
    for (auto _ : state) {
        auto stored = variables.getWithAttachment("table");
        benchmark::DoNotOptimize(stored->first.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValueWithAttachmentOfLargeValue)->Range(1 << 10, 16 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
