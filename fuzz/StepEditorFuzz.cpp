// fuzz/StepEditorFuzz.cpp: the step editor's readings of a step from a workflow file and the patches its
// controls write back: whatever a step holds, every shown value written back stores a value a project
// can save and that reads back as shown; typed number text never stores a number that cannot be saved.
#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "Views/Editor/PickerLogic.h"
#include "Views/Editor/StepEditorLogic.h"

#include "FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace vantrel;

namespace {

// A catalog whose one entry gives the generic rows of every kind, so a fuzzed step of type "fuzz" shows
// them all.
const ActivityCatalog& catalog() {
    static const ActivityCatalog fixture = ActivityCatalog::fromJSONText(
        R"([{"type":"fuzz","name":"F","icon":"Code","color":"#000000","category":"C","categoryOrder":0,
             "fields":[{"key":"note"},{"key":"timeout"},{"key":"recursive"},{"key":"body","kind":"json"},
                       {"key":"mode","options":[{"value":"a"},{"value":"b"}]}]}])");
    return fixture;
}

void checkSavable(const Activity& step, std::string_view what) {
    try {
        (void)JSONValue(step.raw()).encoded();
    } catch (const JSONEncodeError&) {
        fuzz::check(false, "a written step can be saved", what);
    }
}

// Every control of the form, given back the value it shows, stores what reads back as that value.
void checkRoundTrips(const Activity& step) {
    for (const EditorRow& row : stepEditorRows(step, true, catalog())) {
        for (const Binding& binding : {row.binding, row.second}) {
            Activity written = step;
            switch (binding.kind) {
            case BindingKind::name:
            case BindingKind::text:
            case BindingKind::rawText:
            case BindingKind::numberText: {
                const std::string shown = readBindingText(step, binding);
                applyPatch(written, writeBindingText(binding, shown));
                checkSavable(written, shown);
                // Number text is stored as a number when it reads as one, whose text may differ ("1.0"
                // shows "1"); it must read the same from then on.
                const std::string again = readBindingText(written, binding);
                if (binding.kind != BindingKind::numberText)
                    fuzz::check(again == shown, "a shown value written back reads back as shown", shown,
                                again);
                Activity twice = written;
                applyPatch(twice, writeBindingText(binding, again));
                fuzz::check(readBindingText(twice, binding) == again, "number text is stable once written",
                            again, readBindingText(twice, binding));
                break;
            }
            case BindingKind::number: {
                const double shown = readNumber(step, binding.key);
                fuzz::check(std::isfinite(shown), "a number field shows a finite number");
                applyPatch(written, writeNumber(binding.key, shown));
                checkSavable(written, binding.key);
                fuzz::check(readNumber(written, binding.key) == shown, "a number written back reads back");
                break;
            }
            case BindingKind::flag: {
                const bool shown = readBool(step, binding.key);
                applyPatch(written, writeBool(binding.key, shown));
                fuzz::check(readBool(written, binding.key) == shown, "a truth written back reads back");
                break;
            }
            case BindingKind::description:
                (void)readElementDescription(step);
                break;
            case BindingKind::none:
                break;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);

    // Typed into a number row: a number is stored only when it can be saved.
    const StepPatch typed = writeNumberText("k", text);
    fuzz::check(typed.properties.size() == 1, "typed text writes its one key");
    const JSONValue& value = typed.properties.front().second;
    if (const std::optional<double> number = value.asNumber())
        fuzz::check(std::isfinite(*number), "typed text stores only finite numbers", text);
    else
        fuzz::check(value.asString() && *value.asString() == text, "other typed text is stored as typed",
                    text);

    // The favourites setting: the stored form is sorted, has no empty pieces, and two clicks on a star
    // give back the favourites read.
    const std::string toggled = toggledFavorites(text, "click");
    fuzz::check(toggled.find(",,") == std::string::npos && (toggled.empty() || toggled.back() != ','),
                "stored favourites have no empty pieces", toggled);
    fuzz::check(parseFavorites(toggledFavorites(toggled, "click")) == parseFavorites(text),
                "two clicks on a star change nothing", text);

    // A step from a workflow file, of each kind of form.
    JSONValue parsed;
    try {
        parsed = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        return 0;
    }
    const JSONObject* object = parsed.asObject();
    if (!object) return 0;
    const Activity step(*object);
    checkRoundTrips(step);
    if (step.type() != "fuzz") {
        for (const char* type : {"fuzz", "click", "type", "scroll", "clipboard", "wait_window"}) {
            JSONObject retyped = step.raw();
            retyped.set("type", type);
            checkRoundTrips(Activity(retyped));
        }
    }
    return 0;
}
