// Views/Editor/StepEditorLogic.cpp: the bindings, the patches and the rows of the step editor.
#include "Views/Editor/StepEditorLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/RecordingAssembler.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

using Options = std::vector<ActivityField::Option>;

// A finite decimal number as people type it: an optional sign, digits with an optional fraction (at
// least one digit in all) and an optional exponent. The wider reader of `numberFromText` also takes
// "nan", "inf" and hexadecimal floats, which a typed field must keep as text: a NaN in a step makes
// every later save of the project fail.
bool isDecimalNumberText(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

StepPatch propertyPatch(std::string_view key, JSONValue value) {
    StepPatch patch;
    patch.properties.emplace_back(std::string(key), std::move(value));
    return patch;
}

// Row builders. Every hand-built text row reads with the empty text as fallback.
EditorRow textRow(std::string_view label, std::string_view key, std::string_view placeholder = {},
                  TextShape shape = TextShape::line) {
    EditorRow row;
    row.kind = RowKind::textField;
    row.label = label;
    row.binding = {BindingKind::text, std::string(key), {}};
    row.placeholder = placeholder;
    row.shape = shape;
    return row;
}

EditorRow numberRow(std::string_view label, std::string_view key, std::string_view placeholder) {
    EditorRow row;
    row.kind = RowKind::numberField;
    row.label = label;
    row.binding = {BindingKind::number, std::string(key), {}};
    row.placeholder = placeholder;
    return row;
}

EditorRow pickerRow(std::string_view label, std::string_view key, std::string_view fallback,
                    Options options) {
    EditorRow row;
    row.kind = RowKind::picker;
    row.label = label;
    row.binding = {BindingKind::text, std::string(key), std::string(fallback)};
    row.options = std::move(options);
    return row;
}

EditorRow toggleRow(std::string_view label, std::string_view key) {
    EditorRow row;
    row.kind = RowKind::toggle;
    row.label = label;
    row.binding = {BindingKind::flag, std::string(key), {}};
    return row;
}

EditorRow helpRow(std::string_view text, int size = 11, int above = 0, int below = 0) {
    EditorRow row;
    row.kind = RowKind::help;
    row.label = text;
    row.textSize = size;
    row.paddingAbove = above;
    row.paddingBelow = below;
    return row;
}

EditorRow descriptionRow(std::string_view label) {
    EditorRow row;
    row.kind = RowKind::description;
    row.label = label;
    row.binding = {BindingKind::description, {}, {}};
    return row;
}

EditorRow pickButtonRow(bool hasElement) {
    EditorRow row;
    row.kind = RowKind::pickButton;
    row.label = hasElement ? "Pick again" : "Pick target";
    return row;
}

bool hasElement(const Activity& step) {
    return ElementSnapshot::from(step).has_value();
}

void addTargetBlock(std::vector<EditorRow>& rows, const Activity& step, bool canPickTarget) {
    const bool recorded = hasElement(step);
    if (canPickTarget) rows.push_back(pickButtonRow(recorded));
    if (recorded) {
        rows.push_back(descriptionRow("Target"));
        rows.push_back(numberRow("Wait for target (ms)", "timeout", "5000"));
        rows.push_back(toggleRow("If not found, click the recorded position", "allowFallbackCoordinates"));
        return;
    }
    EditorRow point;
    point.kind = RowKind::pointFields;
    point.label = "Position (x, y)";
    point.binding = {BindingKind::number, "x", {}};
    point.placeholder = "X";
    point.second = {BindingKind::number, "y", {}};
    point.secondPlaceholder = "Y";
    rows.push_back(std::move(point));
}

void addGenericRows(std::vector<EditorRow>& rows, const std::string& type, const ActivityCatalog& catalog) {
    for (const ActivityField& field : ActivityFields::fields(type, catalog)) {
        switch (field.kind) {
        case ActivityField::Kind::text:
        case ActivityField::Kind::multiline:
            rows.push_back(
                textRow(field.label, field.key, field.placeholder,
                        field.kind == ActivityField::Kind::text ? TextShape::line : TextShape::multiline));
            break;
        case ActivityField::Kind::number: {
            EditorRow row = textRow(field.label, field.key, field.placeholder);
            row.binding.kind = BindingKind::numberText;
            rows.push_back(std::move(row));
            break;
        }
        case ActivityField::Kind::boolean:
            rows.push_back(toggleRow(field.label, field.key));
            break;
        case ActivityField::Kind::code: {
            EditorRow row = textRow(field.label, field.key, field.placeholder, TextShape::code);
            row.binding.kind = BindingKind::rawText;
            rows.push_back(std::move(row));
            break;
        }
        case ActivityField::Kind::options:
            rows.push_back(pickerRow(field.label, field.key,
                                     field.options.empty() ? std::string() : field.options.front().value,
                                     field.options));
            break;
        }
        if (!field.help.empty()) rows.push_back(helpRow(field.help, 11, -4, 6));
    }
}

// The form the table names for the type. Every form is a case here and there is no default, so a form
// added to the table without its rows does not compile.
void addFormRows(std::vector<EditorRow>& rows, const Activity& step, const StepType& type, bool canPickTarget,
                 const ActivityCatalog& catalog) {
    switch (type.editorForm) {
    case EditorForm::generic:
        if (type.isTargeted) addTargetBlock(rows, step, canPickTarget);
        addGenericRows(rows, step.type(), catalog);
        break;
    case EditorForm::click:
        rows.push_back(pickerRow("Click", "clickType", "left", clickOptions()));
        addTargetBlock(rows, step, canPickTarget);
        break;
    case EditorForm::type: {
        if (readBool(step, "sensitive")) {
            rows.push_back(
                helpRow("Secure text is not recorded. Keep this step off, or replace it with a Type "
                        "step that uses a variable.",
                        12));
        } else {
            rows.push_back(textRow("Text", "text", "Text", TextShape::multiline));
            rows.push_back(helpRow("Use {{name}} to insert a variable."));
        }
        rows.push_back(pickerRow("Typing", "typingMode", "instant", typingOptions()));
        rows.push_back(toggleRow("Clear the field first", "clearBefore"));
        rows.push_back(textRow("Then press (optional)", "hotkeyAfter", "enter"));
        const bool recorded = hasElement(step);
        if (recorded)
            rows.push_back(descriptionRow("Field"));
        else
            rows.push_back(
                helpRow("Types into the field that has focus. Pick a field to make it reliable.", 11, 0, 6));
        if (canPickTarget) rows.push_back(pickButtonRow(recorded));
        break;
    }
    case EditorForm::hotkey:
        rows.push_back(textRow("Keys", "keys", "cmd+s"));
        rows.push_back(
            helpRow("Examples: cmd+s, shift+cmd+z, enter, escape, tab. Separate several with commas."));
        break;
    case EditorForm::scroll:
        rows.push_back(pickerRow("Direction", "direction", "down", directionOptions()));
        if (step.property("macPixelDelta") != nullptr)
            rows.push_back(numberRow("Distance (points)", "macPixelDelta", "0"));
        else
            rows.push_back(numberRow("Lines", "amount", "3"));
        addTargetBlock(rows, step, canPickTarget);
        break;
    case EditorForm::hover:
        rows.push_back(numberRow("Hold (ms)", "duration", "500"));
        addTargetBlock(rows, step, canPickTarget);
        break;
    case EditorForm::delay:
        rows.push_back(numberRow("Duration (ms)", "duration", "1000"));
        break;
    case EditorForm::openApplication:
        rows.push_back(textRow("App name, bundle id or path", "path", "Text Editor"));
        rows.push_back(textRow("Arguments", "arguments"));
        break;
    case EditorForm::closeApplication:
        rows.push_back(textRow("App name", "processName", "Text Editor"));
        rows.push_back(textRow("\u2026or window title", "windowTitle"));
        rows.push_back(pickerRow("Close", "closeMethod", "graceful", closeOptions()));
        break;
    case EditorForm::focusWindow:
    case EditorForm::waitWindow:
        rows.push_back(textRow("Window title", "windowTitle"));
        rows.push_back(pickerRow("Match", "matchType", "contains", matchOptions()));
        if (type.editorForm == EditorForm::waitWindow)
            rows.push_back(numberRow("Timeout (ms)", "timeout", "30000"));
        break;
    case EditorForm::navigateURL:
        rows.push_back(textRow("URL", "url", "https://"));
        rows.push_back(helpRow(
            "Inside Open Browser this navigates that browser; on its own it opens your default browser."));
        break;
    case EditorForm::setVariable:
        rows.push_back(textRow("Variable", "variableName", "name"));
        rows.push_back(textRow("Value", "value"));
        break;
    case EditorForm::clipboard: {
        rows.push_back(pickerRow("Action", "action", "get", clipboardOptions()));
        const JSONValue* action = step.property("action");
        const std::optional<std::string> actionText = action ? action->stringValue() : std::nullopt;
        if (actionText == "set")
            rows.push_back(textRow("Text", "text"));
        else
            rows.push_back(textRow("Save to variable", "saveToVariable", "clipboard"));
        break;
    }
    case EditorForm::messageBox:
        rows.push_back(textRow("Title", "title", "Orvo Vantrel"));
        rows.push_back(textRow("Message", "message", {}, TextShape::multiline));
        break;
    case EditorForm::log:
        rows.push_back(textRow("Message", "message"));
        break;
    case EditorForm::comment:
        rows.push_back(textRow("Text", "text", {}, TextShape::multiline));
        break;
    }
}

} // namespace

