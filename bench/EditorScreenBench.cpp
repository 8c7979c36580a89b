// bench/EditorScreenBench.cpp: opening the editor screen of a 1,000-step project to its first paint, a
// run feeding the logs pane 10,000 lines a second (the longest stall of the GUI thread and the delay
// until the last line is in view), and scrolling a page of, and switching the theme of, a pane holding
// 100,000 lines. Offscreen.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/LogsPane.h"
#include "Views/Shell/ViewContext.h"

#include "BenchRun.h"
#include "RecordedSteps.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace vantrel;

// A model over a temporary data folder with one project of `steps` recorded clicks (every tenth in a
// loop's branch) and a few variables, opened in the Advanced editor.
struct ScreenHarness {
    explicit ScreenHarness(int steps)
        : settings(std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"),
                                               QSettings::IniFormat)) {
        std::vector<Activity> activities;
        for (int i = 0; i < steps; ++i)
            activities.push_back(bench::recordedClick(i));
        Workflow workflow("Large", std::move(activities));
        for (int i = 0; i < 5; ++i)
            workflow.setVariable("variable" + std::to_string(i), "value");
        auto store = std::make_unique<TaskStore>(folder / "Tasks", QStringLiteral("/nonexistent"));
        taskId = store->create(std::move(workflow))->id;
        model = std::make_unique<AppModel>(settings, ui, desktop, std::move(store));
        context = std::make_unique<ViewContext>(settings, model->store());
        model->open(taskId);
        model->setMode(VantrelMode::pro);
    }

    LogLine line(std::uint64_t n) {
        return {"line-" + std::to_string(n), std::chrono::system_clock::now(),
                "Step " + std::to_string(n) + " logged a message of ordinary length", LogLevel::info};
    }

    testsupport::TemporaryFolder folder{"orvo-bench-screen-"};
    Settings settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ViewContext> context;
    std::string taskId;
};

// Making the editor view of the 1,000-step project and painting it once at the window's default size.
void BM_OpenEditorToFirstPaint(benchmark::State& state) {
    ScreenHarness harness(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        EditorView view(*harness.context, *harness.model, harness.taskId);
        view.resize(1400, 900);
        view.show();
        const QPixmap painted = view.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_OpenEditorToFirstPaint)->Arg(1000)->Unit(benchmark::kMillisecond);

// One edit of a step's name in the 1,000-step project with the editor open: the model's update and
// save, and every pane's refresh from the store's change (step list, count, findings, dock, inspector).
void BM_EditWithEditorOpen(benchmark::State& state) {
    ScreenHarness harness(static_cast<int>(state.range(0)));
    EditorView view(*harness.context, *harness.model, harness.taskId);
    view.resize(1400, 900);
    view.show();
    const std::string stepId = harness.model->store().tasks().front().workflow.activities[500].id();
    harness.model->setSelectedStepID(stepId);
    int n = 0;
    for (auto _ : state) {
        harness.model->update(harness.taskId, [&](Workflow& workflow) {
            modifyStep(workflow.activities, stepId,
                       [&](Activity& step) { step.setName("Renamed " + std::to_string(n)); });
        });
        ++n;
    }
}
BENCHMARK(BM_EditWithEditorOpen)->Arg(1000)->Unit(benchmark::kMillisecond);

// A run that feeds the log 10,000 lines a second, 100 lines every 10 ms, for range(0) seconds, while a
// 10 ms timer ticks: "max_stall_ms" is the longest gap between two ticks beyond the timer's own 10 ms,
// "last_line_in_view_ms" the time from the run's last line to the pane holding it with the view at its
// end. Real time, one iteration: the figures are the point, not the loop.
void BM_LogsPaneDuringRun(benchmark::State& state) {
    ScreenHarness harness(10);
    const int seconds = static_cast<int>(state.range(0));
    double maxStall = 0;
    double lastLineInView = 0;
    for (auto _ : state) {
        LogsPane pane(*harness.context, *harness.model);
        pane.resize(320, 220);
        pane.show();
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (lastTick != 0) maxStall = std::max(maxStall, (now - lastTick) / 1e6 - 10.0);
            lastTick = now;
        });
        ticker.start(10);
        std::uint64_t fed = 0;
        const std::uint64_t total = static_cast<std::uint64_t>(seconds) * 10000;
        QElapsedTimer sinceEnd;
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            // Keeps the pace of the wall clock: whatever is due by now goes in this batch.
            const std::uint64_t due = std::min<std::uint64_t>(total, clock.elapsed() * 10 + 100);
            while (fed < due)
                harness.model->appendLog(harness.line(fed++));
            if (fed == total) {
                feeder.stop();
                sinceEnd.start();
            }
        });
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!sinceEnd.isValid()) return;
            QScrollBar* bar = pane.view()->verticalScrollBar();
            if (static_cast<std::uint64_t>(pane.lineCount()) == total && bar->value() == bar->maximum()) {
                lastLineInView = sinceEnd.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        feeder.start(10);
        watcher.start(0);
        loop.exec();
        benchmark::DoNotOptimize(pane.lineCount());
    }
    state.counters["max_stall_ms"] = maxStall;
    state.counters["last_line_in_view_ms"] = lastLineInView;
}
BENCHMARK(BM_LogsPaneDuringRun)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One page scrolled in a pane holding 100,000 lines, repainted: down a page at a time to the end, then
// back up.
void BM_ScrollLogsPage(benchmark::State& state) {
    ScreenHarness harness(10);
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(state.range(0)); ++n)
        harness.model->appendLog(harness.line(n));
    LogsPane pane(*harness.context, *harness.model);
    pane.resize(320, 220);
    pane.show();
    pane.synchronize();
    QScrollBar* bar = pane.view()->verticalScrollBar();
    bar->setValue(0);
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() == bar->maximum()) direction = -1;
        if (bar->value() == 0) direction = 1;
        bar->triggerAction(direction > 0 ? QAbstractSlider::SliderPageStepAdd
                                         : QAbstractSlider::SliderPageStepSub);
        pane.view()->viewport()->repaint();
    }
    if (pane.lineCount() != state.range(0)) state.SkipWithError("the pane does not hold every line");
}
BENCHMARK(BM_ScrollLogsPage)->Arg(100000)->Unit(benchmark::kMillisecond);

// A theme switch while the pane holds 100,000 lines: every line takes its colour in the new palette,
// and the pane repaints.
void BM_SwitchThemeWithFullLogs(benchmark::State& state) {
    ScreenHarness harness(10);
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(state.range(0)); ++n)
        harness.model->appendLog(harness.line(n));
    LogsPane pane(*harness.context, *harness.model);
    pane.resize(320, 220);
    pane.show();
    pane.synchronize();
    bool light = false;
    for (auto _ : state) {
        light = !light;
        harness.context->setTheme(light ? "light" : "dark");
        pane.repaint();
    }
    if (pane.lineCount() != state.range(0)) state.SkipWithError("the pane does not hold every line");
}
BENCHMARK(BM_SwitchThemeWithFullLogs)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
