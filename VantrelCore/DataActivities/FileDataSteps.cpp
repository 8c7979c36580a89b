// DataActivities/FileDataSteps.cpp: the handler of the file and data family: hands each step to its
// operation.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void executeFileData(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string type = step.type();
    if (type == "read_file") {
        executeReadFile(runner, step, scope);
    } else if (type == "write_file") {
        executeWriteFile(runner, step, scope);
    } else if (type == "list_files") {
        executeListFiles(runner, step, scope);
    } else if (type == "file_operation") {
        executeFileOperation(runner, step, scope);
    } else if (type == "json_operation") {
        executeJSONOperation(runner, step, scope);
    } else if (type == "csv_operation") {
        executeCSVOperation(runner, step, scope);
    } else if (type == "parse_data") {
        executeParseData(runner, step, scope);
    } else {
        throw StepFailure("Unknown file/data activity.");
    }
}

} // namespace vantrel
