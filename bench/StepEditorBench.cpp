// bench/StepEditorBench.cpp: building the step editor, one keystroke in a text row of a large project
// (the model's update, the save and the in-place refresh) beside the update and save alone, and
// filtering the activity picker on one keystroke. Offscreen.
#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "TestSupport/ManualClock.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/ActivityPicker.h"
#include "Views/Editor/ActivityPickerModel.h"
#include "Views/Editor/StepEditor.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeLogic.h"

#include "BenchRun.h"
#include "RecordedSteps.h"
#include <QtCore/QSettings>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

// Arg 0: a recorded click (target block, description, wait and fallback rows); arg 1: a new
// "send_email" step, the step with the most schema rows.
Activity benchStep(std::int64_t kind) {
    return kind == 0 ? bench::recordedClick(1) : ActivityCatalog::shared().makeActivity("send_email");
}

void BM_BuildEditor(benchmark::State& state) {
    const Activity step = benchStep(state.range(0));
    const Palette palette = paletteNamed("dark");
    std::size_t rows = 0;
    for (auto _ : state) {
        StepEditor editor(
            step, palette, [](const std::string&, const StepPatch&) {}, [] {});
        editor.resize(320, 900);
        editor.layout()->activate();
        rows = editor.rows().size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows < 5) state.SkipWithError("too few rows");
    state.SetLabel(state.range(0) == 0 ? "recorded click" : "send_email");
}
BENCHMARK(BM_BuildEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A project of 1,000 recorded clicks with one log step in the middle, in a model over a temporary
// data folder.
struct EditorHarness {
    EditorHarness()
        : settings(std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"),
                                               QSettings::IniFormat)) {
        StepList steps;
        for (int i = 0; i < 1000; ++i)
            steps.push_back(i == 500 ? Activity("log", "Note", JSONObject{{"message", "hello"}})
                                     : bench::recordedClick(i));
        logId = steps[500].id();
        auto store = std::make_unique<TaskStore>(folder / "Tasks", QStringLiteral("/nonexistent"));
        taskId = store->create(Workflow("Large", std::move(steps)))->id;
        model = std::make_unique<AppModel>(settings, ui, desktop, std::move(store), clock.function());
    }

    [[nodiscard]] Activity stored() const {
        return *findStep(model->store().tasks().front().workflow.activities, logId);
    }

    testsupport::TemporaryFolder folder{"orvo-bench-editor-"};
    Settings settings;
    testsupport::FakeUiServices ui;
    testsupport::FakeDesktopServices desktop;
    testsupport::ManualClock clock;
    std::unique_ptr<AppModel> model;
    std::string taskId;
    std::string logId;
};

// One letter typed at the end of the log step's message: the patch through `update` (undo coalescing
// included), the save of the project file, the store's change and the editor's in-place refresh.
void BM_KeystrokeInLargeProject(benchmark::State& state) {
    EditorHarness harness;
    StepEditor editor(harness.stored(), paletteNamed("dark"),
                      StepEditor::modelWriter(*harness.model, harness.taskId));
    QObject::connect(&harness.model->store(), &TaskStore::tasksChanged, &editor,
                     [&] { editor.setStep(harness.stored()); });
    editor.resize(320, 400);
    editor.show();
    auto* line = editor.findChild<VantrelTextField*>(QStringLiteral("message"))->findChild<QLineEdit*>();
    for (auto _ : state) {
        harness.clock.advance(std::chrono::milliseconds(150));
        line->insert(QStringLiteral("a"));
    }
    if (harness.stored().property("message")->stringValue() != line->text().toStdString() ||
        editor.formBuilds() != 1)
        state.SkipWithError("the keystrokes were not stored in place");
}
BENCHMARK(BM_KeystrokeInLargeProject)->Unit(benchmark::kMillisecond);

// The same edit through `update` and the save alone, without an editor: the keystroke's cost above
// this is the editor's.
void BM_UpdateAndSaveOnly(benchmark::State& state) {
    EditorHarness harness;
    std::string message = "hello";
    for (auto _ : state) {
        harness.clock.advance(std::chrono::milliseconds(150));
        message += 'a';
        harness.model->update(harness.taskId, [&](Workflow& workflow) {
            applyStepPatch(workflow.activities, harness.logId, writeText("message", message));
        });
    }
    if (harness.stored().property("message")->stringValue() != message) state.SkipWithError("not stored");
}
BENCHMARK(BM_UpdateAndSaveOnly)->Unit(benchmark::kMillisecond);

// The editor's own share of a keystroke: showing a published copy whose text differs from the field
// by one letter the user just typed (the rows worked out again, every control compared, none rebuilt).
void BM_RefreshInPlace(benchmark::State& state) {
    const Activity step = benchStep(state.range(0));
    StepEditor editor(
        step, paletteNamed("dark"), [](const std::string&, const StepPatch&) {}, [] {});
    Activity typed = step;
    int edit = 0;
    for (auto _ : state) {
        applyPatch(typed, writeName("Step " + std::to_string(++edit)));
        editor.setStep(typed);
    }
    if (editor.formBuilds() != 1) state.SkipWithError("the form was rebuilt");
    state.SetLabel(state.range(0) == 0 ? "recorded click" : "send_email");
}
BENCHMARK(BM_RefreshInPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One keystroke in the picker's search over the shipped catalog: the sections worked out again, the
// item model reset and the list laid out. Alternates between "c" and "cl".
void BM_FilterPicker(benchmark::State& state) {
    testsupport::TemporaryFolder folder{"orvo-bench-picker-"};
    Settings settings(
        std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"), QSettings::IniFormat));
    settings.setFavoriteActivities("click,delay,type");
    TaskStore store(folder / "Tasks", QStringLiteral("/nonexistent"));
    ViewContext context(settings, store);
    ActivityPicker picker(context, [](const std::string&) {});
    picker.resize(320, 420);
    picker.show();
    auto* line = picker.searchField()->findChild<QLineEdit*>();
    line->setText(QStringLiteral("c"));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        if (longer)
            line->insert(QStringLiteral("l"));
        else
            line->backspace();
        picker.list()->doItemsLayout();
    }
    if (picker.rows().rowCount() == 0) state.SkipWithError("nothing listed");
    state.counters["rows"] = picker.rows().rowCount();
}
BENCHMARK(BM_FilterPicker)->Unit(benchmark::kMicrosecond);

} // namespace
