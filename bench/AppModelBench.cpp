// bench/AppModelBench.cpp: the application model's edits on large projects (one changing edit with its
// undo snapshot, with and without the file write), the memory the undo history of a large project
// holds, and a Shift-click across a long list of steps.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "App/WorkflowSnapshot.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include "HeapCount.h"
#include "RecordedSteps.h"
#include <QtCore/QSettings>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

using bench::recordedClick;

// 5,000 recorded clicks at the top level.
Workflow flatProject() {
    std::vector<Activity> steps;
    for (int i = 0; i < 5000; ++i)
        steps.push_back(recordedClick(i));
    return Workflow("Flat", std::move(steps));
}

// 10 loops of 500 recorded clicks each.
Workflow nestedProject() {
    std::vector<Activity> loops;
    for (int loop = 0; loop < 10; ++loop) {
        std::vector<Activity> body;
        for (int i = 0; i < 500; ++i)
            body.push_back(recordedClick(loop * 500 + i));
        Activity step("loop", "Loop " + std::to_string(loop), {});
        step.setChildren("activities", body);
        loops.push_back(std::move(step));
    }
    return Workflow("Nested", std::move(loops));
}

// The id of a step in the middle of the project, at whatever depth.
std::string middleStepId(const Workflow& workflow) {
    const StepList all = flattened(workflow.activities);
    return all[all.size() / 2].id();
}

Workflow project(std::int64_t kind) {
    return kind == 0 ? flatProject() : nestedProject();
}

const char* projectLabel(std::int64_t kind) {
    return kind == 0 ? "flat 5000" : "nested 10x500";
}

// A model over a temporary data folder holding one project, with fake services and a manual clock.
std::unique_ptr<QSettings> settingsStore(const testsupport::TemporaryFolder& folder) {
    auto store =
        std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"), QSettings::IniFormat);
    store->setValue(QStringLiteral("dataFolder"), QString::fromStdString(folder / "data"));
    return store;
}

struct ModelHarness {
    explicit ModelHarness(const Workflow& workflow)
        : settings(settingsStore(folder)) {
        auto store = std::make_unique<TaskStore>(folder / "data/Tasks", QStringLiteral("/nonexistent"));
        const std::optional<VantrelTask> task = store->create(workflow);
        taskId = task->id;
        model = std::make_unique<AppModel>(settings, ui, desktop, std::move(store), clock.function());
    }

    testsupport::TemporaryFolder folder{"orvo-bench-model-"};
    Settings settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    testsupport::ManualClock clock;
    std::unique_ptr<AppModel> model;
    std::string taskId;
};

