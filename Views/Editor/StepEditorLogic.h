// Views/Editor/StepEditorLogic.h: the step editor without widgets: which rows a step shows, what each
// control reads from the step and the patch each edit writes.
#pragma once

#include "App/ActivityFields.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/StepTree.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class Activity;
class ActivityCatalog;

/// What one edit in the step editor changes: only the keys that control writes. Hosts apply it to the
/// step's current copy in the store (`applyStepPatch` inside `AppModel::update`), never a whole step
/// the editor kept, so an editor showing an older copy of the step (the same step open twice, an undo,
/// a target picked meanwhile) cannot bring back values changed elsewhere. A plain value.
struct StepPatch {
    /// The step's new top-level name; none leaves the name alone.
    std::optional<std::string> name;
    /// Values stored in the step's "properties" object (created when missing), in this order.
    std::vector<std::pair<std::string, JSONValue>> properties;

    /// True when the patch changes nothing.
    [[nodiscard]] bool empty() const { return !name && properties.empty(); }
    friend bool operator==(const StepPatch&, const StepPatch&) = default;
};

/// Writes the patch into the step: the name at the top level, every property into "properties".
void applyPatch(Activity& step, const StepPatch& patch);
/// True when applying the patch would change the step. The editor leaves a field alone whose text
/// would store what is stored already ("1." typed where 1 is stored), so typing is never undone.
[[nodiscard]] bool changesStep(const Activity& step, const StepPatch& patch);
/// Applies the patch to the step with the id wherever it stands in the tree; false, with nothing
/// changed, when no step has the id (it was removed meanwhile).
bool applyStepPatch(StepList& steps, std::string_view stepId, const StepPatch& patch);

// Bindings: what a control shows of the step and what an edit in it writes. Properties are read from
// "properties" first and from the step's top level second; writes always go into "properties", so a
// value read from the top level is shadowed by the first write.

/// The step's top-level name; the empty text when absent.
[[nodiscard]] std::string readName(const Activity& step);
/// The property as text (a string itself, a number its text, a bool "true"/"false"); `fallback` when
/// the property is missing, an object, an array or null.
[[nodiscard]] std::string readText(const Activity& step, std::string_view key, std::string_view fallback);
/// The property as a number (a number, a bool as 1 or 0, a numeric string after trimming spaces); 0
/// when missing or without a finite number form, as the number fields hold finite values only.
[[nodiscard]] double readNumber(const Activity& step, std::string_view key);
/// The property as number text: empty when missing; a number as integer digits when whole and within
/// the signed 64-bit range, else its shortest round-trip text; any other value its text reading, or the
/// empty text when it has none.
[[nodiscard]] std::string readNumberText(const Activity& step, std::string_view key);
/// The property as raw text: a string itself; empty when missing or null; any other value its compact
/// JSON text (sorted keys, slashes not escaped).
[[nodiscard]] std::string readRawText(const Activity& step, std::string_view key);
/// The property's truth (a bool; a non-zero number; "true", "1" or "yes" in any case); false when
/// missing or without a truth value.
[[nodiscard]] bool readBool(const Activity& step, std::string_view key);
/// The recorded element's description: its label, then " in " and its application when known; none
/// when the step has no recorded element.
[[nodiscard]] std::optional<std::string> readElementDescription(const Activity& step);

/// The text as the step's top-level name (the empty text is stored, not removed).
[[nodiscard]] StepPatch writeName(std::string_view text);
/// The text as a JSON string in the property (the empty text is stored, not removed).
[[nodiscard]] StepPatch writeText(std::string_view key, std::string_view text);
/// The number as a JSON number in the property. For "macPixelDelta" the same patch also stores
/// "amount": the number divided by 10, rounded half away from zero, at least 1. A NaN or an infinity
/// writes nothing (an empty patch): such a number cannot be saved.
[[nodiscard]] StepPatch writeNumber(std::string_view key, double value);
/// Typed number text: trimmed of spaces and tabs (not line breaks), a finite decimal number (optional
/// sign, digits, optional fraction and exponent) is stored as a JSON number; anything else, "nan",
/// "inf", hexadecimal forms and text whose number overflows included, as the untrimmed text in a JSON
/// string (so an emptied field stores the empty string).
[[nodiscard]] StepPatch writeNumberText(std::string_view key, std::string_view text);
/// The text as a JSON string, never parsed.
[[nodiscard]] StepPatch writeRawText(std::string_view key, std::string_view text);
/// A JSON bool in the property.
[[nodiscard]] StepPatch writeBool(std::string_view key, bool value);

