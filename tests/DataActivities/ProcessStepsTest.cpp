// tests/DataActivities/ProcessStepsTest.cpp: run_command and run_script on a real runner with real shells.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/ProcessEnd.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Runner/ActivitySupport.h"
#include "VantrelCore/Support/Environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;
using testsupport::endsSoon;
namespace fs = std::filesystem;

/// Each test gets its own temporary folder as TMPDIR, so script files can be counted.
class ProcessStepsTest : public testing::Test {
protected:
    void SetUp() override {
        m_temporaryFolder.emplace("TMPDIR", m_folder + "/tmp");
        fs::create_directories(m_folder + "/tmp");
    }
    void TearDown() override { m_temporaryFolder.reset(); }

    RunOutcome runStep(std::string type, JSONObject properties, std::vector<JSONValue> variables = {}) {
        return m_harness.run({step("s", std::move(type), std::move(properties))}, std::move(variables));
    }
    static RunOutcome failure(std::string type, std::string message) {
        return failedAt("s", std::move(type), std::move(message));
    }
    /// Files left in the step's temporary folder.
    [[nodiscard]] std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder + "/tmp"))
            names.push_back(entry.path().filename());
        return names;
    }

    RunHarness m_harness;
    testsupport::TemporaryFolder m_temporary{"orvo-steps-test-"};
    std::string m_folder = m_temporary.path();

private:
    std::optional<testsupport::EnvironmentValue> m_temporaryFolder;
};