void applyPatch(Activity& step, const StepPatch& patch) {
    if (patch.name) step.setName(*patch.name);
    for (const auto& [key, value] : patch.properties)
        step.setProperty(key, value);
}

bool changesStep(const Activity& step, const StepPatch& patch) {
    if (patch.name) {
        const JSONValue* name = step.raw().find("name");
        if (!name || !(*name == JSONValue(*patch.name))) return true;
    }
    const JSONObject properties = step.properties();
    for (const auto& [key, value] : patch.properties) {
        const JSONValue* stored = properties.find(key);
        if (!stored || !(*stored == value)) return true;
    }
    return false;
}

bool applyStepPatch(StepList& steps, std::string_view stepId, const StepPatch& patch) {
    return modifyStep(steps, stepId, [&](Activity& step) { applyPatch(step, patch); });
}

std::string readName(const Activity& step) {
    return step.name();
}

std::string readText(const Activity& step, std::string_view key, std::string_view fallback) {
    std::optional<std::string> text = plainString(step, key);
    return text ? std::move(*text) : std::string(fallback);
}

double readNumber(const Activity& step, std::string_view key) {
    return plainNumber(step, key).value_or(0);
}

std::string readNumberText(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (!value) return {};
    if (const std::optional<double> number = value->asNumber()) return numberToText(*number);
    return value->stringValue().value_or(std::string());
}

