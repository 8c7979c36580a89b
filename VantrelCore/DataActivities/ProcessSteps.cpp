// DataActivities/ProcessSteps.cpp: run_command and run_script steps.
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Runner/ActivitySupport.h"
#include "VantrelCore/Runner/StepHandlers.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/TemporaryFile.h"
#include "VantrelCore/Support/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

namespace {

constexpr std::int64_t kMinimumCommandTimeoutMs = 100;
constexpr std::int64_t kMaximumCommandTimeoutMs = 3'600'000;
constexpr std::int64_t kDefaultTimeoutMs = 60'000;

struct Program {
    std::string path;
    std::vector<std::string> arguments;
};

/// `captureOutput` as the raw property: absent, null, objects and arrays keep the output.
bool capturesOutput(const Activity& step) {
    const JSONValue* value = step.property("captureOutput");
    if (value == nullptr) return true;
    if (const auto flag = value->asBool()) return *flag;
    if (const auto number = value->asNumber()) return *number != 0;
    if (const std::string* text = value->asString()) {
        const std::string lower = lowercased(*text);
        return lower == "true" || lower == "1" || lower == "yes";
    }
    return true;
}

Program commandProgram(const std::string& shell, const std::string& command) {
    if (shell == "zsh" || shell == "cmd") return {"/bin/zsh", {"-c", command}};
    if (shell == "bash") return {"/bin/bash", {"-c", command}};
    if (shell == "sh") return {"/bin/sh", {"-c", command}};
    if (shell == "powershell") {
        const auto pwsh = ActivitySupport::powerShell();
        if (!pwsh) throw StepFailure(std::string(ActivitySupport::kPowerShellMissing));
        return {*pwsh, {"-NoProfile", "-NonInteractive", "-Command", command}};
    }
    throw StepFailure("Unknown command shell.");
}

/// The interpreter and the script file extension of a language.
std::pair<std::string, std::string_view> scriptInterpreter(const std::string& language) {
    if (language == "javascript") {
        const auto node = ProcessTools::find("node");
        if (!node)
            throw StepFailure(
                "JavaScript needs Node.js. Install it from https://nodejs.org or with Homebrew.");
        return {*node, ".cjs"};
    }
    if (language == "python") {
        const auto python = ProcessTools::find("python3");
        if (!python) throw StepFailure("Python 3 is not installed on this computer.");
        return {*python, ".py"};
    }
    if (language == "applescript") return {"/usr/bin/osascript", ".applescript"};
    if (language == "shell") return {"/bin/zsh", ".sh"};
    if (language == "vbscript")
        throw StepFailure("VBScript runs only on Windows. Choose Python, JavaScript, AppleScript or Shell.");
    throw StepFailure("Unknown script language.");
}

// What the two steps share once each has chosen its program: the common settings, the run, the error
// output and the result. `viaCmd` notes a command that asked for Windows' cmd.
void runProgram(WorkflowRunner& runner, const Activity& step, const RunScope& scope, const Program& program,
                bool viaCmd) {
    const std::int64_t timeoutMs = runner.integer(step, "timeoutMs", kDefaultTimeoutMs, scope);
    if (timeoutMs < kMinimumCommandTimeoutMs || timeoutMs > kMaximumCommandTimeoutMs)
        throw StepFailure("Process timeout must be between 100 ms and one hour.");
    const std::string workingDir = runner.text(step, "workingDir", scope);

    ProcessTools::Options options;
    if (!workingDir.empty()) options.directory = resolvedPath(workingDir);
    options.timeout = static_cast<double>(timeoutMs) / 1000.0;
    options.outputLimit = ProcessTools::kStepOutputLimit;

    if (viaCmd) runner.log("Running the command with zsh (cmd is Windows only).", LogLevel::debug);
    const ProcessTools::Result result =
        ProcessTools::run(program.path, program.arguments, options, runner.stopToken());

    const std::string errorVariable = runner.text(step, "saveErrorToVariable", scope);
    if (!errorVariable.empty()) runner.store(errorVariable, result.error, scope);
    if (result.status != 0) {
        throw StepFailure("Process exited with code " + std::to_string(result.status) +
                          ". Error output is not automatically logged.");
    }
    if (capturesOutput(step)) runner.output(step, result.output, scope);
}

void runCommand(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string command = runner.required(step, "command", scope);
    const std::string shell = runner.text(step, "shell", scope, "zsh");
    runProgram(runner, step, scope, commandProgram(shell, command), shell == "cmd");
}

void runScript(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    const std::string language = runner.text(step, "language", scope, "javascript");
    const std::string code = runner.required(step, "code", scope);
    auto [interpreter, extension] = scriptInterpreter(language);
    // The script is written before the common settings are read, so a folder that cannot take it is
    // reported ahead of a bad time-out.
    const TemporaryFile script("script-", extension, code, "script file");
    runProgram(runner, step, scope, Program{std::move(interpreter), {script.path()}}, false);
}

constexpr TypeHandler kProcessTypes[] = {
    {"run_command", runCommand},
    {"run_script", runScript},
};

} // namespace

void executeProcess(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    // A type handed here directly that is not run_command is run as a script.
    handlerOf(kProcessTypes, step.type(), runScript)(runner, step, scope);
}

void registerProcessSteps(StepHandlers& handlers) {
    handlers.set(StepFamily::process, executeProcess);
    handlers.set(kProcessTypes);
}

} // namespace vantrel
