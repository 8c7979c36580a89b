// bench/PlatformBench.cpp: the scored element search over large interfaces of the fake desktop.
#include "Platform/AXInspector.h"
#include "Platform/Fake/FakeDesktop.h"
#include "VantrelCore/Recording/ElementSnapshot.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <string>

namespace {

using namespace vantrel;

// One application whose window holds `elements` elements in all, the window included, ten children
// to a parent. Every element below the window is a titled button with a frame, the most a search
// reads of an element before it rejects it by its title. The last one in breadth-first order is
// titled "Target".
void buildInterface(FakeDesktop& desktop, std::int64_t elements) {
    RunningApplication info;
    info.pid = 101;
    info.bundleId = "org.example.editor";
    info.name = "Editor";
    info.isRegular = true;
    FakeElement& window = desktop.addApplication(info).addWindow("Doc", Rect{0, 40, 1200, 800});
    std::deque<FakeElement*> parents{&window};
    for (std::int64_t made = 1; made < elements;) {
        FakeElement* parent = parents.front();
        parents.pop_front();
        for (int child = 0; child < 10 && made < elements; ++child, ++made) {
            const bool last = made + 1 == elements;
            FakeElement& button = parent->addChild("AXButton")
                                      .title(last ? "Target" : "Item " + std::to_string(made))
                                      .frame(Rect{static_cast<double>(made % 1000), 60, 40, 20});
            parents.push_back(&button);
        }
    }
}

ElementSnapshot snapshotTitled(std::string title) {
    ElementSnapshot snapshot;
    snapshot.bundleId = "org.example.editor";
    snapshot.role = "AXButton";
    snapshot.title = std::move(title);
    snapshot.frame = Rect{0, 60, 40, 20};
    return snapshot;
}

void search(benchmark::State& state, const std::string& title, bool expectFound) {
    FakeDesktop desktop;
    buildInterface(desktop, state.range(0));
    const AXInspector inspector(desktop.desktop());
    const ElementSnapshot snapshot = snapshotTitled(title);
    std::optional<FoundElement> found;
    for (auto _ : state) {
        found = inspector.find(snapshot);
        benchmark::DoNotOptimize(found);
    }
    if (found.has_value() != expectFound) state.SkipWithError("the search did not end as expected");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The worst case: every element is examined and none matches.
void BM_FindNoMatch(benchmark::State& state) {
    search(state, "Missing", false);
}
BENCHMARK(BM_FindNoMatch)->RangeMultiplier(8)->Range(1000, 8000)->Unit(benchmark::kMicrosecond);

// The match is the last element examined.
void BM_FindMatchAtTheEnd(benchmark::State& state) {
    search(state, "Target", true);
}
BENCHMARK(BM_FindMatchAtTheEnd)->RangeMultiplier(8)->Range(1000, 8000)->Unit(benchmark::kMicrosecond);

} // namespace
