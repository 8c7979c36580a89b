// DataActivities/TextSteps.cpp: string_operation and regex steps.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/RegexSupport.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

namespace vantrel {
namespace {

std::string split(std::string_view input, std::string_view delimiter) {
    JSONValue::Array pieces;
    std::size_t from = 0;
    for (std::size_t at = input.find(delimiter); at != std::string_view::npos;
         at = input.find(delimiter, from)) {
        pieces.emplace_back(input.substr(from, at - from));
        from = at + delimiter.size();
    }
    pieces.emplace_back(input.substr(from));
    return JSONValue(std::move(pieces)).jsonText();
}

std::string textOperation(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string input = runner.text(step, "input", scope);
    const std::string operation = runner.text(step, "operation", scope, "concat");
    if (operation == "concat") return input + runner.text(step, "append", scope);
    if (operation == "split") {
        const std::string delimiter = runner.text(step, "delimiter", scope, ",");
        if (delimiter.empty()) throw StepFailure("Split delimiter must not be empty.");
        return split(input, delimiter);
    }
    if (operation == "replace") {
        const std::string find = runner.text(step, "find", scope);
        if (find.empty()) throw StepFailure("Find text must not be empty.");
        return replacingAll(input, find, runner.text(step, "replaceWith", scope));
    }
    if (operation == "substring") {
        const auto start = static_cast<std::uint64_t>(runner.nonNegative(step, "start", 0, scope));
        const auto length = static_cast<std::uint64_t>(runner.nonNegative(step, "length", 10, scope));
        const std::uint64_t units = utf16Length(input);
        if (start > units || length > units - start)
            throw StepFailure("Substring must stay inside the input.");
        return utf16Slice(input, start, length);
    }
    if (operation == "trim") return std::string(trimWhitespace(input));
    if (operation == "uppercase") return uppercased(input);
    if (operation == "lowercase") return lowercased(input);
    if (operation == "length") return std::to_string(utf16Length(input));
    throw StepFailure("Unknown string operation '" + operation + "'.");
}

std::string regexOperation(const WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::unique_ptr<icu::RegexPattern> pattern = compileRegex(runner.text(step, "pattern", scope));
    if (!pattern) throw StepFailure("The regular expression is not valid.");
    const icu::UnicodeString input = toICU(runner.text(step, "input", scope));
    const std::string operation = runner.text(step, "operation", scope, "match");
    const std::stop_token stop = runner.stopToken();
    if (operation == "match") {
        std::string first;
        forEachMatch(*pattern, input, stop, [&](const icu::RegexMatcher& match) {
            UErrorCode status = U_ZERO_ERROR;
            first = fromICU(match.group(status));
            return false;
        });
        return first;
    }
    if (operation == "test") {
        bool found = false;
        forEachMatch(*pattern, input, stop, [&](const icu::RegexMatcher&) {
            found = true;
            return false;
        });
        return found ? "true" : "false";
    }
    if (operation == "replace") {
        const icu::UnicodeString replacement = toICU(runner.text(step, "replaceWith", scope));
        return fromICU(replaceAll(*pattern, input, replacement, stop));
    }
    if (operation == "match_all") {
        JSONValue::Array matches;
        forEachMatch(*pattern, input, stop, [&](const icu::RegexMatcher& match) {
            UErrorCode status = U_ZERO_ERROR;
            matches.emplace_back(fromICU(match.group(status)));
            return true;
        });
        return JSONValue(std::move(matches)).jsonText();
    }
    throw StepFailure("Unknown regex operation.");
}

// Each operation's text becomes the step's output.
template <std::string (*operation)(const WorkflowRunner&, const Activity&, const RunScope&)>
void withTextOutput(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    runner.output(step, operation(runner, step, scope), scope);
}

constexpr TypeHandler kTextTypes[] = {
    {"string_operation", withTextOutput<textOperation>},
    {"regex", withTextOutput<regexOperation>},
};

} // namespace

void executeText(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    // A type handed here directly that is not a text operation takes the regular-expression operations.
    handlerOf(kTextTypes, step.type(), withTextOutput<regexOperation>)(runner, step, scope);
}

void registerTextSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::text, executeText);
    handlers.set(kTextTypes);
}

} // namespace vantrel
