// bench/X11Bench.cpp: the X11 backend against the fixture applications (run inside
// tests/TestSupport/desktop-session.sh): a search that matches nothing, per element, over a Qt and a GTK
// window of about a thousand elements, and the element at a point; on GTK 4, which answers no element at
// a point, that is the search through the window's extents, at the button and at a label among the
// thousand; what the window system is asked at each press; how soon a Stop ends a request to an
// application that hangs; and finding again what a recording names in applications nobody here wrote:
// GNOME Calculator's "=" key (named, GTK 4) and Mousepad's text area (unnamed, found by its place, GTK 3).
#include "Platform/AXInspector.h"
#include "Platform/X11/ATSPIAccessibility.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11Workspace.h"
#include "VantrelCore/Support/Cancellation.h"

#include "BenchRun.h"
#include "PlatformX11/FixtureApplication.h"
#include "PlatformX11/StartedProgram.h"
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {
namespace {

using testsupport::FixtureApplication;
using testsupport::Toolkit;

// Labels added to each fixture: with its own controls, about a thousand elements.
constexpr int kExtraLabels = 950;

// The backend on the session's display with one fixture running.
struct Session {
    std::unique_ptr<FixtureApplication> fixture;
    std::unique_ptr<X11Windows> windows;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<ATSPIAccessibility> accessibility;
    RunningApplication application;

    explicit Session(Toolkit toolkit) {
        fixture = std::make_unique<FixtureApplication>(
            toolkit, std::vector<std::string>{"--labels", std::to_string(kExtraLabels)});
        windows = X11Windows::connect();
        if (!windows || !fixture->started()) return;
        workspace = std::make_unique<X11Workspace>(windows.get(), getpid());
        accessibility = std::make_unique<ATSPIAccessibility>(windows.get(), getpid());
        (void)testsupport::eventually([&] {
            for (RunningApplication& running : workspace->runningApplications()) {
                if (running.pid == fixture->pid() && !inspector().windows(running).empty() &&
                    !inspector().children(inspector().windows(running).front()).empty()) {
                    application = running;
                    return true;
                }
            }
            return false;
        });
    }
    [[nodiscard]] bool ready() const { return application.pid != 0; }
    [[nodiscard]] AXInspector inspector() const { return AXInspector(*accessibility, *workspace); }
    // The elements the search examines: the application's windows and everything below them.
    [[nodiscard]] int elementCount() const {
        const AXInspector inspect = inspector();
        std::deque<AXElement> queue;
        for (AXElement& window : inspect.windows(application))
            queue.push_back(std::move(window));
        int count = 0;
        while (!queue.empty()) {
            ++count;
            for (AXElement& child : inspect.children(queue.front()))
                queue.push_back(std::move(child));
            queue.pop_front();
        }
        return count;
    }
};

void BM_FindWithoutMatch(benchmark::State& state, Toolkit toolkit) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    const Session session(toolkit);
    if (!session.ready()) {
        state.SkipWithError("the fixture did not show in the accessibility tree");
        return;
    }
    ElementSnapshot missing;
    missing.bundleId = session.application.bundleId;
    missing.role = "AXButton";
    missing.title = "No Such Control";
    const int elements = session.elementCount();
    const AXInspector inspector = session.inspector();
    for (auto _ : state) {
        auto found = inspector.find(missing);
        benchmark::DoNotOptimize(found);
        if (found) state.SkipWithError("something matched");
    }
    state.counters["elements"] = elements;
    // Wall-clock seconds per element examined (the time goes to the applications), shown as the
    // inverse of a rate.
    state.counters["per_element"] =
        benchmark::Counter(double(elements) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_FindWithoutMatch, Qt, Toolkit::qt)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindWithoutMatch, GTK, Toolkit::gtk)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

// The centre of the fixture's element with the role and title; nothing, with the benchmark skipped and
// the reason given, when there is no display or the element is not found.
std::optional<Point> elementCentre(benchmark::State& state, const Session& session, const std::string& role,
                                   const std::string& title) {
    if (!session.ready()) {
        state.SkipWithError("the fixture did not show in the accessibility tree");
        return std::nullopt;
    }
    ElementSnapshot target;
    target.bundleId = session.application.bundleId;
    target.role = role;
    target.title = title;
    const auto found = session.inspector().find(target);
    if (!found) {
        state.SkipWithError("the element was not found");
        return std::nullopt;
    }
    return Point{found->frame.midX(), found->frame.midY()};
}

void BM_SnapshotAtPoint(benchmark::State& state, Toolkit toolkit, std::string role, std::string title) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    const Session session(toolkit);
    const std::optional<Point> point = elementCentre(state, session, role, title);
    if (!point) return;
    const Point centre = *point;
    const AXInspector inspector = session.inspector();
    for (auto _ : state) {
        auto hit = inspector.snapshot(centre);
        benchmark::DoNotOptimize(hit);
        if (!hit || hit->title != title) state.SkipWithError("the hit test missed the element");
    }
}
// The hit test alone, without describing the element found: on GTK 4 the search through the window's
// extents.
void BM_ElementAtPoint(benchmark::State& state, Toolkit toolkit, std::string role, std::string title) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    const Session session(toolkit);
    const std::optional<Point> point = elementCentre(state, session, role, title);
    if (!point) return;
    const Point centre = *point;
    const AXInspector inspector = session.inspector();
    if (inspector.string(*session.accessibility->elementAt(centre), kAXTitle) != title) {
        state.SkipWithError("the hit test missed the element");
        return;
    }
    for (auto _ : state) {
        auto hit = session.accessibility->elementAt(centre);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK_CAPTURE(BM_ElementAtPoint, GTK4, Toolkit::gtk4, "AXButton", "Press Me")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ElementAtPoint, GTK4Label, Toolkit::gtk4, "AXStaticText", "L500")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_CAPTURE(BM_SnapshotAtPoint, Qt, Toolkit::qt, "AXButton", "Press Me")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SnapshotAtPoint, GTK, Toolkit::gtk, "AXButton", "Press Me")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SnapshotAtPoint, GTK4, Toolkit::gtk4, "AXButton", "Press Me")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The label in the middle of the thousand: the search reads the extents of the rows drawn after its own
