// Runner/StepReaders.cpp: how step handlers read properties (resolved and plain), resolve placeholders,
// store results and report to the owner.
#include "VantrelCore/Runner/StepReaders.h"

#include "VantrelCore/Runner/RunClock.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

std::optional<double> plainNumber(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    const std::optional<double> number = value ? value->doubleValue() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::optional<std::int64_t> plainInteger(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value ? value->intValue() : std::nullopt;
}

std::optional<std::string> plainString(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value ? value->stringValue() : std::nullopt;
}

bool isTruthy(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    return value && value->boolValue().value_or(false);
}

std::optional<std::string> WorkflowRunner::raw(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (value == nullptr || value->isNull()) return std::nullopt;
    if (value->isObject() || value->isArray()) return value->jsonText();
    return plainText(*value);
}

std::string WorkflowRunner::required(const Activity& step, std::string_view key,
                                     const RunScope& scope) const {
    std::string resolved = scope.variables->resolve(raw(step, key).value_or(""));
    if (!isBlank(resolved)) return resolved;
    throw StepFailure(step.type() + ": " + std::string(key) + " is required.");
}

std::int64_t WorkflowRunner::integer(const Activity& step, std::string_view key, std::int64_t defaultValue,
                                     const RunScope& scope) const {
    const std::string resolved =
        scope.variables->resolve(raw(step, key).value_or(std::to_string(defaultValue)));
    if (const auto value = decimalInteger(trimSpaces(resolved))) return *value;
    // Saved workflows rely on "7.0" and "1e3" reading as integers while " 7.0" is refused.
    if (const auto number = numberFromUntrimmedText(resolved); number && isWholeNumber(*number)) {
        if (const auto whole = truncatedInt64(*number)) return *whole;
    }
    throw StepFailure(std::string(key) + " must be an integer.");
}

std::int64_t WorkflowRunner::nonNegative(const Activity& step, std::string_view key,
                                         std::int64_t defaultValue, const RunScope& scope) const {
    // Unlike `integer`, neither fractions nor exponents are taken, and line breaks are not trimmed.
    const std::optional<std::int64_t> value =
        decimalInteger(trimSpaces(text(step, key, scope, std::to_string(defaultValue))));
    if (!value || *value < 0) throw StepFailure(std::string(key) + " must be a non-negative integer.");
    return *value;
}

bool WorkflowRunner::flag(const Activity& step, std::string_view key) {
    const JSONValue* value = step.property(key);
    if (value == nullptr) return false;
    if (const auto boolean = value->asBool()) return *boolean;
    if (const auto number = value->asNumber()) return *number != 0;
    if (const std::string* text = value->asString()) return lowercased(*text) == "true";
    return false;
}

std::string WorkflowRunner::text(const Activity& step, std::string_view key, const RunScope& scope,
                                 std::string_view fallback) const {
    if (auto value = raw(step, key)) return scope.variables->resolve(*value);
    return scope.variables->resolve(fallback);
}

std::string WorkflowRunner::plainText(const JSONValue& value) {
    return vantrel::plainText(value);
}

std::string WorkflowRunner::numberText(double value) {
    return vantrel::numberText(value);
}

VariableValue WorkflowRunner::output(const Activity& step, VariableValue value, const RunScope& scope) {
    const auto name = raw(step, "saveToVariable");
    if (!name || trimSpaces(*name).empty()) return value;
    store(*name, value, scope);
    return value;
}

void WorkflowRunner::store(std::string_view name, VariableValue value, const RunScope& scope) {
    // The masked text is one value shared by every masked event.
    static const VariableValue kMasked{std::string(maskedValue)};
    RunVariables& variables = *scope.variables;
    const RunEvent event = VariableEvent{std::string(name), variables.isSensitive(name) ? kMasked : value};
    variables.set(name, std::move(value));
    send(event);
}

std::vector<std::pair<std::string, std::string>>
WorkflowRunner::visibleVariables(const RunScope& scope) const {
    auto variables = scope.variables->all();
    for (auto& [name, value] : variables) {
        if (scope.variables->isSensitive(name)) value = std::string(maskedValue);
    }
    return variables;
}

std::string WorkflowRunner::substitute(std::string_view text) const {
    return m_variables->resolve(text);
}

std::string WorkflowRunner::masked(std::string_view text) const {
    std::vector<std::string> secrets = m_variables->sensitiveValues();
    for (const RunVariables* store : m_activeStores) {
        if (store == m_variables.get()) continue;
        auto more = store->sensitiveValues();
        secrets.insert(secrets.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
    }
    // Every occurrence of every secret in the text as given, overlaps included. Overlapping
    // occurrences become one mask, so no part of a secret shows and no mask is masked again.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const std::string& secret : secrets) {
        for (std::size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, at + 1))
            spans.emplace_back(at, at + secret.size());
    }
    if (spans.empty()) return std::string(text);
    std::sort(spans.begin(), spans.end());
    std::string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t i = 0; i < spans.size();) {
        const std::size_t begin = spans[i].first;
        std::size_t end = spans[i].second;
        for (++i; i < spans.size() && spans[i].first < end; ++i)
            end = std::max(end, spans[i].second);
        result.append(text.substr(copied, begin - copied));
        result.append(maskedValue);
        copied = end;
    }
    result.append(text.substr(copied));
    return result;
}

void WorkflowRunner::send(const RunEvent& event) {
    if (m_onEvent) m_onEvent(event);
}

void WorkflowRunner::emit(const RunEvent& event) {
    if (!m_onEvent) return;
    if (const auto* logEvent = std::get_if<LogEvent>(&event)) {
        m_onEvent(LogEvent{masked(logEvent->text), logEvent->level});
        return;
    }
    if (const auto* finished = std::get_if<StepFinishedEvent>(&event);
        finished != nullptr && finished->outcome.kind == StepOutcome::Kind::failed) {
        m_onEvent(StepFinishedEvent{finished->id, StepOutcome::failed(masked(finished->outcome.message))});
        return;
    }
    m_onEvent(event);
}

void WorkflowRunner::log(std::string_view text, LogLevel level) {
    emit(LogEvent{std::string(text), level});
}

std::stop_token WorkflowRunner::stopToken() const {
    return m_stepStops.empty() ? m_runStop.get_token() : m_stepStops.back().get_token();
}

void WorkflowRunner::sleep(std::chrono::milliseconds delay) const {
    m_clock->sleep(delay, stopToken());
}

std::chrono::steady_clock::time_point WorkflowRunner::now() const {
    return m_clock->now();
}

} // namespace vantrel
