// bench/RunRoadBench.cpp: runs of 100,000 log steps and of 100,000 comment steps through the application
// model with fake desktop services and a real event loop: how fast the run goes through the model, the
// longest stall of the GUI thread while it does, and how soon the history record follows the outcome.
// A table loop that marks each of 10,000 rows done in the table it walks: the same stall, and the most
// heap the run holds at once against the heap of the table itself.
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeDriver.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Files.h"

#include "BenchRun.h"
#include "HeapCount.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 100000;

// The steps of the kind, then one step that reads the clipboard: the driver notes when it is reached,
// which is just before the run's outcome is made.
Workflow project(bool logSteps) {
    std::vector<Activity> steps;
    steps.reserve(kSteps + 1);
    for (int i = 0; i < kSteps; ++i) {
        if (logSteps) {
            steps.emplace_back("log", "Log " + std::to_string(i),
                               JSONObject{{"message", JSONValue("line " + std::to_string(i))},
                                          {"level", JSONValue("info")}});
        } else {
            steps.emplace_back("comment", "Note " + std::to_string(i), JSONObject{});
        }
    }
    steps.emplace_back("clipboard", "Read the clipboard", JSONObject{{"action", JSONValue("get")}});
    return Workflow(logSteps ? "Logs" : "Comments", std::move(steps));
}

struct Harness {
    explicit Harness(const Workflow& workflow, const std::function<void(const std::string&)>& prepare = {})
        : settings([this] {
            auto store = std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"),
                                                     QSettings::IniFormat);
            store->setValue(QStringLiteral("dataFolder"), QString::fromStdString(folder / "data"));
            store->setValue(QStringLiteral("minimumStepGapMs"), 0);
            return store;
        }()) {
        if (prepare) prepare(folder.path());
        auto store = std::make_unique<TaskStore>(folder / "data/Tasks", QStringLiteral("/nonexistent"));
        taskId = store->create(workflow)->id;
        desktop.accessibility = true;
        desktop.prepareDriver = [this](testsupport::FakeDriver& driver) {
            driver.onCall = [this](std::string_view operation) {
                if (operation == "clipboardText") lastStep = Clock::now().time_since_epoch().count();
            };
        };
        model = std::make_unique<AppModel>(settings, ui, desktop, std::move(store));
    }

    testsupport::TemporaryFolder folder{"orvo-bench-runroad-"};
    Settings settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<AppModel> model;
    std::string taskId;
    std::atomic<Clock::rep> lastStep{0};
};

// The GUI thread's CPU time so far.
double guiThreadCPUMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Ticks every 10 ms on the GUI thread and keeps the longest time between two ticks: how long the window
// would have answered nothing. The GUI thread's CPU time within that gap tells work the model did from
// a wait for the processor.
struct StallMeter {
    StallMeter() {
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            const double cpu = guiThreadCPUMs();
            const double sinceLast = std::chrono::duration<double, std::milli>(now - lastTick).count();
            if (sinceLast > longestMs) {
                longestMs = sinceLast;
                longestEnd = now;
                longestCPUMs = cpu - lastCPU;
            }
            lastTick = now;
            lastCPU = cpu;
            if (onTick) onTick();
        });
    }
    void start() {
        started = Clock::now();
        lastTick = started;
        lastCPU = guiThreadCPUMs();
        ticker.start(10);
    }
    // Where in the run the longest stall ended: near 0 it is the run's start, near the end its end.
    [[nodiscard]] double longestEndedAtMs() const {
        return std::chrono::duration<double, std::milli>(longestEnd - started).count();
    }

    QTimer ticker;
    std::function<void()> onTick;
    Clock::time_point started;
    Clock::time_point lastTick;
    double lastCPU = 0;
    double longestMs = 0;
    double longestCPUMs = 0;
    Clock::time_point longestEnd;
};

// The figures of the run with the longest stall.
struct LongestStall {
    void take(const StallMeter& meter) {
        if (meter.longestMs <= ms) return;
        ms = meter.longestMs;
        endedAtMs = meter.longestEndedAtMs();
        cpuMs = meter.longestCPUMs;
    }
    void report(benchmark::State& state) const {
        state.counters["longest_gui_gap_ms"] = ms;
        state.counters["longest_gap_ended_at_ms"] = endedAtMs;
        state.counters["longest_gap_gui_cpu_ms"] = cpuMs;
    }
    double ms = 0;
    double endedAtMs = 0;
    double cpuMs = 0;
};