std::string readRawText(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (!value || value->isNull()) return {};
    if (const std::string* text = value->asString()) return *text;
    return value->jsonText();
}

bool readBool(const Activity& step, std::string_view key) {
    return isTruthy(step, key);
}

std::optional<std::string> readElementDescription(const Activity& step) {
    const std::optional<ElementSnapshot> element = ElementSnapshot::from(step);
    if (!element) return std::nullopt;
    return RecordingAssembler::describe(*element);
}

StepPatch writeName(std::string_view text) {
    StepPatch patch;
    patch.name = std::string(text);
    return patch;
}

StepPatch writeText(std::string_view key, std::string_view text) {
    return propertyPatch(key, JSONValue(text));
}

StepPatch writeNumber(std::string_view key, double value) {
    if (!std::isfinite(value)) return {};
    StepPatch patch = propertyPatch(key, JSONValue(value));
    if (key == "macPixelDelta")
        patch.properties.emplace_back("amount", std::max(1.0, std::round(value / 10)));
    return patch;
}

StepPatch writeNumberText(std::string_view key, std::string_view text) {
    const std::string_view trimmed = trimSpaces(text);
    if (isDecimalNumberText(trimmed)) {
        if (const std::optional<double> number = numberFromText(trimmed); number && std::isfinite(*number))
            return propertyPatch(key, JSONValue(*number));
    }
    return propertyPatch(key, JSONValue(text));
}