TEST_F(ProcessStepsTest, DefaultShellStoresTheOutputWithItsFinalLineBreak) {
    if (const auto missing = missingTool(Tool::zsh)) GTEST_SKIP() << *missing;
    EXPECT_EQ(runStep("run_command", {{"command", "echo hi"}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "hi\n");
}

struct ShellCase {
    std::string name;
    std::string shell;
    std::string program;
    std::optional<Tool> tool; // what the machine may lack
};

const ShellCase kShellCases[] = {
    {"Bash", "bash", "/bin/bash", std::nullopt},
    {"Sh", "sh", "/bin/sh", std::nullopt},
    {"Zsh", "zsh", "/bin/zsh", Tool::zsh},
};

class ProcessStepsShellTest : public ProcessStepsTest, public testing::WithParamInterface<ShellCase> {};

TEST_P(ProcessStepsShellTest, EachShellRunsItsOwnProgram) {
    const ShellCase& c = GetParam();
    if (c.tool) {
        if (const auto missing = missingTool(*c.tool)) GTEST_SKIP() << *missing;
    }
    EXPECT_EQ(runStep("run_command",
                      {{"command", "printf %s \"$0\""}, {"shell", c.shell}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), c.program);
    EXPECT_TRUE(m_harness.logTexts(LogLevel::debug).empty());
}

INSTANTIATE_TEST_SUITE_P(ProcessSteps, ProcessStepsShellTest, testing::ValuesIn(kShellCases),
                         [](const auto& info) { return info.param.name; });

// The check before a run and the step find PowerShell in one place: a pwsh that only `PATH` leads to
// (Debian's package puts it in /usr/bin, others in /opt/microsoft) neither blocks the run nor fails the
// step.
TEST_F(ProcessStepsTest, PowerShellOnThePathPassesTheCheckAndRuns) {
    const std::string bin = m_folder + "/bin";
    fs::create_directories(bin);
    const std::string pwsh = bin + "/pwsh";
    std::ofstream(pwsh) << "#!/bin/sh\necho \"$@\"\n";
    fs::permissions(pwsh, fs::perms::owner_all);
    const EnvironmentValue path("PATH", bin + ":" + getEnvironment("PATH").value_or(""));

    const Activity command("run_command", "PowerShell", {{"command", "Get-Date"}, {"shell", "powershell"}});
    EXPECT_EQ(ActivitySupport::powerShell(), pwsh);
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(command), std::nullopt);
    EXPECT_TRUE(ActivitySupport::issues(Workflow("Checked", {command})).empty());
    EXPECT_EQ(
        runStep("run_command", {{"command", "Get-Date"}, {"shell", "powershell"}, {"saveToVariable", "out"}}),
        RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "-NoProfile -NonInteractive -Command Get-Date\n");
}

TEST_F(ProcessStepsTest, CmdRunsWithZshAfterOneDebugEvent) {
    if (const auto missing = missingTool(Tool::zsh)) GTEST_SKIP() << *missing;
    EXPECT_EQ(runStep("run_command",
                      {{"command", "printf %s \"$0\""}, {"shell", "cmd"}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "/bin/zsh");
    EXPECT_EQ(m_harness.logTexts(LogLevel::debug),
              std::vector<std::string>{"Running the command with zsh (cmd is Windows only)."});
}

TEST_F(ProcessStepsTest, RefusedShellsAndLanguages) {
    struct Case {
        std::string type;
        JSONObject properties;
        std::string message;
    };
    std::vector<Case> cases = {
        {"run_command", {{"command", "echo"}, {"shell", "PowerShell"}}, "Unknown command shell."},
        {"run_command", {{"command", "echo"}, {"shell", ""}}, "Unknown command shell."},
        {"run_command", {{"command", "echo"}, {"shell", "fish"}}, "Unknown command shell."},
        {"run_command", {{"command", " \n"}}, "run_command: command is required."},
        {"run_script",
         {{"code", "x"}, {"language", "vbscript"}},
         "VBScript runs only on Windows. Choose Python, JavaScript, AppleScript or Shell."},
        {"run_script", {{"code", "x"}, {"language", "Python"}}, "Unknown script language."},
        {"run_script", {{"code", "x"}, {"language", ""}}, "Unknown script language."},
        {"run_script", {{"language", "python"}}, "run_script: code is required."},
        {"run_command",
         {{"command", "echo"}, {"timeoutMs", 99}},
         "Process timeout must be between 100 ms and one hour."},
        {"run_command",
         {{"command", "echo"}, {"timeoutMs", 3'600'001}},
         "Process timeout must be between 100 ms and one hour."},
        {"run_command", {{"command", "echo"}, {"timeoutMs", "1s"}}, "timeoutMs must be an integer."},
        // The order of the checks: the program text, then the shell or language, then the time-out.
        {"run_command", {{"command", " "}, {"shell", "fish"}}, "run_command: command is required."},
        {"run_script", {{"language", "vbscript"}}, "run_script: code is required."},
        {"run_command",
         {{"command", "echo"}, {"shell", "fish"}, {"timeoutMs", 99}},
         "Unknown command shell."},
        {"run_script",
         {{"code", "x"}, {"language", "Python"}, {"timeoutMs", "soon"}},
         "Unknown script language."},
    };
    if (!ProcessTools::find("pwsh")) {
        cases.push_back({"run_command",
                         {{"command", "echo"}, {"shell", "powershell"}},
                         "PowerShell is not installed on this computer. Install PowerShell or choose zsh."});
    }
    if (::access("/usr/bin/osascript", X_OK) != 0) {
        cases.push_back({"run_script",
                         {{"code", "return 1"}, {"language", "applescript"}},
                         "Could not start '/usr/bin/osascript': No such file or directory."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties.find(c.type == "run_command" ? "shell" : "language")
                         ? JSONValue(c.properties).jsonText()
                         : c.type);
        EXPECT_EQ(runStep(c.type, c.properties), failure(c.type, c.message));
    }
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ProcessStepsTest, TimeoutBoundsAreAccepted) {
    for (const JSONValue& timeout : {JSONValue(100), JSONValue(3'600'000), JSONValue("{{t}}")}) {
        SCOPED_TRACE(timeout.jsonText());
        EXPECT_EQ(runStep("run_command", {{"command", "exit 0"}, {"shell", "sh"}, {"timeoutMs", timeout}},
                          {variable("t", "2000")}),
                  RunOutcome::completed());
    }
}

TEST_F(ProcessStepsTest, CaptureOutputIsATruthValueReadRaw) {
    struct Case {
        JSONValue value;
        bool stores;
    };
    const std::vector<Case> cases = {
        {false, false},     {"no", false},       {0, false},           {"false ", false},
        {"{{yes}}", false}, {true, true},        {"YeS", true},        {"1", true},
        {2, true},          {JSONValue(), true}, {JSONObject{}, true}, {" true", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.jsonText());
        RunHarness harness;
        const RunOutcome outcome = harness.run({step("s", "run_command",
                                                     {{"command", "echo hi"},
                                                      {"shell", "sh"},
                                                      {"saveToVariable", "out"},
                                                      {"captureOutput", c.value}})},
                                               {variable("yes", "yes")});
        EXPECT_EQ(outcome, RunOutcome::completed());
        EXPECT_EQ(harness.value("out"), c.stores ? std::optional<std::string>("hi\n") : std::nullopt);
    }
    // Absent means true.
    EXPECT_EQ(runStep("run_command", {{"command", "echo hi"}, {"shell", "sh"}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "hi\n");
}

TEST_F(ProcessStepsTest, NonZeroStatusFailsAfterStoringTheErrorText) {
    EXPECT_EQ(
        runStep("run_command", {{"command", "echo partial; echo broken >&2; exit 2"},
                                {"shell", "sh"},
                                {"saveToVariable", "out"},
                                {"saveErrorToVariable", "err"}}),
        failure("run_command", "Process exited with code 2. Error output is not automatically logged."));
    EXPECT_EQ(m_harness.value("err"), "broken\n");
    EXPECT_EQ(m_harness.value("out"), std::nullopt);
    // The error text never reaches the log.
    for (LogLevel level : {LogLevel::info, LogLevel::warning, LogLevel::error, LogLevel::debug})
        EXPECT_TRUE(m_harness.logTexts(level).empty());
}

TEST_F(ProcessStepsTest, ErrorTextIsStoredOnSuccessToo) {
    EXPECT_EQ(runStep("run_command", {{"command", "echo note >&2; echo out"},
                                      {"shell", "bash"},
                                      {"saveToVariable", "out"},
                                      {"saveErrorToVariable", "err"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.variableEvents(),
              (std::vector<std::pair<std::string, std::string>>{{"err", "note\n"}, {"out", "out\n"}}));
}

TEST_F(ProcessStepsTest, PlaceholdersAreResolvedInTheCommand) {
    EXPECT_EQ(runStep("run_command",
                      {{"command", "printf '%s' '{{who}}'"}, {"shell", "sh"}, {"saveToVariable", "out"}},
                      {variable("who", "Ada")}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), "Ada");
}

TEST_F(ProcessStepsTest, TimeOutAndOutputCapEndTheStep) {
    EXPECT_EQ(runStep("run_command", {{"command", "sleep 30"}, {"shell", "sh"}, {"timeoutMs", 200}}),
              failure("run_command", "Process timed out and was stopped."));
    EXPECT_EQ(runStep("run_command", {{"command", "head -c 1048577 /dev/zero; sleep 30"}, {"shell", "sh"}}),
              failure("run_command", "Process output exceeds 1 MiB."));
}

TEST_F(ProcessStepsTest, WorkingFolderFollowsThePathRule) {
    const std::string sub = m_folder + "/work dir";
    fs::create_directories(sub);
    // A relative folder is taken from the application's working folder.
    std::string relative;
    for (const auto& part : fs::current_path().relative_path()) {
        (void)part;
        relative += "../";
    }
    relative += fs::path(sub).relative_path().string() + "/./x/..";
    const std::string canonical = fs::canonical(sub).string();
    for (const std::string& folder : {relative, sub + "/", std::string("{{dir}}")}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(
            runStep(
                "run_command",
                {{"command", "pwd -P"}, {"shell", "sh"}, {"workingDir", folder}, {"saveToVariable", "out"}},
                {variable("dir", sub)}),
            RunOutcome::completed());
        EXPECT_EQ(m_harness.value("out"), canonical + "\n");
    }
    EXPECT_EQ(runStep("run_command",
                      {{"command", "pwd"}, {"shell", "sh"}, {"workingDir", "~"}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), getEnvironment("HOME").value_or("") + "\n");
}

TEST_F(ProcessStepsTest, ProgramsFindTheFixedProgramFolders) {
    EXPECT_EQ(runStep("run_command",
                      {{"command", "printf %s \"$PATH\""}, {"shell", "sh"}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_TRUE(
        m_harness.value("out")->ends_with(":/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"))
        << *m_harness.value("out");
}

struct ScriptCase {
    std::string name;
    std::string language;
    Tool interpreter; // the case is skipped, saying why, when the machine lacks it
    std::string code;
    std::string expected;
};

const ScriptCase kScriptCases[] = {
    {"Python", "python", Tool::python3,
     "import os, sys\nprint(os.path.basename(sys.argv[0])[-3:], oct(os.stat(sys.argv[0]).st_mode & "
     "0o777))",
     ".py 0o600\n"},
    {"JavaScript", "javascript", Tool::node,
     "const path = require('path');\nconsole.log(path.extname(__filename), "
     "(require('fs').statSync(__filename).mode & 0o777).toString(8));",
     ".cjs 600\n"},
    {"Shell", "shell", Tool::zsh, "print -r -- ${0:e} $ZSH_NAME $(stat -c %a $0)", "sh zsh 600\n"},
};

class ProcessStepsScriptTest : public ProcessStepsTest, public testing::WithParamInterface<ScriptCase> {};

TEST_P(ProcessStepsScriptTest, ScriptsRunFromAPrivateFileThatIsAlwaysRemoved) {
    const ScriptCase& c = GetParam();
    if (const auto missing = missingTool(c.interpreter)) GTEST_SKIP() << *missing;
    EXPECT_EQ(runStep("run_script", {{"language", c.language}, {"code", c.code}, {"saveToVariable", "out"}}),
              RunOutcome::completed());
    EXPECT_EQ(m_harness.value("out"), c.expected);
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(ProcessSteps, ProcessStepsScriptTest, testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProcessStepsTest, ScriptFileIsNamedWithAnUpperCaseUUIDInTheTemporaryFolder) {
    if (const auto missing = missingTool(Tool::python3)) GTEST_SKIP() << *missing;
    EXPECT_EQ(runStep("run_script", {{"language", "python"},
                                     {"code", "import sys\nprint(sys.argv[0], end='')"},
                                     {"saveToVariable", "out"}}),
              RunOutcome::completed());
    const std::string path = m_harness.value("out").value_or("");
    const std::string prefix = m_folder + "/tmp/orvo-script-";
    ASSERT_TRUE(path.starts_with(prefix)) << path;
    const std::string uuid = path.substr(prefix.size(), path.size() - prefix.size() - 3);
    EXPECT_EQ(uuid.size(), 36U);
    EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << uuid;
    EXPECT_TRUE(path.ends_with(".py"));
}

TEST_F(ProcessStepsTest, ScriptFileIsWrittenBeforeTheTimeOutIsRead) {
    setEnvironment("TMPDIR", m_folder + "/missing");
    const std::string prefix = "Could not write the script file '" + m_folder + "/missing/orvo-script-";
    for (const JSONValue& timeout : {JSONValue(1000), JSONValue(99), JSONValue("soon")}) {
        SCOPED_TRACE(timeout.jsonText());
        const RunOutcome outcome =
            runStep("run_script", {{"language", "shell"}, {"code", "echo hi"}, {"timeoutMs", timeout}});
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
        EXPECT_TRUE(outcome.message.starts_with(prefix)) << outcome.message;
        EXPECT_TRUE(outcome.message.ends_with(".sh': No such file or directory.")) << outcome.message;
    }
}

TEST_F(ProcessStepsTest, ScriptFileIsRemovedAfterFailureAndTimeOut) {
    if (const auto missing = missingTool(Tool::python3)) GTEST_SKIP() << *missing;
    EXPECT_EQ(runStep("run_script", {{"language", "python"}, {"code", "import sys\nsys.exit(4)"}}),
              failure("run_script", "Process exited with code 4. Error output is not automatically logged."));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(runStep("run_script",
                      {{"language", "python"}, {"code", "import time\ntime.sleep(30)"}, {"timeoutMs", 300}}),
              failure("run_script", "Process timed out and was stopped."));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ProcessStepsTest, StoppingTheRunEndsTheCommandAndItsChildren) {
    const std::string fifo = m_folder + "/pids";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<pid_t> pids;
    std::thread stopper([&] {
        std::ifstream in(fifo);
        for (pid_t pid = 0; in >> pid;)
            pids.push_back(pid);
        m_harness.runner.requestStop();
    });
    const RunOutcome outcome =
        runStep("run_command", {{"command", "sleep 60 & echo $$ $! > '" + fifo + "'; wait"},
                                {"shell", "bash"},
                                {"timeoutMs", 60000}});
    const int release =
        ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); // in case the command never wrote
    if (release >= 0) ::close(release);
    stopper.join();
    EXPECT_EQ(outcome, RunOutcome::stopped());
    ASSERT_EQ(pids.size(), 2U);
    for (pid_t pid : pids)
        EXPECT_TRUE(endsSoon(pid)) << pid;
}

TEST_F(ProcessStepsTest, StoppingTheRunRemovesTheScriptFile) {
    // Shell scripts run with zsh; without it the script never starts and there is nothing to stop.
    if (const auto missing = missingTool(Tool::zsh)) GTEST_SKIP() << *missing;
    const std::string fifo = m_folder + "/ready";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread stopper([&] {
        std::ifstream in(fifo);
        std::string line;
        std::getline(in, line);
        m_harness.runner.requestStop();
    });
    const RunOutcome outcome =
        runStep("run_script", {{"language", "shell"}, {"code", "echo ready > '" + fifo + "'\nsleep 60"}});
    const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (release >= 0) ::close(release);
    stopper.join();
    EXPECT_EQ(outcome, RunOutcome::stopped());
    EXPECT_TRUE(leftovers().empty());
}

} // namespace
} // namespace vantrel