// and of the labels after it in its row.
BENCHMARK_CAPTURE(BM_SnapshotAtPoint, GTK4Label, Toolkit::gtk4, "AXStaticText", "L500")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the listening thread asks the window system at each press, over the Qt fixture's button: the
// open menu there alone, the window on top there (an open menu's, else the managed window's) in one
// folded query, and the two asked one after the other, unfolded. Each round trip is paid on the thread
// that must hear the next input.
enum class PressQuery { popupOnly, windowOnTop, popupThenClient };

void BM_WindowAtPress(benchmark::State& state, PressQuery query) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    const Session session(Toolkit::qt);
    const std::optional<Point> point = elementCentre(state, session, "AXButton", "Press Me");
    if (!point) return;
    const Point centre = *point;
    X11Windows& windows = *session.windows;
    for (auto _ : state) {
        switch (query) {
        case PressQuery::popupOnly: {
            auto popup = windows.popupAt(centre);
            benchmark::DoNotOptimize(popup);
            break;
        }
        case PressQuery::windowOnTop: {
            auto top = windows.windowAt(centre);
            benchmark::DoNotOptimize(top);
            break;
        }
        case PressQuery::popupThenClient: {
            auto popup = windows.popupAt(centre);
            auto client = windows.clientAt(centre);
            benchmark::DoNotOptimize(popup);
            benchmark::DoNotOptimize(client);
            break;
        }
        }
    }
    const auto top = windows.windowAt(centre);
    if (!top || top->isPopup || top->pid != session.fixture->pid())
        state.SkipWithError("the fixture's window was not found on top at its button");
}
BENCHMARK_CAPTURE(BM_WindowAtPress, PopupOnly, PressQuery::popupOnly)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_WindowAtPress, WindowOnTop, PressQuery::windowOnTop)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_WindowAtPress, PopupThenClient, PressQuery::popupThenClient)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Whether the element is the recorded target: of the role, and, when a name is given, carrying it as
// its title or as the title of one of its children (GTK 4 names a key by its label).
bool isTarget(const AXInspector& inspector, const AXElement& element, const std::string& role,
              const std::string& name) {
    if (inspector.string(element, kAXRole) != role) return false;
    if (name.empty() || inspector.string(element, kAXTitle) == name) return true;
    for (const AXElement& child : inspector.children(element)) {
        if (inspector.string(child, kAXTitle) == name) return true;
    }
    return false;
}