StepPatch writeRawText(std::string_view key, std::string_view text) {
    return propertyPatch(key, JSONValue(text));
}

StepPatch writeBool(std::string_view key, bool value) {
    return propertyPatch(key, JSONValue(value));
}

std::string readBindingText(const Activity& step, const Binding& binding) {
    switch (binding.kind) {
    case BindingKind::name:
        return readName(step);
    case BindingKind::text:
        return readText(step, binding.key, binding.fallback);
    case BindingKind::numberText:
        return readNumberText(step, binding.key);
    case BindingKind::rawText:
        return readRawText(step, binding.key);
    case BindingKind::description:
        return readElementDescription(step).value_or(std::string());
    case BindingKind::number:
        return numberToText(readNumber(step, binding.key));
    case BindingKind::flag:
        return readBool(step, binding.key) ? "true" : "false";
    case BindingKind::none:
        break;
    }
    return {};
}

StepPatch writeBindingText(const Binding& binding, std::string_view text) {
    switch (binding.kind) {
    case BindingKind::name:
        return writeName(text);
    case BindingKind::text:
        return writeText(binding.key, text);
    case BindingKind::numberText:
        return writeNumberText(binding.key, text);
    case BindingKind::rawText:
        return writeRawText(binding.key, text);
    case BindingKind::number:
    case BindingKind::flag:
    case BindingKind::description:
    case BindingKind::none:
        break;
    }
    return {};
}

const Options& clickOptions() {
    static const Options options = ActivityFields::options(
        {{"left", "Left"}, {"double", "Double"}, {"right", "Right"}, {"middle", "Middle"}});
    return options;
}

const Options& typingOptions() {
    static const Options options = ActivityFields::options(
        {{"instant", "Instant"}, {"type", "Like a person"}, {"slow", "Slow"}, {"clipboard", "Paste"}});
    return options;
}

const Options& directionOptions() {
    static const Options options =
        ActivityFields::options({{"down", "Down"}, {"up", "Up"}, {"left", "Left"}, {"right", "Right"}});
    return options;
}

const Options& closeOptions() {
    static const Options options =
        ActivityFields::options({{"graceful", "Normally"}, {"force", "Force quit"}});
    return options;
}

const Options& clipboardOptions() {
    static const Options options =
        ActivityFields::options({{"set", "Copy text to clipboard"}, {"get", "Read clipboard"}});
    return options;
}

const Options& matchOptions() {
    static const Options options = ActivityFields::options(
        {{"contains", "Contains"}, {"startsWith", "Starts with"}, {"exact", "Exactly"}});
    return options;
}

std::vector<EditorRow> stepEditorRows(const Activity& step, bool canPickTarget,
                                      const ActivityCatalog& catalog) {
    std::vector<EditorRow> rows;
    EditorRow name = textRow("Name", "name", "Name");
    name.binding.kind = BindingKind::name;
    rows.push_back(std::move(name));

    addFormRows(rows, step, StepTypes::of(step.type()), canPickTarget, catalog);
    rows.push_back(toggleRow("Continue if this step fails", "continueOnError"));
    return rows;
}

std::vector<EditorRow> stepEditorRows(const Activity& step, bool canPickTarget) {
    return stepEditorRows(step, canPickTarget, ActivityCatalog::shared());
}

} // namespace vantrel
