// Runner/VariableSteps.cpp: set_variable, math_operation and get_env steps.
#include "VantrelCore/Runner/RunnerSteps.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <cmath>
#include <random>

namespace vantrel {

namespace {

std::int64_t randomBetween(std::int64_t low, std::int64_t high) {
    // random_device reads the kernel's generator; the distribution handles the full 64-bit span too.
    std::random_device device;
    std::uniform_int_distribution<std::int64_t> distribution(low, high);
    return distribution(device);
}

// Operands are plain decimal numbers: a hexadecimal form is not one, even where the C reader takes it.
std::optional<double> decimalNumber(std::string_view text) {
    const std::string_view trimmed = trimSpaces(text);
    if (trimmed.find_first_of("xX") != std::string_view::npos) return std::nullopt;
    return numberFromText(trimmed);
}

bool isUnary(std::string_view operation) {
    return operation == "round" || operation == "floor" || operation == "ceil" || operation == "abs";
}

} // namespace

void executeSetVariable(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string name = runner.required(step, "variableName", scope);
    const std::string mode = runner.text(step, "valueType", scope, "static");
    if (mode == "static") {
        runner.store(name, runner.text(step, "value", scope), scope);
        return;
    }
    if (mode == "random") {
        const std::optional<std::int64_t> low = decimalInteger(runner.text(step, "min", scope, "0"));
        const std::optional<std::int64_t> high = decimalInteger(runner.text(step, "max", scope, "100"));
        if (!low || !high || *high < *low)
            throw StepFailure("Random bounds must be integers with min <= max.");
        runner.store(name, std::to_string(randomBetween(*low, *high)), scope);
        return;
    }
    throw StepFailure("Set Variable expressions are not supported. Use a static value with {{variable}} "
                      "substitution or Math "
                      "Operation.");
}

void executeMath(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string operation = runner.text(step, "operation", scope, "add");
    // An operand may be a literal, a placeholder or the bare name of a variable.
    const auto operand = [&](std::string_view key) {
        std::string value = runner.text(step, key, scope);
        if (std::optional<std::string> named = scope.variables->get(value)) value = std::move(*named);
        const std::optional<double> number = decimalNumber(value);
        if (!number || !std::isfinite(*number))
            throw StepFailure(std::string(key) + " must be a finite number.");
        return *number;
    };
    const double a = operand("operand1");
    const double b = isUnary(operation) ? 0.0 : operand("operand2");

    double result = 0;
    if (operation == "add") {
        result = a + b;
    } else if (operation == "subtract") {
        result = a - b;
    } else if (operation == "multiply") {
        result = a * b;
    } else if (operation == "divide" || operation == "modulo") {
        if (b == 0) throw StepFailure("Attempted to divide by zero.");
        result = operation == "divide" ? a / b : std::fmod(a, b);
    } else if (operation == "power") {
        result = std::pow(a, b);
    } else if (operation == "round") {
        result = std::round(a);
    } else if (operation == "floor") {
        result = std::floor(a);
    } else if (operation == "ceil") {
        result = std::ceil(a);
    } else if (operation == "abs") {
        result = std::fabs(a);
    } else {
        throw StepFailure("Unknown math operation '" + operation + "'.");
    }
    if (!std::isfinite(result)) throw StepFailure("Math result is not finite.");
    runner.output(step, WorkflowRunner::numberText(result), scope);
}

void executeEnvironment(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string name = runner.required(step, "envName", scope);
    const std::string action = runner.text(step, "action", scope, "get");
    if (action == "get") {
        runner.output(step, getEnvironment(name).value_or(""), scope);
        return;
    }
    if (action == "set") {
        // A name the system refuses leaves the environment as it was; the step still succeeds.
        setEnvironment(name, runner.text(step, "value", scope));
        return;
    }
    throw StepFailure("Unknown environment action.");
}

} // namespace vantrel
