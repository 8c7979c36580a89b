// DataActivities/FileDataSteps.cpp: the file and data family: each type's operation, registered for
// its row.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/FileDataInternal.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

namespace vantrel {

namespace {

constexpr TypeHandler kFileDataTypes[] = {
    {"read_file", executeReadFile},           {"write_file", executeWriteFile},
    {"list_files", executeListFiles},         {"file_operation", executeFileOperation},
    {"json_operation", executeJSONOperation}, {"csv_operation", executeCSVOperation},
    {"parse_data", executeParseData},
};

} // namespace

void executeFileData(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const StepFunction operation = handlerOf(kFileDataTypes, step.type());
    if (operation == nullptr) throw StepFailure("Unknown file/data activity.");
    operation(runner, step, scope);
}

void registerFileDataSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::fileData, executeFileData);
    handlers.set(kFileDataTypes);
}

} // namespace vantrel
