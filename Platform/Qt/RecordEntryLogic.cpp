// Platform/Qt/RecordEntryLogic.cpp: the entry form's rules.
#include "Platform/Qt/RecordEntryLogic.h"

#include "VantrelCore/Support/Text.h"

#include <algorithm>

namespace vantrel {

namespace {
bool isASCIILetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isASCIIDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

bool isValidVariableName(std::string_view name) {
    // Byte by byte is exact here: every accepted character is ASCII, and a byte of a multi-byte
    // character is never an ASCII letter, digit or underscore.
    const std::string_view trimmed = trimSpaces(name);
    if (trimmed.empty()) return false;
    if (!isASCIILetter(trimmed.front()) && trimmed.front() != '_') return false;
    return std::all_of(trimmed.begin(), trimmed.end(),
                       [](char c) { return isASCIILetter(c) || isASCIIDigit(c) || c == '_'; });
}

bool showsNameWarning(std::string_view name) {
    return !trimSpaces(name).empty() && !isValidVariableName(name);
}

QString submitLabel(bool variableMode) {
    return variableMode ? QStringLiteral("Use this variable") : QStringLiteral("Use this text");
}

bool canSubmit(const RecordEntryForm& form) {
    return form.variableMode ? isValidVariableName(form.name) : !form.text.empty();
}

std::optional<RecordEntryResult> submitResult(const RecordEntryForm& form) {
    if (!canSubmit(form)) return std::nullopt;
    if (form.variableMode) return RecordEntryVariable{std::string(trimSpaces(form.name)), form.value};
    return RecordEntryText{form.text};
}

std::vector<std::string> quickChoices(const std::vector<std::string>& knownVariables) {
    const auto count = std::min(knownVariables.size(), kQuickChoiceLimit);
    return {knownVariables.begin(), knownVariables.begin() + static_cast<std::ptrdiff_t>(count)};
}

} // namespace vantrel
