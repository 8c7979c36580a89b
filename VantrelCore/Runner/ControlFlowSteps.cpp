// Runner/ControlFlowSteps.cpp: if, loop and try_catch steps.
#include "VantrelCore/Runner/Conditions.h"
#include "VantrelCore/Runner/LoopIteration.h"
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"

#include <chrono>
#include <limits>

namespace vantrel {

namespace {

enum class LoopMode { count, collection, condition, infinite };

} // namespace

void executeIf(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string name = runner.required(step, "variable", scope);
    const std::optional<std::string> left = scope.variables->get(name);
    if (!left) throw StepFailure("Unknown condition variable '" + name + "'.");
    const std::string op = runner.text(step, "operator", scope, "equals");
    const std::string right = runner.text(step, "value", scope);
    const bool holds = compare(*left, op, right);
    runner.log("If " + name + ": " + (holds ? "Then" : "Else"), LogLevel::debug);
    runner.executeList(step.children(holds ? "thenBranch" : "elseBranch"), scope);
}

void executeLoop(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string loopType = runner.text(step, "loopType", scope, "count");
    LoopMode mode = LoopMode::count;
    std::int64_t iterations = std::numeric_limits<std::int64_t>::max();
    JSONValue::Array elements;
    if (loopType == "count") {
        const std::optional<std::int64_t> count = decimalInteger(runner.text(step, "count", scope, "5"));
        if (!count || *count < 0) throw StepFailure("Loop count must be a nonnegative integer.");
        iterations = *count;
    } else if (loopType == "collection") {
        mode = LoopMode::collection;
        std::string source = runner.required(step, "collection", scope);
        if (std::optional<std::string> named = scope.variables->get(source)) source = std::move(*named);
        try {
            JSONValue parsed = JSONValue::parse(source);
            JSONValue::Array* array = parsed.asArray();
            if (array == nullptr) throw StepFailure("Collection must be a JSON array.");
            elements = std::move(*array);
        } catch (const JSONParseError&) {
            throw StepFailure("Collection must be a JSON array.");
        }
        iterations = static_cast<std::int64_t>(elements.size());
    } else if (loopType == "condition") {
        mode = LoopMode::condition;
    } else if (loopType == "infinite") {
        mode = LoopMode::infinite;
    } else {
        throw StepFailure("Unknown loop type.");
    }
    if (iterations == 0) return;

    RunScope loopScope = scope;
    loopScope.loopDepth = scope.loopDepth + 1;
    const std::vector<Activity> body = step.scopeChildren();

    for (std::int64_t index = 0;;) {
        throwIfStopped(runner.stopToken());
        if (mode == LoopMode::condition &&
            !whileCondition(runner.required(step, "condition", scope), *scope.variables)) {
            return;
        }
        if (mode == LoopMode::collection) {
            runner.store(runner.text(step, "itemVariable", scope, "item"),
                         WorkflowRunner::plainText(elements[static_cast<std::size_t>(index)]), scope);
        }
        if (!runLoopPass(runner, body, loopScope)) return;
        runner.sleep(std::chrono::milliseconds(1));
        ++index;
        if (index == iterations) return;
    }
}

void executeTryCatch(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string action = runner.text(step, "catchAction", scope, "continue");
    if (action != "continue" && action != "retry" && action != "stop")
        throw StepFailure("Unknown catch action.");
    std::int64_t maxRetries = 0;
    if (action == "retry") {
        maxRetries = 3;
        const JSONValue* stored = step.property("maxRetries");
        if (const std::optional<std::int64_t> value = stored ? stored->intValue() : std::nullopt)
            maxRetries = *value;
        if (maxRetries < 0 || maxRetries > 100) throw StepFailure("Max retries must be between 0 and 100.");
    }
    const std::vector<Activity> tryBlock = step.children("tryBlock");
    const std::vector<Activity> catchBlock = step.children("catchBlock");

    for (std::int64_t attempt = 0;; ++attempt) {
        throwIfStopped(runner.stopToken());
        std::exception_ptr failure;
        // Cancelled and LoopSignal are not exceptions of this kind: they pass through to the run and
        // the enclosing loop, and the catch list does not run for them.
        try {
            runner.executeList(tryBlock, scope);
            return;
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        const std::string errorVariable = runner.text(step, "errorVariable", scope);
        if (!errorVariable.empty()) runner.store(errorVariable, WorkflowRunner::describe(failure), scope);
        runner.executeList(catchBlock, scope);
        if (action == "continue") return;
        if (action == "stop" || attempt >= maxRetries) std::rethrow_exception(failure);
    }
}

} // namespace vantrel
