// Views/Editor/VariablesDockLogic.cpp: new names, the name filter and the dock's edits.
#include "Views/Editor/VariablesDockLogic.h"

#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Support/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>
#include <unordered_set>

namespace vantrel {
namespace {

// Letters are judged by the Alphabetic property and numbers by having a numeric type, as a
// character's letter and number tests are.
bool isKeptFirstCodePoint(UChar32 c) {
    return c == '_' || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The entry's id once it has one stored, when the row still shows it; nothing otherwise.
std::optional<std::string> identifiedRow(Workflow& workflow, const VariableRowKey& row) {
    const std::vector<WorkflowVariable> variables = workflow.variables();
    if (row.index >= variables.size() || variables[row.index].id != row.id) return std::nullopt;
    return workflow.identifyVariable(row.index);
}

} // namespace

std::string nextVariableName(const std::vector<WorkflowVariable>& variables) {
    std::unordered_set<std::string> taken;
    for (const WorkflowVariable& variable : variables)
        taken.insert(lowercased(variable.name));
    for (std::size_t n = 1;; ++n) {
        std::string name = "variable" + std::to_string(n);
        if (!taken.contains(name)) return name;
    }
}

std::string filteredVariableName(std::string_view text) {
    const std::string valid = decodeUTF8Lossy(text);
    const std::vector<std::size_t> bounds = graphemeBoundaries(valid);
    std::string kept;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view character(valid.data() + bounds[i], bounds[i + 1] - bounds[i]);
        UChar32 first = 0;
        std::int32_t offset = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(character.data()), offset,
                static_cast<std::int32_t>(character.size()), first);
        if (first >= 0 && isKeptFirstCodePoint(first)) kept += character;
    }
    return kept;
}

void addVariable(Workflow& workflow) {
    workflow.setVariable(nextVariableName(workflow.variables()), "");
}

void renameVariable(Workflow& workflow, const VariableRowKey& row, std::string_view typed) {
    if (auto id = identifiedRow(workflow, row))
        workflow.updateVariable(*id, filteredVariableName(typed), std::nullopt);
}

void setVariableValue(Workflow& workflow, const VariableRowKey& row, std::string_view value) {
    if (auto id = identifiedRow(workflow, row)) workflow.updateVariable(*id, std::nullopt, value);
}

void deleteVariable(Workflow& workflow, const VariableRowKey& row) {
    if (auto id = identifiedRow(workflow, row)) workflow.removeVariable(*id);
}

} // namespace vantrel
