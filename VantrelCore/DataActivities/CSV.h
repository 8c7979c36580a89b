// DataActivities/CSV.h: the CSV reader and the field quoting of the CSV writer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::CSV {

/// One record of fields; records may differ in width.
using Row = std::vector<std::string>;

/// Reads CSV text as user-perceived characters: a quote or delimiter with a combining mark attached is
/// an ordinary character, and CR LF is one line break. A quote at the start of a field opens a quoted
/// field, which may hold delimiters, line breaks and doubled quotes; text after its closing quote joins
/// the same field. CR, LF and CR LF end a record. Fields are never trimmed. A line with no characters
/// gives no record; a line holding one empty quoted field is a record of one empty field.
/// `delimiter` is not empty and holds no double quote, CR or LF.
/// Throws StepFailure "CSV has an unclosed quoted field.".
[[nodiscard]] std::vector<Row> parse(std::string_view text, std::string_view delimiter);

/// As `parse`, handing each record to `sink` as soon as it is read instead of collecting them. When the
/// text has an unclosed quoted field, the records before it have been handed over before the failure.
void parse(std::string_view text, std::string_view delimiter, const std::function<void(Row&&)>& sink);

/// Appends the field between double quotes, each double quote inside doubled.
void appendQuoted(std::string& out, std::string_view field);

} // namespace vantrel::CSV
