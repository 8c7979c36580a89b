// DataActivities/DataSteps.h: the handlers of the data step families.
#pragma once

namespace vantrel {

class Activity;
class StepHandlers;
class WorkflowRunner;
struct RunScope;

/// string_operation and regex (any other type handed here directly takes the regex operations).
void executeText(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeText` for its family and each text type's own operation for its row.
void registerTextSteps(StepHandlers& handlers);
/// read_file, write_file, list_files, file_operation, json_operation, csv_operation, parse_data.
void executeFileData(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeFileData` for its family and each of those types' own operation for its row.
void registerFileDataSteps(StepHandlers& handlers);
/// list_… and dict_… steps: a list_… type no row names fails after loading its list, any other after
/// loading its dictionary and reading its key.
void executeCollection(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeCollection` for its family (the list_… and dict_… types no row names) and each list
/// and dictionary type's own operation for its row.
void registerCollectionSteps(StepHandlers& handlers);
/// datetime_… steps.
void executeDate(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeDate` for its family (the datetime_… types no row names) and each datetime type's
/// own operation for its row.
void registerDateSteps(StepHandlers& handlers);
void executeForEachRow(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// datatable_… steps: a type no row names fails after loading its table.
void executeTable(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeTable` for its family (the datatable_… types no row names) and each table type's own
/// operation for its row.
void registerTableSteps(StepHandlers& handlers);
void executeHTTP(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// run_command and run_script (any other type handed here directly runs as a script).
void executeProcess(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeProcess` for its family and each of the two types' own handler for its row.
void registerProcessSteps(StepHandlers& handlers);

} // namespace vantrel
