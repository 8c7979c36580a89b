// bench/RecorderBench.cpp: the recorder's own work per input event, without the element lookups (the fake
// desktop has no application, so every lookup answers at once with nothing): the recording keys, the
// pause check, the raw input, the assembler under the lock and the queued count; and the listener's
// reading of the X server's recorded data per device event.
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Fake/FakeElement.h"
#include "Platform/Recorder.h"
#include "Platform/X11/RecordedInputStream.h"
#include "VantrelCore/Support/MainQueue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace vantrel;

// Drops the queued callbacks: the GUI thread's share is not the recorder's work.
class DiscardingQueue final : public MainQueue {
public:
    void async(std::function<void()> work) override { benchmark::DoNotOptimize(work); }
};

// A recording's mix: typing with a backspace, a shortcut, clicks and a run of wheel clicks.
std::vector<ObservedInput> recordingMix() {
    std::vector<ObservedInput> inputs;
    const auto key = [&](std::uint16_t code, const char* text, bool control = false) {
        ObservedInput input;
        input.kind = ObservedInput::Kind::keyDown;
        input.keyCode = code;
        input.characters = text;
        input.modifiers.control = control;
        inputs.push_back(input);
    };
    for (const char* letter : {"h", "e", "l", "l", "o", " ", "w", "o", "r", "l", "d"})
        key(0, letter);
    key(51, "\x7F");
    key(1, "\x13", true);
    for (int click = 0; click < 3; ++click) {
        ObservedInput input;
        input.kind = ObservedInput::Kind::mouseDown;
        input.location = Point{100.0 + 20 * click, 200};
        inputs.push_back(input);
    }
    for (int wheel = 0; wheel < 4; ++wheel) {
        ObservedInput input;
        input.kind = ObservedInput::Kind::scrollWheel;
        input.location = Point{400, 300};
        input.lineDeltaY = -1;
        input.pointDeltaY = -40;
        inputs.push_back(input);
    }
    return inputs;
}

// Per event; each iteration records 1,000 events and then stops, so the step list stays a recording's size.
void BM_RecorderPerEvent(benchmark::State& state) {
    FakeDesktop desktop;
    DiscardingQueue queue;
    Recorder recorder(desktop.desktop(), queue);
    const std::vector<ObservedInput> mix = recordingMix();
    constexpr std::int64_t kEvents = 1000;
    std::size_t steps = 0;
    for (auto _ : state) {
        if (!recorder.start()) {
            state.SkipWithError("the recorder did not start");
            return;
        }
        for (std::int64_t event = 0; event < kEvents; ++event)
            desktop.userInput(mix[static_cast<std::size_t>(event) % mix.size()]);
        const auto recorded = recorder.stop();
        steps = recorded.size();
        benchmark::DoNotOptimize(recorded.data());
    }
    if (steps == 0) state.SkipWithError("nothing was recorded");
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RecorderPerEvent);

// Per typed key into one focused text field of an application that answers at once: the focus name, the
// lookups against the in-memory tree (no waiting on an application) and the typing run the key joins.
void BM_RecorderPerTypedKey(benchmark::State& state) {
    FakeDesktop desktop;
    RunningApplication info;
    info.pid = 101;
    info.bundleId = "org.example.editor";
    info.name = "Editor";
    info.isRegular = true;
    FakeElement& window = desktop.addApplication(info).addWindow("Letter", Rect{0, 40, 1200, 800});
    FakeElement& field = window.addChild("AXTextField").title("Body").frame(Rect{20, 80, 600, 400});
    desktop.focus(field);
    DiscardingQueue queue;
    Recorder recorder(desktop.desktop(), queue);
    ObservedInput key;
    key.kind = ObservedInput::Kind::keyDown;
    key.characters = "a";
    constexpr std::int64_t kKeys = 1000;
    std::size_t steps = 0;
    for (auto _ : state) {
        if (!recorder.start()) {
            state.SkipWithError("the recorder did not start");
            return;
        }
        for (std::int64_t typed = 0; typed < kKeys; ++typed)
            desktop.userInput(key);
        const auto recorded = recorder.stop();
        steps = recorded.size();
        benchmark::DoNotOptimize(recorded.data());
    }
    if (steps != 1) state.SkipWithError("the keys were not one typing run");
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_RecorderPerTypedKey);

// The listener's share per device event: a FakeInput request of another client and the event it caused.
void BM_RecordedStreamPerEvent(benchmark::State& state) {
    constexpr std::uint8_t kXTest = 132;
    std::vector<std::uint8_t> request(36, 0);
    request[0] = kXTest;
    request[1] = 2;
    request[2] = 9;
    request[4] = 2;
    request[5] = 38;
    std::vector<std::uint8_t> event(32, 0);
    event[0] = 2;
    event[1] = 38;
    RecordedInputStream stream(kXTest, 135);
    std::size_t seen = 0;
    for (auto _ : state) {
        (void)stream.read(RecordedInputStream::kFromClient, 0x600000, false, request, 0x400000);
        const auto events = stream.read(RecordedInputStream::kFromServer, 0, false, event, 0x400000);
        seen += events.size();
        benchmark::DoNotOptimize(events.data());
    }
    if (seen != static_cast<std::size_t>(state.iterations())) state.SkipWithError("events were lost");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordedStreamPerEvent);

} // namespace
