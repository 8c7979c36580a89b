// DataActivities/ForEachRow.cpp: the for_each_row loop over the rows of a data table.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Runner/LoopIteration.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace vantrel {

namespace {

// Puts the row and index variables back as they were before the loop on every way out of it (the
// last row, a break, a failure, a stop), straight into the store and without variable events.
class RestoreVariables {
public:
    RestoreVariables(RunVariables& variables, std::string rowName, std::string indexName)
        : m_variables(variables)
        , m_rowName(std::move(rowName))
        , m_indexName(std::move(indexName))
        , m_row(variables.value(m_rowName))
        , m_index(variables.value(m_indexName)) {}
    ~RestoreVariables() {
        restore(m_rowName, m_row);
        restore(m_indexName, m_index);
    }
    RestoreVariables(const RestoreVariables&) = delete;
    RestoreVariables& operator=(const RestoreVariables&) = delete;

private:
    void restore(const std::string& name, std::optional<VariableValue>& saved) {
        if (saved) {
            m_variables.set(name, std::move(*saved));
        } else {
            m_variables.remove(name);
        }
    }

    RunVariables& m_variables;
    std::string m_rowName;
    std::string m_indexName;
    std::optional<VariableValue> m_row;
    std::optional<VariableValue> m_index;
};

} // namespace

void executeForEachRow(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string tableName = runner.required(step, "tableVariable", scope);
    // Loaded once, into a walk of its own: the body may change the table variable without changing the
    // rows visited, and a row the body replaces is not held a second time by the walk once visited.
    DataTable::RowWalk rows(*readTable(tableName, scope));
    const std::string rowVariable = runner.text(step, "rowVariable", scope, "CurrentRow");
    const std::string indexVariable = runner.text(step, "indexVariable", scope, "RowIndex");

    // Compared as the store compares variable names.
    const std::string rowKey = RunVariables::key(rowVariable);
    const std::string indexKey = RunVariables::key(indexVariable);
    const std::string tableKey = RunVariables::key(tableName);
    if (rowVariable.empty() || indexVariable.empty() || rowKey == indexKey || rowKey == tableKey ||
        indexKey == tableKey)
        throw StepFailure("Row and index variables must be distinct from each other and the table variable.");
    if (rows.atEnd()) return;

    RestoreVariables restore(*scope.variables, rowVariable, indexVariable);
    RunScope bodyScope = scope;
    bodyScope.loopDepth = scope.loopDepth + 1;
    const std::vector<Activity> body = step.scopeChildren();

    for (std::size_t index = 0; !rows.atEnd(); ++index) {
        throwIfStopped(runner.stopToken());
        runner.store(rowVariable, rows.next(), scope);
        runner.store(indexVariable, std::to_string(index), scope);
        if (!runLoopPass(runner, body, bodyScope)) return;
        runner.sleep(std::chrono::milliseconds(1));
    }
}

} // namespace vantrel
