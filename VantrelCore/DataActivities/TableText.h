// DataActivities/TableText.h: a table's JSON text written in one piece by a producer outside the table steps.
#pragma once

#include "VantrelCore/DataActivities/DataTable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// A table's JSON text as one string, with the byte position of each row's opening brace in it.
struct TableText {
    std::string text;
    std::vector<std::size_t> rowStarts;
    /// False when a cell could not be encoded and was written as null, so the text no longer
    /// describes the table exactly.
    bool exact = true;
};

/// The text a table's JSON text starts with, before its first row: {"columns":[...],"rows":[
[[nodiscard]] std::string tableTextHead(const std::vector<std::string>& columns);
/// The text each member of a row starts with in a table's JSON text: the column's JSON name and ":",
/// after "{" for the first column and "," for the others.
[[nodiscard]] std::vector<std::string> rowMemberPrefixes(const std::vector<std::string>& columns);

/// Hands text written in one piece for `*table` (exactly `DataTable::json`, with its row positions) to
/// `WorkflowRunner::output`, as a value that keeps the table together with that text when the text is
/// exact.
void outputTableText(WorkflowRunner& runner, const Activity& step, std::shared_ptr<const DataTable> table,
                     TableText text, const RunScope& scope);

} // namespace vantrel
