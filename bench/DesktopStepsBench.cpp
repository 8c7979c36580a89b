// bench/DesktopStepsBench.cpp: the step loop's throughput for click and type steps on a driver that does
// nothing, beside comment steps measured the same way, so that the desktop handlers' own cost shows.
#include "TestSupport/QuietDriver.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace vantrel;

constexpr std::int64_t kSteps = 100'000;

Workflow flatWorkflow(std::string_view type, const JSONObject& properties) {
    std::vector<Activity> activities;
    activities.reserve(static_cast<std::size_t>(kSteps));
    for (std::int64_t i = 0; i < kSteps; ++i)
        activities.emplace_back(type, "", properties);
    return Workflow("Bench", std::move(activities));
}

// No gap after user-interface steps and no step delays: only the loop and the handlers are measured.
void runSteps(benchmark::State& state, const Workflow& workflow) {
    testsupport::QuietDriver driver;
    std::int64_t events = 0;
    WorkflowRunner runner(
        driver, [&events](const RunEvent&) { ++events; }, standardStepHandlers());
    const RunSettings settings{.minimumStepGap = 0, .workflowFolder = {}};
    for (auto _ : state) {
        const RunOutcome outcome = runner.run(workflow, settings);
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != RunOutcome::Kind::completed) state.SkipWithError("the run did not complete");
    }
    benchmark::DoNotOptimize(events);
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_CommentSteps(benchmark::State& state) {
    runSteps(state, flatWorkflow("comment", {}));
}
BENCHMARK(BM_CommentSteps)->Unit(benchmark::kMillisecond);

// A recorded point and no recorded element: no look-up, one click.
void BM_ClickStepsAtRecordedPoint(benchmark::State& state) {
    runSteps(state, flatWorkflow("click", JSONObject{{"x", 120}, {"y", 340}}));
}
BENCHMARK(BM_ClickStepsAtRecordedPoint)->Unit(benchmark::kMillisecond);

// Twenty characters typed at once, no target.
void BM_TypeStepsWithoutTarget(benchmark::State& state) {
    runSteps(state, flatWorkflow("type", JSONObject{{"text", "twenty characters ok"}}));
}
BENCHMARK(BM_TypeStepsWithoutTarget)->Unit(benchmark::kMillisecond);

} // namespace
