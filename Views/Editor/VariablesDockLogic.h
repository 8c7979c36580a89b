// Views/Editor/VariablesDockLogic.h: the variables dock's names and its edits of the declared variables.
#pragma once

#include "VantrelCore/Document/WorkflowVariables.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct Workflow;

/// "variable" followed by the smallest N from 1 that no listed name equals, letter case ignored.
[[nodiscard]] std::string nextVariableName(const std::vector<WorkflowVariable>& variables);

/// The typed name with only letters, numbers (by their Unicode properties) and "_" kept, in order;
/// every other character, spaces and punctuation included, is dropped. A character made of several
/// code points is judged by its first.
[[nodiscard]] std::string filteredVariableName(std::string_view text);

/// Where a dock row's edit lands: the row's place in `Workflow::variables()` and the id the row showed.
/// A variable without a stored id shows its name as id; the place tells it from a namesake.
struct VariableRowKey {
    std::size_t index = 0;
    std::string id;
};

// Each edit below changes nothing when the row no longer shows the variable at its place (the
// workflow changed under it). Before it changes a variable without a stored id, it gives that entry a
// fresh id in the same edit, so the edit reaches that entry alone and the row keeps addressing it while
// its name changes.

/// Adds "variableN" with an empty value.
void addVariable(Workflow& workflow);
/// Stores the filtered name; an empty or repeated name is stored as it is.
void renameVariable(Workflow& workflow, const VariableRowKey& row, std::string_view typed);
/// Stores the value exactly as typed.
void setVariableValue(Workflow& workflow, const VariableRowKey& row, std::string_view value);
/// Removes the variable.
void deleteVariable(Workflow& workflow, const VariableRowKey& row);

} // namespace vantrel
