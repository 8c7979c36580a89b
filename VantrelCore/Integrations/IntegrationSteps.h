// Integrations/IntegrationSteps.h: the handlers of the workbook, database and mail steps.
#pragma once

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// excel_read and excel_write.
void executeExcel(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeDatabase(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
/// send_email and read_email.
void executeMail(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
