// DataActivities/DataSteps.h: the handlers of the data step families.
#pragma once

namespace vantrel {

class Activity;
class StepHandlers;
class WorkflowRunner;
struct RunScope;

/// string_operation and regex.
void executeText(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// read_file, write_file, list_files, file_operation, json_operation, csv_operation, parse_data.
void executeFileData(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeFileData` for its family and each of those types' own operation for its row.
void registerFileDataSteps(StepHandlers& handlers);
/// list_… and dict_… steps.
void executeCollection(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// datetime_… steps.
void executeDate(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeDate` for its family (the datetime_… types no row names) and each datetime type's
/// own operation for its row.
void registerDateSteps(StepHandlers& handlers);
void executeForEachRow(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// datatable_… steps.
void executeTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeHTTP(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// run_command and run_script.
void executeProcess(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
