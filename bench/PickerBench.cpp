// bench/PickerBench.cpp: the target picker's cost on the GUI thread: one poll tick (reading the pointer,
// handing the point to the worker, taking the answer and moving the outline; the hit test itself runs
// on the worker and is not counted), and the time from a pointer move to the outline on the new element
// with the real 0.12 s poll. Run it inside tests/TestSupport/desktop-session.sh: a pick needs the X
// display to hold the keyboard. The hit tests answer from a fake desktop with two buttons (no hit-test
// cost) and from the real X11 desktop over the Qt fixture's button and check box (AT-SPI).
#include "App/GuiLink.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Qt/TargetPicker.h"

#include "BenchRun.h"
#include "PlatformX11/FixtureApplication.h"
#include "PlatformX11/X11TestDesktop.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <array>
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

// Waits, idle, until the picker's outline has moved onto an element; false after 10 s.
bool waitForOutline(TargetPicker& picker) {
    QEventLoop loop;
    bool moved = false;
    const auto connection = QObject::connect(&picker, &TargetPicker::outlineMoved, &loop, [&] {
        moved = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return moved;
}

// A fake desktop with two buttons and a pick running over it.
struct FakePick {
    FakeDesktop fake;
    GuiLink mainQueue;
    std::unique_ptr<TargetPicker> picker;
    std::array<QPoint, 2> targets{centre(kFirst), centre(kSecond)};

    FakePick() {
        RunningApplication info;
        info.pid = 4242;
        info.bundleId = "org.example.editor";
        info.name = "Editor";
        info.isRegular = true;
        info.isFinishedLaunching = true;
        FakeElement& window = fake.addApplication(info).addWindow("Document", Rect{0, 0, 1920, 1080});
        window.addChild("AXButton").title("First").frame(kFirst);
        window.addChild("AXButton").title("Second").frame(kSecond);
        picker = std::make_unique<TargetPicker>(AXInspector(fake.desktop()), mainQueue, fake.ownProcessId());
        picker->pick([](std::optional<ElementSnapshot>) {});
    }
    [[nodiscard]] bool ready() const { return picker->isPicking(); }
};

// The Qt fixture on the real desktop, its button and check box found in the accessibility tree, and a
// pick running over it.
struct FixturePick {
    testsupport::FixtureApplication fixture{testsupport::Toolkit::qt};
    testsupport::X11TestDesktop desktop;
    GuiLink mainQueue;
    std::unique_ptr<TargetPicker> picker;
    std::array<QPoint, 2> targets{};
    bool found = false;

    FixturePick() {
        if (!fixture.started()) return;
        const AXInspector inspector(desktop.desktop());
        std::size_t next = 0;
        for (const char* role : {"AXButton", "AXCheckBox"}) {
            ElementSnapshot wanted;
            for (const RunningApplication& running : desktop.desktop().workspace.runningApplications())
                if (running.pid == fixture.pid())
                    wanted.appName = running.name, wanted.bundleId = running.bundleId;
            wanted.role = role;
            wanted.title = std::string(role) == "AXButton" ? "Press Me" : "Check Me";
            std::optional<FoundElement> element;
            if (!testsupport::eventually([&] { return (element = inspector.find(wanted)).has_value(); }))
                return;
            targets[next++] = centre(element->frame);
        }
        found = true;
        picker = std::make_unique<TargetPicker>(inspector, mainQueue);
        picker->pick([](std::optional<ElementSnapshot>) {});
    }
    [[nodiscard]] bool ready() const { return found && picker->isPicking(); }
};

template <class Pick> void BM_PollTick(benchmark::State& state) {
    Pick setup;
    if (!setup.ready()) {
        state.SkipWithError("no pick: run inside tests/TestSupport/desktop-session.sh");
        return;
    }
    std::size_t next = 0;
    std::size_t moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCursor::setPos(setup.targets[next]);
        next ^= 1;
        state.ResumeTiming();
        // The tick, then an idle wait for the answer (the worker's hit test costs this thread nothing)
        // and the outline's move; the CPU time is this thread's alone.
        setup.picker->pollOnce();
        if (waitForOutline(*setup.picker)) ++moves;
    }
    benchmark::DoNotOptimize(moves);
    if (moves != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the outline did not follow");
}
BENCHMARK_TEMPLATE(BM_PollTick, FakePick)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_TEMPLATE(BM_PollTick, FixturePick)->Unit(benchmark::kMicrosecond)->Iterations(100);

template <class Pick> void BM_PointerMoveToOutline(benchmark::State& state) {
    Pick setup;
    if (!setup.ready()) {
        state.SkipWithError("no pick: run inside tests/TestSupport/desktop-session.sh");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        QCursor::setPos(setup.targets[next]);
        next ^= 1;
        QElapsedTimer timer;
        timer.start();
        if (!waitForOutline(*setup.picker)) {
            state.SkipWithError("the outline did not follow");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK_TEMPLATE(BM_PointerMoveToOutline, FakePick)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_TEMPLATE(BM_PointerMoveToOutline, FixturePick)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
