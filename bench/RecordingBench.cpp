// bench/RecordingBench.cpp: recorded input assembled into steps, and recognised words read and searched.
#include "VantrelCore/Recording/OCRText.h"
#include "VantrelCore/Recording/RecordingAssembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace vantrel;

ElementSnapshot field(std::string title, Rect frame) {
    ElementSnapshot element;
    element.bundleId = "com.example.editor";
    element.appName = "Editor";
    element.pid = 42;
    element.windowTitle = "Invoice";
    element.role = "AXTextField";
    element.title = std::move(title);
    element.frame = frame;
    return element;
}

// Feeds `count` inputs to a fresh assembler per iteration; the per-input cost is the time per item.
// `next(i)` gives the i-th input, made by changing a few prebuilt inputs in place: the recorder hands
// over one freshly made input at a time, and a prebuilt list of 100,000 inputs with their element
// snapshots would measure reading that list from memory. Dropping the finished steps is the owner's
// cost and is left out of the time.
template <typename Next> void assemble(benchmark::State& state, Next next, std::size_t expectedSteps) {
    const std::int64_t count = state.range(0);
    std::size_t steps = 0;
    std::optional<RecordingAssembler> assembler;
    for (auto _ : state) {
        state.PauseTiming();
        assembler.emplace();
        state.ResumeTiming();
        for (std::int64_t i = 0; i < count; ++i)
            assembler->add(next(i));
        assembler->flushTyping();
        steps = assembler->activities().size();
        benchmark::DoNotOptimize(assembler->activities().data());
    }
    if (steps != expectedSteps)
        state.SkipWithError(("the input made " + std::to_string(steps) + " steps").c_str());
    state.SetItemsProcessed(state.iterations() * count);
}

// Key presses into one field, then one flush: one type step holding every character.
void BM_TypingIntoOneField(benchmark::State& state) {
    RawInput input = KeyDownInput{0, "a", {}, field("Name", {10, 20, 200, 30}), 0};
    auto& key = std::get<KeyDownInput>(input);
    assemble(
        state,
        [&](std::int64_t i) -> const RawInput& {
            (*key.characters)[0] = static_cast<char>('a' + i % 26);
            key.time = 0.01 * static_cast<double>(i);
            return input;
        },
        1);
}
BENCHMARK(BM_TypingIntoOneField)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Clicks alternating between two elements 40 points apart, each counted as the second click of a
// double click by the system: every one is tested as a double click and makes a step of its own.
void BM_ClicksAlternating(benchmark::State& state) {
    RawInput presses[] = {
        MouseDownInput{Point{110, 35}, MouseButton::left, 2, field("Name", {10, 20, 200, 30}), 0},
        MouseDownInput{Point{110, 75}, MouseButton::left, 2, field("City", {10, 60, 200, 30}), 0}};
    assemble(
        state,
        [&](std::int64_t i) -> const RawInput& {
            RawInput& input = presses[i % 2];
            std::get<MouseDownInput>(input).time = 0.1 * static_cast<double>(i);
            return input;
        },
        static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_ClicksAlternating)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scroll events in bursts of five 0.1 s apart, with 2 s between bursts: one step per burst.
void BM_ScrollsMergingByFive(benchmark::State& state) {
    ElementSnapshot area = field("", {0, 0, 800, 600});
    area.role = "AXScrollArea";
    area.title = std::nullopt;
    RawInput input = ScrollInput{Point{400, 300}, Point{0, -1}, Point{0, -12}, area, 0};
    assemble(
        state,
        [&](std::int64_t i) -> const RawInput& {
            std::get<ScrollInput>(input).time =
                2.5 * static_cast<double>(i / 5) + 0.1 * static_cast<double>(i % 5);
            return input;
        },
        static_cast<std::size_t>((state.range(0) + 4) / 5));
}
BENCHMARK(BM_ScrollsMergingByFive)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One line of identical words in which a ten-word phrase fails only at its last word, except once at
// the end: every start position tests all ten words.
void BM_FindUniqueNearMatches(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<OCRWord> words;
    for (std::size_t i = 0; i < count; ++i)
        words.push_back(OCRWord{i + 1 == count ? "Total" : "Amount", 90,
                                Rect{50.0 * static_cast<double>(i), 100, 40, 10}});
    const std::string phrase = "amount amount amount amount amount amount amount amount amount total";
    Point found;
    for (auto _ : state) {
        found = OCRText::findUnique(words, phrase, 70, Point{}, std::nullopt);
        benchmark::DoNotOptimize(found);
    }
    if (found.y != 105) state.SkipWithError("the phrase was not found at the end");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_FindUniqueNearMatches)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Words of 100 lines of 50, given in shuffled order.
void BM_JoinWords(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<OCRWord> words;
    for (std::size_t i = 0; i < count; ++i) {
        const double line = static_cast<double>(i / 50);
        const double column = static_cast<double>(i % 50);
        words.push_back(OCRWord{"word" + std::to_string(i), 90,
                                Rect{column * 50, line * 20 + (static_cast<double>(i % 3) - 1), 40, 12}});
    }
    std::shuffle(words.begin(), words.end(), std::mt19937(7));
    std::string text;
    for (auto _ : state) {
        text = OCRText::join(words);
        benchmark::DoNotOptimize(text.data());
    }
    if (std::count(text.begin(), text.end(), '\n') != static_cast<std::ptrdiff_t>(count / 50 - 1))
        state.SkipWithError("the words were not read as the expected lines");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_JoinWords)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
