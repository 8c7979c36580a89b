// bench/JSONBench.cpp: reading and writing a large data-table document as JSON values.
//
// The table (rows x 5 columns of numbers, non-ASCII texts and booleans) is generated once. When the
// environment names VANTREL_JSON_BENCH_FILE, the 100,000-row document is also written there so that
// bench/json_compare.py can time another JSON library on exactly the same text.
#include "VantrelCore/Document/JSONValue.h"

#include "BenchRun.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using vantrel::JSONObject;
using vantrel::JSONValue;

constexpr int kLargeRows = 100'000;

std::string makeTableText(int rows) {
    static const char* const kNames[] = {"Zoë Müller", "Øystein Ås",   "Łukasz Żółć",         "北京市 客户",
                                         "Ana García", "Grüße/Straße", "José \"Pepe\" Núñez", "Ελένη"};
    JSONValue::Array columns{"id", "name", "amount", "active", "note"};
    JSONValue::Array table;
    table.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        JSONValue::Array row;
        row.reserve(5);
        row.emplace_back(i);
        row.emplace_back(std::string(kNames[i % 8]) + " " + std::to_string(i));
        row.emplace_back(static_cast<double>(i % 9973) * 1.25 + 0.01 * (i % 7));
        row.emplace_back(i % 3 == 0);
        row.emplace_back(i % 5 == 0 ? JSONValue("line\nbreak ☃ " + std::to_string(i * 7))
                                    : JSONValue(i * 0.5));
        table.emplace_back(std::move(row));
    }
    JSONObject document;
    document.set("columns", std::move(columns));
    document.set("rows", std::move(table));
    return JSONValue(std::move(document)).jsonText();
}

const std::string& tableText(int rows) {
    static std::map<int, std::string> texts;
    auto it = texts.find(rows);
    if (it == texts.end()) it = texts.emplace(rows, makeTableText(rows)).first;
    return it->second;
}

void BM_ParseTable(benchmark::State& state) {
    const std::string& text = tableText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        JSONValue value = JSONValue::parse(text);
        benchmark::DoNotOptimize(value);
        // Releasing the value is timed on its own (BM_ReleaseTable), as the comparison script times
        // the other library's reading without its teardown.
        state.PauseTiming();
        value = JSONValue();
        state.ResumeTiming();
    }
    if (JSONValue::parse(text).jsonText() != text)
        state.SkipWithError("the table did not read back unchanged");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseTable)->Arg(1'000)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

void BM_ReleaseTable(benchmark::State& state) {
    const std::string& text = tableText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        JSONValue value = JSONValue::parse(text);
        state.ResumeTiming();
        value = JSONValue();
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReleaseTable)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

void BM_JSONTextTable(benchmark::State& state) {
    const std::string& text = tableText(static_cast<int>(state.range(0)));
    const JSONValue value = JSONValue::parse(text);
    for (auto _ : state) {
        std::string written = value.jsonText();
        benchmark::DoNotOptimize(written);
    }
    if (value.jsonText() != text) state.SkipWithError("the table was not written back unchanged");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JSONTextTable)->Arg(1'000)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

void BM_PrettyTable(benchmark::State& state) {
    const JSONValue value = JSONValue::parse(tableText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string written = value.encoded(true);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_PrettyTable)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (const char* path = std::getenv("VANTREL_JSON_BENCH_FILE")) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << tableText(kLargeRows);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path);
            return 1;
        }
    }
    return vantrel::runBenchmarks(argc, argv);
}
