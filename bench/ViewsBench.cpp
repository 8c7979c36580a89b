// bench/ViewsBench.cpp: drawing activity glyphs from a warm icon cache, and step summaries over a long
// recorded workflow.
#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "Views/Editor/ActivityGlyphs.h"
#include "Views/Editor/StepSummary.h"
#include "Widgets/Icons/IconRenderer.h"

#include "BenchRun.h"
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vantrel;

// The glyphs of a long step list: every catalog type in turn, drawn at the step cards' size onto one
// image, the cache already holding each icon.
void BM_DrawGlyphsWarmCache(benchmark::State& state) {
    const ActivityCatalog& catalog = ActivityCatalog::shared();
    std::vector<GlyphLook> looks;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        looks.push_back(glyphLookForType(
            catalog, catalog.all()[static_cast<std::size_t>(i) % catalog.all().size()].type));
    }
    QImage canvas(1000, 800, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    const auto drawAll = [&] {
        for (std::size_t i = 0; i < looks.size(); ++i) {
            paintGlyph(painter,
                       QPointF(static_cast<qreal>(i % 40) * 25, static_cast<qreal>(i / 40 % 32) * 25), 24,
                       looks[i]);
        }
    };
    drawAll(); // warm the cache
    for (auto _ : state) {
        drawAll();
        benchmark::ClobberMemory();
    }
    painter.end();
    benchmark::DoNotOptimize(canvas.constBits());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawGlyphsWarmCache)->Arg(1000)->Unit(benchmark::kMillisecond);

// A recorded workflow: clicks on recorded elements, typing, hotkeys, scrolls and waits in turn.
std::vector<Activity> recordedSteps(std::int64_t count) {
    ElementSnapshot element;
    element.bundleId = "org.gnome.TextEditor";
    element.appName = "Text Editor";
    element.role = "AXButton";
    element.frame = Rect{10, 20, 80, 24};
    std::vector<Activity> steps;
    steps.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: {
            Activity click("click", "Click", JSONObject{{"clickType", i % 2 == 0 ? "left" : "right"}});
            element.title = "Button " + std::to_string(i);
            element.apply(click);
            steps.push_back(std::move(click));
            break;
        }
        case 1:
            steps.emplace_back("type", "Type", JSONObject{{"text", "hello " + std::to_string(i)}});
            break;
        case 2:
            steps.emplace_back("hotkey", "Hotkey", JSONObject{{"keys", "cmd+shift+s"}});
            break;
        case 3:
            steps.emplace_back("scroll", "Scroll", JSONObject{{"direction", "down"}, {"amount", 5}});
            break;
        default:
            steps.emplace_back("delay", "Wait", JSONObject{{"duration", 250}});
            break;
        }
    }
    return steps;
}

void BM_StepSummaries(benchmark::State& state) {
    const std::vector<Activity> steps = recordedSteps(state.range(0));
    std::size_t characters = 0;
    for (auto _ : state) {
        characters = 0;
        for (const Activity& step : steps) {
            const auto summary = StepSummary::text(step);
            characters += summary ? summary->size() : 0;
        }
        benchmark::DoNotOptimize(characters);
    }
    if (characters == 0) state.SkipWithError("no summaries");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepSummaries)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
