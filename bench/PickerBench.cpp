// bench/PickerBench.cpp: the target picker's cost on the GUI thread: one poll tick (reading the pointer,
// handing the point to the worker, taking the answer and moving the outline; the hit test itself runs
// on the worker and is not counted), and the time from a pointer move to the outline on the new element
// with the real 0.12 s poll. Run it inside tests/TestSupport/desktop-session.sh: a pick needs the X
// display to hold the keyboard. The hit tests answer from a fake desktop with two buttons.
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Qt/TargetPicker.h"

#include "BenchRun.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace vantrel;

const Rect kFirst{200, 300, 120, 40};
const Rect kSecond{600, 500, 160, 30};

QPoint centre(const Rect& rect) {
    return QPoint(static_cast<int>(rect.midX()), static_cast<int>(rect.midY()));
}

// A fake desktop with two buttons and a pick running over it.
struct PickSetup {
    FakeDesktop fake;
    std::unique_ptr<TargetPicker> picker;
    bool picking = false;

    PickSetup() {
        RunningApplication info;
        info.pid = 4242;
        info.bundleId = "org.example.editor";
        info.name = "Editor";
        info.isRegular = true;
        info.isFinishedLaunching = true;
        FakeElement& window = fake.addApplication(info).addWindow("Document", Rect{0, 0, 1920, 1080});
        window.addChild("AXButton").title("First").frame(kFirst);
        window.addChild("AXButton").title("Second").frame(kSecond);
        picker = std::make_unique<TargetPicker>(AXInspector(fake.desktop()), fake.ownProcessId());
        picker->pick([](std::optional<ElementSnapshot>) {});
        picking = picker->isPicking();
    }
    // Waits, idle, until the outline has moved onto an element; false after 10 s.
    bool waitForOutline() {
        QEventLoop loop;
        bool moved = false;
        const auto connection = QObject::connect(picker.get(), &TargetPicker::outlineMoved, &loop, [&] {
            moved = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(connection);
        return moved;
    }
};

void BM_PollTick(benchmark::State& state) {
    PickSetup setup;
    if (!setup.picking) {
        state.SkipWithError("no pick: run inside tests/TestSupport/desktop-session.sh");
        return;
    }
    const Rect* targets[] = {&kFirst, &kSecond};
    std::size_t next = 0;
    std::size_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCursor::setPos(centre(*targets[next]));
        next ^= 1;
        state.ResumeTiming();
        // The tick, then an idle wait for the answer (the worker's hit test costs this thread nothing)
        // and the outline's move; the CPU time is this thread's alone.
        setup.picker->pollOnce();
        if (setup.waitForOutline()) ++moves;
    }
    benchmark::DoNotOptimize(moves);
    if (moves != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the outline did not follow");
}
BENCHMARK(BM_PollTick)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_PointerMoveToOutline(benchmark::State& state) {
    PickSetup setup;
    if (!setup.picking) {
        state.SkipWithError("no pick: run inside tests/TestSupport/desktop-session.sh");
        return;
    }
    const Rect* targets[] = {&kFirst, &kSecond};
    std::size_t next = 0;
    for (auto _ : state) {
        QCursor::setPos(centre(*targets[next]));
        next ^= 1;
        QElapsedTimer timer;
        timer.start();
        if (!setup.waitForOutline()) {
            state.SkipWithError("the outline did not follow");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_PointerMoveToOutline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