// range(0): 1 for log steps, 0 for comment steps.
void BM_RunThroughModel(benchmark::State& state) {
    const Workflow workflow = project(state.range(0) == 1);
    LongestStall stall;
    double recordAfterOutcomeMs = 0;
    double endAfterOutcomeMs = 0;
    double stepsPerSecond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Harness harness(workflow);
        AppModel& model = *harness.model;
        Clock::time_point recorded;
        StallMeter meter;
        QEventLoop loop;
        QObject::connect(&model, &AppModel::runStateChanged, &loop, [&] {
            if (!model.isRunning()) loop.quit();
        });
        state.ResumeTiming();

        meter.start();
        const Clock::time_point start = meter.started;
        model.run(harness.taskId);
        loop.exec();
        meter.ticker.stop();
        const Clock::time_point applied = Clock::now(); // the run's end is applied, its record added
        model.history().flush();                        // and now on disk
        const Clock::time_point end = Clock::now();
        recorded = end;

        state.PauseTiming();
        if (model.history().records().size() != 1 || model.lastOutcome() != RunOutcome::completed())
            state.SkipWithError("the run did not complete");
        stall.take(meter);
        const Clock::time_point lastStep{Clock::duration(harness.lastStep.load())};
        recordAfterOutcomeMs = std::max(
            recordAfterOutcomeMs, std::chrono::duration<double, std::milli>(recorded - lastStep).count());
        endAfterOutcomeMs = std::max(endAfterOutcomeMs,
                                     std::chrono::duration<double, std::milli>(applied - lastStep).count());
        stepsPerSecond = (kSteps + 1) / std::chrono::duration<double>(end - start).count();
        benchmark::DoNotOptimize(model.log().size());
        state.ResumeTiming();
    }
    state.counters["steps_per_s"] = stepsPerSecond;
    stall.report(state);
    state.counters["end_applied_after_outcome_ms"] = endAfterOutcomeMs;
    state.counters["record_on_disk_after_outcome_ms"] = recordAfterOutcomeMs;
    state.SetLabel(state.range(0) == 1 ? "100,000 log steps" : "100,000 comment steps");
}
BENCHMARK(BM_RunThroughModel)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kTableRows = 10000;

// The table the loop walks: an order number, a region and a "Done" column the loop fills.
std::string tableCSV() {
    std::string text = "Order,Region,Done\r\n";
    for (int i = 0; i < kTableRows; ++i)
        text += "A-" + std::to_string(i) + "," + (i % 2 == 0 ? "North" : "South") + ",\r\n";
    return text;
}

// The heap of that table as the run reads it: three text cells a row.
std::int64_t tableBytes() {
    const std::int64_t before = bench::liveHeapBytes();
    auto table = std::make_unique<DataTable>(std::vector<std::string>{"Order", "Region", "Done"});
    for (int i = 0; i < kTableRows; ++i)
        table->addRow(
            {JSONValue("A-" + std::to_string(i)), JSONValue(i % 2 == 0 ? "North" : "South"), JSONValue("")});
    const std::int64_t bytes = bench::liveHeapBytes() - before;
    benchmark::DoNotOptimize(table->rowCount());
    return bytes;
}

// Reads the CSV into "orders", marks each row done while walking "orders" itself, then the marker step.
// The file's folder is a workflow variable, set when the harness has made it.
Workflow tableLoop(const std::string& folder) {
    std::vector<Activity> body;
    body.emplace_back("datatable_set_cell", "Mark done",
                      JSONObject{{"tableVariable", JSONValue("orders")},
                                 {"rowIndex", JSONValue("{{RowIndex}}")},
                                 {"columnName", JSONValue("Done")},
                                 {"value", JSONValue("yes")}});
    Activity loop("for_each_row", "Each order", JSONObject{{"tableVariable", JSONValue("orders")}});
    loop.setChildren("activities", body);
    std::vector<Activity> steps;
    steps.emplace_back("csv_operation", "Read the orders",
                       JSONObject{{"operation", JSONValue("read")},
                                  {"filePath", JSONValue(folder + "/orders.csv")},
                                  {"variable", JSONValue("orders")}});
    steps.push_back(std::move(loop));
    steps.emplace_back("clipboard", "Read the clipboard", JSONObject{{"action", JSONValue("get")}});
    return Workflow("Table loop", std::move(steps));
}

void BM_TableLoopThroughModel(benchmark::State& state) {
    const std::string csv = tableCSV();
    const std::int64_t table = tableBytes();
    LongestStall stall;
    double peakOverTable = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TemporaryFolder files("orvo-bench-tableloop-");
        writeFileAtomically(files / "orders.csv", csv);
        Harness harness(tableLoop(files.path()));
        AppModel& model = *harness.model;
        StallMeter meter;
        // The fake notes every call and every panel it was asked to show, which the application's own
        // services do not keep: emptied as the run goes, so the heap counts the run alone.
        meter.onTick = [&desktop = harness.desktop] {
            desktop.calls.clear();
            desktop.runDisplays.clear();
        };
        QEventLoop loop;
        QObject::connect(&model, &AppModel::runStateChanged, &loop, [&] {
            if (!model.isRunning()) loop.quit();
        });
        const std::int64_t before = bench::liveHeapBytes();
        bench::startHeapPeak();
        state.ResumeTiming();

        meter.start();
        model.run(harness.taskId);
        loop.exec();
        meter.ticker.stop();

        state.PauseTiming();
        const std::int64_t peak = bench::stopHeapPeak();
        if (model.lastOutcome() != RunOutcome::completed()) state.SkipWithError("the run did not complete");
        stall.take(meter);
        peakOverTable =
            std::max(peakOverTable, static_cast<double>(peak - before) / static_cast<double>(table));
        model.history().flush();
        state.ResumeTiming();
    }
    stall.report(state);
    state.counters["table_bytes"] = static_cast<double>(table);
    state.counters["peak_heap_per_table"] = peakOverTable;
    state.SetLabel("10,000 rows x 3 columns, one set-cell a row");
}
BENCHMARK(BM_TableLoopThroughModel)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
