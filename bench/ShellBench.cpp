// bench/ShellBench.cpp: the main window offscreen: building it on Home with 100 projects and 50 runs to
// its first paint, one keystroke of the home search over 1,000 projects, and switching the theme with
// every view repainted.
#include "App/AppModel.h"
#include "App/RunHistoryStore.h"
#include "App/TaskStore.h"
#include "App/VantrelMode.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/Activity.h"
#include "Views/Home/HomeView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ViewContext.h"

#include "BenchRun.h"
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vantrel;
using testsupport::ViewTestKit;

// A kit whose store holds `projects` projects (the seeded examples among them) of a few steps each,
// named "Report 1", "Report 2"…, and whose history holds `runs` records.
std::unique_ptr<ViewTestKit> kitWith(int projects, int runs) {
    auto kit = std::make_unique<ViewTestKit>();
    for (int i = static_cast<int>(kit->store().tasks().size()); i < projects; ++i) {
        std::vector<Activity> steps;
        for (int step = 0; step < 4; ++step)
            steps.emplace_back("comment", "Note", JSONObject{});
        (void)kit->store().create(Workflow("Report " + std::to_string(i + 1), std::move(steps)));
    }
    for (int i = 0; i < runs; ++i)
        kit->model().history().add(RunRecord{RunRecord::newID(), "Report", {}, "Completed", 1234, "{}"});
    return kit;
}

void BM_BuildMainWindowToFirstPaint(benchmark::State& state) {
    const auto kit = kitWith(static_cast<int>(state.range(0)), 50);
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(kit->model(), kit->ui(), kit->desktop(), kit->context());
        window->show();
        const QPixmap painted = window->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMainWindowToFirstPaint)->Arg(100)->Unit(benchmark::kMillisecond);

// One keystroke: the search text grows by one character (or shrinks back), the cards are shown or
// hidden and the list laid out again.
void BM_HomeSearchKeystroke(benchmark::State& state) {
    const auto kit = kitWith(static_cast<int>(state.range(0)), 0);
    HomeView home(kit->model(), kit->model().history(), kit->desktop(), kit->context());
    home.resize(1200, 800);
    home.show();
    QApplication::processEvents();
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        home.setSearch(longer ? QStringLiteral("report 1") : QStringLiteral("report "));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (home.shownProjects().empty()) state.SkipWithError("the search matched nothing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HomeSearchKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);

// The sun/moon button's work: the theme stored, every view recoloured and the window painted anew.
void BM_SwitchTheme(benchmark::State& state) {
    const auto kit = kitWith(100, 50);
    MainWindow window(kit->model(), kit->ui(), kit->desktop(), kit->context());
    window.show();
    QApplication::processEvents();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        kit->context().setTheme(light ? "light" : "dark");
        const QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_SwitchTheme)->Unit(benchmark::kMillisecond);

// The same with a project of 30 steps open in the Advanced editor.
void BM_SwitchThemeInEditor(benchmark::State& state) {
    const auto kit = kitWith(100, 50);
    std::vector<Activity> steps;
    for (int step = 0; step < 30; ++step)
        steps.emplace_back("comment", "Note " + std::to_string(step), JSONObject{});
    const std::optional<VantrelTask> task = kit->store().create(Workflow("Long", std::move(steps)));
    MainWindow window(kit->model(), kit->ui(), kit->desktop(), kit->context());
    window.show();
    kit->model().open(task->id);
    kit->model().setMode(VantrelMode::pro);
    QApplication::processEvents();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        kit->context().setTheme(light ? "light" : "dark");
        const QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchThemeInEditor)->Unit(benchmark::kMillisecond);

} // namespace
