// App/RunRecord.h: one entry of the run history and its JSON form.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class JSONValue;

/// One finished run: what ran, when, how it ended, how long it took, and the workflow document exactly
/// as it was run, so the run can be repeated after the project changed or was deleted. A plain value.
struct RunRecord {
    /// A canonical UUID (8-4-4-4-12 hexadecimal digits, upper case); a new one by default.
    std::string id = newID();
    /// The name of the workflow that ran.
    std::string name;
    std::chrono::system_clock::time_point startedAt;
    /// "Completed", "Failed" or "Stopped".
    std::string status;
    /// Run time in milliseconds.
    std::int64_t durationMs = 0;
    /// The workflow file's bytes as encoded when the run started.
    std::string workflow;

    friend bool operator==(const RunRecord&, const RunRecord&) = default;

    /// A new random id in the record's form.
    [[nodiscard]] static std::string newID();

    /// Reads one record object of the history file: all six keys are required ("id" a UUID in either
    /// letter case, kept in upper case; "startedAt" as `parseInternetDateTime` reads it; "durationMs" a
    /// whole number; "workflow" standard Base64); other keys are ignored. Nothing when anything is
    /// missing or malformed.
    [[nodiscard]] static std::optional<RunRecord> fromJSON(const JSONValue& value);
    /// Appends the record as a compact JSON object with the keys in field order, "startedAt" in whole
    /// seconds of UTC with "Z", "workflow" in Base64, and every "/" inside a string written "\/".
    void appendJSON(std::string& out) const;
};

/// Reads an ISO 8601 internet date and time: "YYYY-MM-DDTHH:MM:SS", optionally a fraction of a second
/// (one or more digits after "."), then "Z" or a numeric offset ("+HH:MM", "+HHMM" or "+HH"), which is
/// taken away to give the time in UTC. "T" and "Z" may be lower case. Nothing for any other text or
/// for a date or time that does not exist (30 February, hour 24).
[[nodiscard]] std::optional<std::chrono::system_clock::time_point>
parseInternetDateTime(std::string_view text);
/// The time in UTC, whole seconds (the fraction dropped toward the past), as "YYYY-MM-DDTHH:MM:SSZ".
[[nodiscard]] std::string internetDateTimeText(std::chrono::system_clock::time_point time);

} // namespace vantrel
