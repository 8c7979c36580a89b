// bench/StartupBench.cpp: the application's start-up offscreen, in process, through the same start-up
// that the program's main runs: from making the model and its services to the first paint of the main
// window, over a data folder of 100 projects of 50 steps and 50 run-history records.
#include "App/AppModel.h"
#include "App/RunHistoryStore.h"
#include "App/RunRecord.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/Workflow.h"

#include "BenchRun.h"
#include "Entry/ApplicationStart.h"
#include "RecordedSteps.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QMainWindow>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

constexpr int kProjects = 100;
constexpr int kStepsPerProject = 50;
constexpr int kHistoryRecords = 50;

/// A home, data and settings folder of their own, filled as a long-used application leaves them.
struct UsedDataFolder {
    UsedDataFolder() {
        for (const char* name : {"home", "data", "config"})
            std::filesystem::create_directories(folder / name);
        ::setenv("HOME", (folder / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        const std::string data = folder / "data/Orvo Vantrel";
        std::filesystem::create_directories(data + "/Tasks");
        std::string lastWorkflow;
        for (int project = 0; project < kProjects; ++project) {
            std::vector<Activity> steps;
            for (int step = 0; step < kStepsPerProject; ++step)
                steps.push_back(bench::recordedClick(step));
            const Workflow workflow("Project " + std::to_string(project), std::move(steps));
            lastWorkflow = workflow.encoded();
            testsupport::writeBytes(data + "/Tasks/Project " + std::to_string(project) + ".vantrel.json",
                                    lastWorkflow);
        }
        RunHistoryStore history(data);
        for (int record = 0; record < kHistoryRecords; ++record) {
            RunRecord run;
            run.name = "Project " + std::to_string(record);
            run.startedAt = std::chrono::system_clock::now();
            run.status = "Completed";
            run.durationMs = 1200;
            run.workflow = lastWorkflow;
            history.add(std::move(run));
        }
    }

    testsupport::TemporaryFolder folder{"vantrel-startup-"};
};

/// Notes the first paint of the watched window.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void BM_StartToFirstPaint(benchmark::State& state) {
    const UsedDataFolder data;
    std::size_t projects = 0;
    for (auto _ : state) {
        auto session =
            std::make_unique<ApplicationSession>(std::make_unique<testsupport::FakeDesktopServices>());
        FirstPaint paint;
        session->window().installEventFilter(&paint);
        session->window().windowHandle()->installEventFilter(&paint);
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        projects = session->model().store().tasks().size();
        session.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (projects != kProjects) state.SkipWithError("the projects did not all load");
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
