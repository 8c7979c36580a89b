// DataActivities/FileDataSteps.cpp: the handler of the file and data family: hands each step to its
// operation.
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

void WorkflowRunner::executeFileData(const Activity& step, const RunScope& scope) {
    const std::string type = step.type();
    if (type == "read_file") {
        executeReadFile(*this, step, scope);
    } else if (type == "write_file") {
        executeWriteFile(*this, step, scope);
    } else if (type == "list_files") {
        executeListFiles(*this, step, scope);
    } else if (type == "file_operation") {
        executeFileOperation(*this, step, scope);
    } else if (type == "json_operation") {
        executeJSONOperation(*this, step, scope);
    } else if (type == "csv_operation") {
        executeCSVOperation(*this, step, scope);
    } else if (type == "parse_data") {
        executeParseData(*this, step, scope);
    } else {
        throw StepFailure("Unknown file/data activity.");
    }
}

} // namespace vantrel
