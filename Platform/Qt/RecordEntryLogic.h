// Platform/Qt/RecordEntryLogic.h: the rules of the recording's entry form: the variable-name rule,
// the submit button's label and enablement, the warning, the quick choices and what a submit reports.
#pragma once

#include "Platform/RecordEntryResult.h"

#include <QtCore/QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// What the form holds. The fields of the mode not shown keep their contents and play no part.
struct RecordEntryForm {
    bool variableMode = false;
    std::string text;
    std::string name;
    std::string value;
};

/// At most this many known variables get a quick-choice button.
inline constexpr std::size_t kQuickChoiceLimit = 6;

/// Trimmed of spaces and tabs, the name is an ASCII letter or underscore followed by ASCII letters,
/// digits and underscores (so never empty).
[[nodiscard]] bool isValidVariableName(std::string_view name);
/// The warning shows while the trimmed name is neither empty nor valid.
[[nodiscard]] bool showsNameWarning(std::string_view name);
/// "Use this variable" in variable mode, "Use this text" in text mode.
[[nodiscard]] QString submitLabel(bool variableMode);
/// Variable mode: the name is valid. Text mode: the text is not empty (a text of spaces counts).
[[nodiscard]] bool canSubmit(const RecordEntryForm& form);
/// What a submit reports: nothing when it cannot submit; else the variable with its name trimmed of
/// spaces and tabs and its value as typed, or the text exactly as typed.
[[nodiscard]] std::optional<RecordEntryResult> submitResult(const RecordEntryForm& form);
/// The first six known names, in order.
[[nodiscard]] std::vector<std::string> quickChoices(const std::vector<std::string>& knownVariables);

} // namespace vantrel
