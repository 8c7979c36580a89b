// Platform/RecordEntryResult.h: what the recording's entry form reports: a text to type, or a variable
// with the value to type now.
#pragma once

#include <string>
#include <variant>

namespace vantrel {

/// A text that the user wants typed into the application being recorded, recorded as one type step.
struct RecordEntryText {
    std::string text;
    bool operator==(const RecordEntryText&) const = default;
};

/// A variable: the step records `{{name}}`, and `value` is typed now.
struct RecordEntryVariable {
    std::string name;
    std::string value;
    bool operator==(const RecordEntryVariable&) const = default;
};

/// The submitted result of the entry form; a cancelled form reports no result at all.
using RecordEntryResult = std::variant<RecordEntryText, RecordEntryVariable>;

} // namespace vantrel