// Finding again, as a replay does, the element that a recording of the program names: the snapshot of
// its live element (role, names, window and frame, as the recorder takes them), searched for each
// iteration.
void BM_FindRecordedElement(benchmark::State& state, std::vector<std::string> argv, std::string role,
                            std::string name) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return;
    }
    // In memory-only settings, so that it starts as installed whatever an earlier run left.
    const testsupport::StartedProgram program(argv, {}, testsupport::Settings::inMemory);
    auto windows = X11Windows::connect();
    if (program.pid() <= 0 || !windows) {
        state.SkipWithError("the program could not be started");
        return;
    }
    X11Workspace workspace(windows.get(), getpid());
    ATSPIAccessibility accessibility(windows.get(), getpid());
    const AXInspector inspector(accessibility, workspace);
    std::optional<ElementSnapshot> recorded;
    int elements = 0;
    (void)testsupport::eventually(
        [&] {
            for (const RunningApplication& running : workspace.runningApplications()) {
                if (running.pid != program.pid()) continue;
                std::deque<AXElement> queue;
                for (AXElement& window : inspector.windows(running))
                    queue.push_back(std::move(window));
                elements = 0;
                while (!queue.empty()) {
                    ++elements;
                    if (!recorded && isTarget(inspector, queue.front(), role, name))
                        recorded = inspector.snapshot(queue.front());
                    for (AXElement& child : inspector.children(queue.front()))
                        queue.push_back(std::move(child));
                    queue.pop_front();
                }
            }
            return recorded && recorded->frame;
        },
        std::chrono::seconds(60));
    if (!recorded || !recorded->frame) {
        state.SkipWithError("the element never showed in the accessibility tree");
        return;
    }
    for (auto _ : state) {
        auto found = inspector.find(*recorded);
        benchmark::DoNotOptimize(found);
        if (!found || found->frame != *recorded->frame) state.SkipWithError("the element was not found");
    }
    state.counters["elements"] = elements;
}
BENCHMARK_CAPTURE(BM_FindRecordedElement, CalculatorEquals, std::vector<std::string>{"gnome-calculator"},
                  "AXButton", "=")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindRecordedElement, MousepadTextArea, std::vector<std::string>{"mousepad"},
                  "AXTextArea", "")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The crowd fixture's list, which makes each item only when asked for it; none, with the benchmark
// skipped, when there is no display or the list was not found.
std::optional<AXElement> crowdList(benchmark::State& state, const Session& session) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display (tests/TestSupport/desktop-session.sh)");
        return std::nullopt;
    }
    if (!session.ready()) {
        state.SkipWithError("the fixture did not show in the accessibility tree");
        return std::nullopt;
    }
    ElementSnapshot crowd;
    crowd.bundleId = session.application.bundleId;
    crowd.role = "AXList";
    crowd.title = "Crowd";
    auto found = session.inspector().find(crowd);
    if (!found) {
        state.SkipWithError("the crowd list was not found");
        return std::nullopt;
    }
    return std::move(found->element);
}

// The children of a list that states more than it holds: the first `kChildLimit`, each made by the
// application when asked, as a spreadsheet's table makes its cells.
void BM_ChildrenOfALargeList(benchmark::State& state) {
    const Session session(Toolkit::crowd);
    const auto list = crowdList(state, session);
    if (!list) return;
    for (auto _ : state) {
        const auto children = session.inspector().children(*list);
        if (children.size() != std::size_t(ATSPIAccessibility::kChildLimit))
            state.SkipWithError("the list's children were not all read");
    }
}
BENCHMARK(BM_ChildrenOfALargeList)->Unit(benchmark::kMillisecond)->Iterations(5);

// A Stop while a request waits for an application that hangs (SIGSTOP): from the stop to the caller's
// return, the answer dropped. Every request waits: the one in flight for the application, the later
// ones for the worker.
void BM_StopDuringAHungRequest(benchmark::State& state) {
    const Session session(Toolkit::crowd);
    const auto list = crowdList(state, session);
    if (!list) return;
    ::kill(session.fixture->pid(), SIGSTOP);
    for (auto _ : state) {
        std::stop_source stop;
        auto value = std::async(std::launch::async, [&] {
            const StopBinding bound(stop.get_token());
            return session.accessibility->attribute(*list, kAXValue);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto stopped = std::chrono::steady_clock::now();
        stop.request_stop();
        const bool answered = value.get().has_value();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count());
        if (answered) state.SkipWithError("the hung application answered");
    }
    ::kill(session.fixture->pid(), SIGCONT);
}
BENCHMARK(BM_StopDuringAHungRequest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

} // namespace
} // namespace vantrel

int main(int argc, char** argv) {
    // The fixture helper processes Qt events while it waits.
    QCoreApplication application(argc, argv);
    return vantrel::runBenchmarks(argc, argv);
}