/// How a control reads and writes its value.
enum class BindingKind {
    none,        ///< shows nothing of the step
    name,        ///< the top-level name, as text
    text,        ///< `readText` with `fallback` / `writeText`
    number,      ///< `readNumber` / `writeNumber`
    numberText,  ///< `readNumberText` / `writeNumberText`
    rawText,     ///< `readRawText` / `writeRawText`
    flag,        ///< `readBool` / `writeBool`
    description, ///< `readElementDescription`, read only
};

/// One control's binding: its kind, the property key and, for `text`, the fallback shown while the
/// property is missing.
struct Binding {
    BindingKind kind = BindingKind::none;
    std::string key;
    std::string fallback;

    friend bool operator==(const Binding&, const Binding&) = default;
};

/// The text a text-shaped binding (name, text, numberText, rawText, description) shows.
[[nodiscard]] std::string readBindingText(const Activity& step, const Binding& binding);
/// The patch an edit of a text-shaped binding's text writes; empty for `description` and `none`.
[[nodiscard]] StepPatch writeBindingText(const Binding& binding, std::string_view text);

/// What a row of the editor holds.
enum class RowKind {
    textField,   ///< `label` above a text field (`shape`) with `placeholder`
    numberField, ///< `label` above a number field with `placeholder`
    pointFields, ///< `label` above two number fields: `binding` with `placeholder`, `second` with
                 ///< `secondPlaceholder`
    picker,      ///< `label` above a pop-up of `options`, bound as text
    toggle,      ///< a checkbox labelled `label`
    help,        ///< the muted text `label` at `textSize`
    description, ///< `label` above the recorded element's description (at most two lines)
    pickButton,  ///< the pick button titled `label`; calls the host's pick action
};

/// How a text field lays out its text.
enum class TextShape {
    line,      ///< one line
    multiline, ///< grows with its text
    code,      ///< grows with its text, monospaced
};

/// One row of the step editor. Rows hold no values of the step: the controls read those through their
/// bindings, so two steps with equal rows share one form and differ only in what it shows.
struct EditorRow {
    RowKind kind = RowKind::help;
    std::string label;
    Binding binding;
    std::string placeholder;
    TextShape shape = TextShape::line;
    /// The pop-up's (value, label) pairs, in order.
    std::vector<ActivityField::Option> options;
    /// The second number field of `pointFields`.
    Binding second;
    std::string secondPlaceholder;
    /// The pixel size of a `help` row's text.
    int textSize = 11;
    /// Extra space above (negative: closer to the row above) and below the row.
    int paddingAbove = 0;
    int paddingBelow = 0;

    friend bool operator==(const EditorRow&, const EditorRow&) = default;
};

/// The option lists of the hand-built rows, each with its default first in meaning (the default is
/// the fallback of the row's binding, not necessarily the first option).
[[nodiscard]] const std::vector<ActivityField::Option>& clickOptions();
[[nodiscard]] const std::vector<ActivityField::Option>& typingOptions();
[[nodiscard]] const std::vector<ActivityField::Option>& directionOptions();
[[nodiscard]] const std::vector<ActivityField::Option>& closeOptions();
[[nodiscard]] const std::vector<ActivityField::Option>& clipboardOptions();
[[nodiscard]] const std::vector<ActivityField::Option>& matchOptions();

/// The rows of the step's form, in order: the name row; the rows of its type (hand-built for the
/// types with a form of their own, `StepType::editorForm`, or the target block for a targeted type and then
/// the generic rows of `ActivityFields::fields(type, catalog)`); the continue-on-error checkbox.
/// `canPickTarget` says whether the host offers target picking (without it there is no pick button). The type
/// is compared exactly; a missing type reads as the empty text.
[[nodiscard]] std::vector<EditorRow> stepEditorRows(const Activity& step, bool canPickTarget,
                                                    const ActivityCatalog& catalog);
/// The same over the shared catalog.
[[nodiscard]] std::vector<EditorRow> stepEditorRows(const Activity& step, bool canPickTarget);

} // namespace vantrel