// One changing edit as `update` makes it, without the store's file write: rename one step of the
// stored workflow in place, then snapshot it against the snapshot of the workflow before the edit
// (which compares every step and copies the changed one) and tell from the shared parts whether
// anything changed. The snapshot before the edit is what the undo stack receives.
void BM_EditWithoutWrite(benchmark::State& state) {
    Workflow stored = project(state.range(0));
    const std::string id = middleStepId(stored);
    WorkflowSnapshot before = WorkflowSnapshot::make(stored, nullptr);
    std::vector<WorkflowSnapshot> undo;
    int edit = 0;
    bool changed = true;
    for (auto _ : state) {
        const std::string name = "Edit " + std::to_string(++edit);
        modifyStep(stored.activities, id, [&](Activity& step) { step.setName(name); });
        WorkflowSnapshot after = WorkflowSnapshot::make(stored, &before);
        changed = changed && !after.sharesAll(before);
        if (undo.size() == 100) undo.erase(undo.begin());
        undo.push_back(std::move(before));
        before = std::move(after);
    }
    if (!changed || !before.sameAs(stored)) state.SkipWithError("an edit was not seen");
    state.SetLabel(projectLabel(state.range(0)));
}
BENCHMARK(BM_EditWithoutWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same edit through `AppModel::update`, with the atomic write of the project file.
void BM_UpdateWithWrite(benchmark::State& state) {
    ModelHarness harness(project(state.range(0)));
    const std::string id = middleStepId(harness.model->store().tasks().front().workflow);
    int edit = 0;
    for (auto _ : state) {
        harness.clock.advance(std::chrono::seconds(1)); // a new undo step every time
        const std::string name = "Edit " + std::to_string(++edit);
        harness.model->update(harness.taskId, [&](Workflow& workflow) {
            modifyStep(workflow.activities, id, [&](Activity& step) { step.setName(name); });
        });
    }
    if (harness.model->store().lastError() || !harness.model->canUndo(harness.taskId))
        state.SkipWithError("the edit was not saved");
    state.SetLabel(projectLabel(state.range(0)));
}
BENCHMARK(BM_UpdateWithWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The heap the undo history holds after 100 edits of single steps, each more than 0.8 s after the
// previous, against the heap of one more copy of the project.
void BM_UndoHistoryMemory(benchmark::State& state) {
    for (auto _ : state) {
        ModelHarness harness(project(state.range(0)));
        const Workflow& stored = harness.model->store().tasks().front().workflow;
        const std::int64_t beforeCopy = bench::liveHeapBytes();
        // An independent copy: copying a workflow shares its steps, so each step's object is copied.
        auto copy = std::make_unique<Workflow>(stored);
        for (Activity& step : copy->activities)
            step.setRaw(JSONObject(step.raw()));
        const std::int64_t projectBytes = bench::liveHeapBytes() - beforeCopy;
        copy.reset();

        std::vector<std::string> ids;
        {
            // Gone before the edits: its copies of the container steps would share their objects with the
            // project, and the first edit of each would then copy it for the project, not for the history.
            const StepList all = flattened(stored.activities);
            for (std::size_t i = 0; i < 100; ++i)
                ids.push_back(all[i * all.size() / 100].id());
        }
        const std::int64_t beforeEdits = bench::liveHeapBytes();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            harness.clock.advance(std::chrono::milliseconds(900));
            harness.model->update(harness.taskId, [&](Workflow& workflow) {
                modifyStep(workflow.activities, ids[i], [&](Activity& step) { step.setName("Edited"); });
            });
        }
        const std::int64_t historyBytes = bench::liveHeapBytes() - beforeEdits;
        if (harness.model->undoDepth(harness.taskId) != 100) state.SkipWithError("not 100 undo steps");
        state.counters["project_bytes"] = static_cast<double>(projectBytes);
        state.counters["undo_bytes"] = static_cast<double>(historyBytes);
        state.counters["undo_per_project"] =
            static_cast<double>(historyBytes) / static_cast<double>(projectBytes);
    }
    state.SetLabel(projectLabel(state.range(0)));
}
BENCHMARK(BM_UndoHistoryMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A Shift-click from the first to the last of 5,000 sibling steps.
void BM_SelectStepShift(benchmark::State& state) {
    ModelHarness harness(flatProject());
    const Workflow& workflow = harness.model->store().tasks().front().workflow;
    const std::string first = workflow.activities.front().id();
    const std::string last = workflow.activities.back().id();
    harness.model->selectStep(first, harness.taskId, Qt::NoModifier);
    for (auto _ : state) {
        harness.model->selectStep(last, harness.taskId, Qt::ShiftModifier);
        benchmark::DoNotOptimize(harness.model->selectedStepIDs().size());
        state.PauseTiming();
        harness.model->selectStep(first, harness.taskId, Qt::NoModifier); // back to one step
        state.ResumeTiming();
    }
    harness.model->selectStep(last, harness.taskId, Qt::ShiftModifier);
    if (harness.model->selectedStepIDs().size() != 5000) state.SkipWithError("the range was not selected");
}
BENCHMARK(BM_SelectStepShift)->Unit(benchmark::kMicrosecond);

} // namespace
