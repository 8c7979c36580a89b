// bench/StepListBench.cpp: the step list offscreen: opening a 1,000-step project with 30 groups (first
// paint), showing a one-step edit, painting one scrolled viewport, and the runs of a 5,000-step level.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/StepListLogic.h"
#include "Views/Editor/StepListView.h"
#include "Views/Shell/ViewContext.h"

#include "BenchRun.h"
#include "RecordedSteps.h"
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

// `count` recorded clicks; `groups` groups each hold one block of consecutive steps, every other block
// left ungrouped, so the level has frames and plain cards in turn.
Workflow groupedProject(int count, int groups) {
    std::vector<Activity> steps;
    JSONValue::Array records;
    const int block = count / (2 * groups);
    for (int i = 0; i < count; ++i) {
        Activity step = bench::recordedClick(i);
        const int group = i / block;
        if (group % 2 == 0 && group / 2 < groups) step.setVisualGroupId("g" + std::to_string(group / 2));
        steps.push_back(std::move(step));
    }
    for (int g = 0; g < groups; ++g) {
        JSONObject record;
        record.set("id", "g" + std::to_string(g));
        record.set("name", "Group " + std::to_string(g));
        record.set("color", "#3B82F6");
        records.push_back(JSONValue(std::move(record)));
    }
    Workflow workflow("Grouped", std::move(steps));
    workflow.raw.set("visualGroups", JSONValue(std::move(records)));
    return workflow;
}

// A model over a temporary data folder holding one project, its view context, and a step list in a
// 900 × 900 scroll view showing the project's top level, as the workflow pane does.
struct ListHarness {
    explicit ListHarness(const Workflow& workflow) {
        auto store = std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"),
                                                 QSettings::IniFormat);
        store->setValue(QStringLiteral("dataFolder"), QString::fromStdString(folder / "data"));
        settings = std::make_unique<Settings>(std::move(store));
        auto tasks = std::make_unique<TaskStore>(folder / "data/Tasks", QStringLiteral("/nonexistent"));
        taskId = tasks->create(workflow)->id;
        model = std::make_unique<AppModel>(*settings, ui, desktop, std::move(tasks), clock.function());
        model->open(taskId);
        model->setMode(VantrelMode::pro);
        context = std::make_unique<ViewContext>(*settings, model->store());
        scroll.resize(900, 900);
        scroll.setWidgetResizable(true);
    }

    [[nodiscard]] const Workflow& stored() const { return model->store().tasks().front().workflow; }

    // Opens the list and paints what the scroll view shows.
    void open() {
        auto* list = new StepListView(*model, *context, taskId, std::nullopt);
        list->setSteps(stored().activities, {});
        scroll.setWidget(list);
        scroll.show();
        paint();
    }

    // Lays out what changed and paints the window's backing store, as the event loop does on screen.
    void paint() {
        QApplication::processEvents();
        scroll.viewport()->repaint();
    }

    testsupport::TemporaryFolder folder{"orvo-bench-steplist-"};
    std::unique_ptr<Settings> settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    testsupport::ManualClock clock;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ViewContext> context;
    std::string taskId;
    QScrollArea scroll;
};

// From nothing to the first painted viewport of the project's list.
void BM_OpenList(benchmark::State& state) {
    ListHarness harness(groupedProject(static_cast<int>(state.range(0)), 30));
    for (auto _ : state) {
        harness.open();
        state.PauseTiming();
        delete harness.scroll.takeWidget();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenList)->Arg(1000)->Unit(benchmark::kMillisecond);

// A rename of one step in the middle of the viewport: the list is given the changed steps, as the pane
// gives them after the model publishes the edit, and the viewport is painted again. The model's own
// update (undo snapshot and file write) is outside the timing.
void BM_ShowOneStepEdit(benchmark::State& state) {
    ListHarness harness(groupedProject(1000, 30));
    harness.open();
    auto* list = static_cast<StepListView*>(harness.scroll.widget());
    const std::string id = harness.stored().activities[10].id();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        harness.model->update(harness.taskId, [&](Workflow& w) {
            modifyStep(w.activities, id, [&](Activity& s) { s.setName("Edit " + std::to_string(++edit)); });
        });
        const std::vector<Activity> steps = harness.stored().activities;
        state.ResumeTiming();
        list->setSteps(steps, {});
        harness.paint();
    }
}
BENCHMARK(BM_ShowOneStepEdit)->Unit(benchmark::kMillisecond);

// One viewport of an open list painted after scrolling to a new place.
void BM_PaintScrolledViewport(benchmark::State& state) {
    ListHarness harness(groupedProject(1000, 30));
    harness.open();
    QScrollBar* bar = harness.scroll.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((++step * 1700) % std::max(1, bar->maximum()));
        harness.paint();
    }
}
BENCHMARK(BM_PaintScrolledViewport)->Unit(benchmark::kMillisecond);

// A step of the open list starts running: the model publishes its run state and every card reads
// its own again, then the viewport is painted.
void BM_RunStateChange(benchmark::State& state) {
    ListHarness harness(groupedProject(1000, 30));
    harness.open();
    const std::vector<Activity>& steps = harness.stored().activities;
    harness.model->setRunState(true, harness.taskId, "", std::nullopt);
    std::size_t index = 0;
    for (auto _ : state) {
        harness.model->setStepState(steps[index++ % steps.size()].id(), StepRunState::running());
        harness.paint();
    }
}
BENCHMARK(BM_RunStateChange)->Unit(benchmark::kMillisecond);

// The runs of one level of 5,000 steps in 100 groups, with the group index they are read through.
void BM_Runs(benchmark::State& state) {
    const Workflow workflow = groupedProject(static_cast<int>(state.range(0)), 100);
    std::size_t runs = 0;
    for (auto _ : state) {
        const GroupIndex groups(workflow);
        const std::vector<StepRun> level = stepRuns(groups, workflow.activities, std::nullopt);
        runs = level.size();
        benchmark::DoNotOptimize(level.data());
    }
    if (runs != 200) state.SkipWithError("unexpected runs");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Runs)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
