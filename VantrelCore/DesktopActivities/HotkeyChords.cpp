// DesktopActivities/HotkeyChords.cpp: hotkey step keys read, split, parsed, mapped and checked.
#include "VantrelCore/DesktopActivities/HotkeyChords.h"

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

namespace {

// Array elements are taken as written: a placeholder inside one stays a literal key.
std::string keysText(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const JSONValue* keys = step.property("keys");
    if (const JSONValue::Array* elements = keys ? keys->asArray() : nullptr) {
        std::string joined;
        bool first = true;
        for (const JSONValue& element : *elements) {
            const std::optional<std::string> text = element.stringValue();
            if (!text) continue; // objects, arrays and nulls
            if (!first) joined += '+';
            first = false;
            joined += *text;
        }
        return joined;
    }
    return runner.text(step, "keys", scope);
}

// Steps made by this system's editor and recorder say "macos"; anything else was made where Control
// is the shortcut key.
bool isMadeHere(const Activity& step) {
    const JSONValue* platform = step.property("platform");
    const std::string* text = platform ? platform->asString() : nullptr;
    return text != nullptr && *text == "macos";
}

bool isKnownKey(std::string_view key) {
    const auto& table = KeyChord::keyCodes();
    return table.find(key) != table.end() || graphemeCount(key) == 1;
}

} // namespace

std::vector<KeyChord> hotkeyChords(const WorkflowRunner& runner, const Activity& step,
                                   const RunScope& scope) {
    const std::string keys = keysText(runner, step, scope);
    const std::string_view trimmed = trimSpaces(keys);
    const bool mapControl = !isMadeHere(step);

    std::vector<KeyChord> chords;
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        const std::size_t comma = std::min(trimmed.find(',', start), trimmed.size());
        const std::string_view piece = trimmed.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty()) continue;
        std::optional<KeyChord> chord = KeyChord::parse(piece);
        if (!chord) continue;
        if (mapControl && chord->modifiers.contains(KeyModifiers::control()) &&
            !chord->modifiers.contains(KeyModifiers::command())) {
            chord->modifiers.rawValue =
                (chord->modifiers.rawValue & ~KeyModifiers::controlRaw) | KeyModifiers::commandRaw;
        }
        chords.push_back(std::move(*chord));
    }

    if (chords.empty()) throw StepFailure("Choose at least one key for the shortcut.");
    for (const KeyChord& chord : chords) {
        if (!isKnownKey(chord.key)) throw StepFailure("Unknown key \u201C" + chord.key + "\u201D.");
    }
    return chords;
}

} // namespace vantrel
