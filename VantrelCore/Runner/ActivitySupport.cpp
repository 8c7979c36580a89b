// Runner/ActivitySupport.cpp: the step types this system runs and the findings of the pre-run check.
#include "VantrelCore/Runner/ActivitySupport.h"

#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Runner/StepReaders.h"
#include "VantrelCore/Runner/StepTypes.h"
#include "VantrelCore/Support/ProgramSearch.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <array>
#include <set>

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 4> kBranchKeys = {"thenBranch", "elseBranch", "tryBlock",
                                                         "catchBlock"};

const JSONValue* topLevel(const Activity& step, std::string_view key) {
    return step.raw().find(key);
}

bool isOff(const Activity& step) {
    const JSONValue* disabled = topLevel(step, "isDisabled");
    if (disabled && disabled->boolValue() == true) return true;
    const JSONValue* enabled = topLevel(step, "enabled");
    return enabled && enabled->boolValue() == false;
}

// A coordinate counts when it has a non-zero integer value.
bool hasCoordinate(const Activity& step, std::string_view key) {
    const std::optional<std::int64_t> number = plainInteger(step, key);
    return number && *number != 0;
}

void checkStep(const Activity& step, const StepType& row, int loopDepth, int browserDepth,
               std::vector<RunIssue>& issues) {
    const std::string_view type = row.name;
    // The id, the label and the lower-cased engine are made only when needed: most steps have no
    // finding and no engine, and a long project is checked before every run.
    const auto add = [&](std::string message, bool blocking) {
        const JSONValue* idValue = topLevel(step, "id");
        issues.push_back({idValue ? idValue->stringValue().value_or("") : "", std::move(message), blocking});
    };
    const auto label = [&step] { return ActivitySupport::stepLabel(step); };
    const std::optional<std::string> storedEngine = plainString(step, "selectorEngine");
    const std::string engine =
        storedEngine && !storedEngine->empty() ? lowercased(*storedEngine) : std::string();

    if (const std::optional<std::string> reason = ActivitySupport::windowsOnlyReason(step)) {
        add(label() + ": " + *reason, true);
    }
    if (browserDepth == 0 && (row.family == StepFamily::browserOnly || engine == "browser")) {
        add(label() + " must be inside Open Browser.", true);
    }
    if ((row.family == StepFamily::loopBreak || row.family == StepFamily::loopContinue) && loopDepth == 0)
        add(label() + " must be inside a loop.", true);
    if (row.targetCheck != TargetCheck::none && engine != "ocr" && engine != "browser" && browserDepth == 0 &&
        plainString(step, "platform") != "macos" && !ElementSnapshot::from(step)) {
        if (hasCoordinate(step, "x") || hasCoordinate(step, "y")) {
            add(label() + " was recorded on Windows and will use screen coordinates.", false);
        } else {
            add(label() + " has no desktop target. Pick the target or record it again on this computer.",
                row.targetCheck == TargetCheck::blocks);
        }
    }
    // The last two read fields of one type's own: a secure typing step's text, a variable step's mode.
    if (type == "type" && isTruthy(step, "sensitive") && plainString(step, "text").value_or("").empty()) {
        add(label() + " is a secure field; its text was not recorded. Enter it or keep the step off.", true);
    }
    if (type == "set_variable" && plainString(step, "valueType") == "expression") {
        add(label() + ": expressions are not supported. Use a value with {{variables}} or Math.", true);
    }
}

} // namespace

const std::vector<std::string_view>& ActivitySupport::supported() {
    static const std::vector<std::string_view> types = [] {
        std::vector<std::string_view> names;
        for (const StepType& row : StepTypes::all()) {
            if (row.isSupported) names.push_back(row.name);
        }
        return names;
    }();
    return types;
}

bool ActivitySupport::isSupported(std::string_view type) {
    return StepTypes::isSupported(type);
}

std::vector<RunIssue> ActivitySupport::issues(const Workflow& workflow) {
    std::vector<RunIssue> found;
    walk(workflow.activities, 0, 0, found);
    return found;
}

void ActivitySupport::walk(const std::vector<Activity>& steps, int loopDepth, int browserDepth,
                           std::vector<RunIssue>& issues) {
    for (const Activity& step : steps) {
        if (isOff(step)) continue;
        const JSONValue* typeValue = topLevel(step, "type");
        const std::string type = typeValue ? typeValue->stringValue().value_or("") : "";
        const StepType* row = StepTypes::exact(type);
        if (row == nullptr || !row->isSupported) {
            const JSONValue* idValue = topLevel(step, "id");
            issues.push_back(
                {idValue ? idValue->stringValue().value_or("") : "",
                 stepLabel(step) + " (" + type + ") is not a Vantrel activity. Turn it off to run the rest.",
                 true});
            continue;
        }
        checkStep(step, *row, loopDepth, browserDepth, issues);

        const ChildScope childScope = row->childScope;
        const int bodyLoopDepth = loopDepth + (childScope == ChildScope::loop ? 1 : 0);
        int bodyBrowserDepth = browserDepth;
        if (childScope == ChildScope::application) {
            bodyBrowserDepth = 0;
        } else if (childScope == ChildScope::browser) {
            ++bodyBrowserDepth;
        }
        walk(step.scopeChildren(), bodyLoopDepth, bodyBrowserDepth, issues);
        for (const std::string_view key : kBranchKeys) {
            if (const JSONValue* branch = topLevel(step, key); branch && branch->isArray()) {
                walk(step.children(key), loopDepth, browserDepth, issues);
            }
        }
    }
}

std::optional<std::string> ActivitySupport::windowsOnlyReason(const Activity& step) {
    const std::string type = step.type();
    if (type == "run_script") {
        if (plainString(step, "language").value_or("javascript") == "vbscript") {
            return "VBScript runs only on Windows. Choose Python, JavaScript, AppleScript or Shell.";
        }
    } else if (type == "run_command") {
        if (plainString(step, "shell") == "powershell" && !powerShell())
            return std::string(kPowerShellMissing);
    } else if (type == "database_query") {
        if (plainString(step, "provider").value_or("sqlite") != "sqlite")
            return "Only SQLite databases are supported (same as Windows).";
    }
    return std::nullopt;
}

std::optional<std::string> ActivitySupport::powerShell() {
    return findProgram("pwsh");
}

std::string ActivitySupport::stepLabel(const Activity& step) {
    const std::string name = step.name();
    return "\u201C" + (name.empty() ? step.type() : name) + "\u201D";
}

} // namespace vantrel
