// Integrations/IntegrationSteps.h: the handlers of the workbook, database and mail steps.
#pragma once

namespace vantrel {

class Activity;
class StepHandlers;
class WorkflowRunner;
struct RunScope;

/// excel_read and excel_write (any other type handed here directly writes).
void executeExcel(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeExcel` for its family and each of the two types' own handler for its row.
void registerExcelSteps(StepHandlers& handlers);
void executeDatabase(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// send_email and read_email (any other type handed here directly reads).
void executeMail(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// Registers `executeMail` for its family and each of the two types' own handler for its row.
void registerMailSteps(StepHandlers& handlers);

} // namespace vantrel
