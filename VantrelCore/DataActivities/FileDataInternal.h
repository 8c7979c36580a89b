// DataActivities/FileDataInternal.h: the rules shared by the file, JSON, CSV and XML steps.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

class Activity;
class WorkflowRunner;
struct RunScope;

/// The path rule: the required property, tilde expanded, made absolute, standardised.
[[nodiscard]] std::string pathProperty(const WorkflowRunner& runner, const Activity& step,
                                       std::string_view key, const RunScope& scope);

/// The value of the variable named by the required property; StepFailure "Variable '<name>' does not
/// exist." when there is none.
[[nodiscard]] std::string variableValue(const WorkflowRunner& runner, const Activity& step,
                                        std::string_view key, const RunScope& scope);

/// The whole content of a regular file. Anything else (missing, a folder, a FIFO, a device, no
/// permission) fails with "Could not find file '<path>'." instead of blocking or reading forever.
[[nodiscard]] std::string readWholeFile(const std::string& path);

/// A failure of the operating system as the step's message: "<action> '<path>': <reason>.".
[[noreturn]] void failWithSystemError(std::string_view action, const std::string& path, int error);

void executeReadFile(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeWriteFile(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeListFiles(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeFileOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeJSONOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeCSVOperation(WorkflowRunner& runner, const Activity& step, const RunScope& scope);
void executeParseData(WorkflowRunner& runner, const Activity& step, const RunScope& scope);

} // namespace vantrel
