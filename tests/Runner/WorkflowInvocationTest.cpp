// tests/Runner/WorkflowInvocationTest.cpp: invoke_workflow with real workflow files in a temporary folder.
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/WorkflowJSON.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;

constexpr const char* kCycle = "Workflow invocation cycle or nesting limit (16).";
constexpr const char* kMasked = "\u2022\u2022\u2022\u2022\u2022\u2022";

JSONValue invoke(std::string id, std::string path, JSONObject more = {}) {
    more.set("workflowPath", path);
    return step(std::move(id), "invoke_workflow", std::move(more));
}

JSONValue setStep(std::string id, std::string name, std::string value) {
    return step(std::move(id), "set_variable", {{"variableName", name}, {"value", value}});
}

class WorkflowInvocationTest : public testing::Test {
protected:
    void SetUp() override { harness.settings.workflowFolder = m_folder; }

    std::string path(std::string_view name) const { return m_folder + "/" + std::string(name); }

    /// Writes a workflow file with the steps and declared variables; returns its path.
    std::string write(std::string_view name, const std::vector<JSONValue>& steps,
                      std::vector<JSONValue> variables = {}) {
        return writeDocument(name, workflowOf(steps, std::move(variables)));
    }
    std::string writeDocument(std::string_view name, const Workflow& workflow) {
        return writeText(name, workflow.encoded());
    }
    std::string writeText(std::string_view name, const std::string& text) {
        const std::string target = path(name);
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        std::ofstream(target, std::ios::binary) << text;
        return target;
    }

    RunHarness harness;
    testsupport::TemporaryFolder m_temporary{"orvo-flow-"};
    std::string m_folder = m_temporary.path();
};

TEST_F(WorkflowInvocationTest, RelativePathsFollowTheFolderOfTheRunningWorkflow) {
    // The called workflow in sub/ finds its own neighbour, not the file of the same name beside the caller.
    write("sub/child.json", {invoke("c1", "leaf.json")});
    write("sub/leaf.json", {setStep("l1", "where", "sub")});
    write("leaf.json", {setStep("l2", "where", "top")});
    ASSERT_EQ(harness.run({invoke("i", "sub/child.json"), invoke("j", "./leaf.json")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.variableEvents(),
              (std::vector<std::pair<std::string, std::string>>{{"where", "sub"}, {"where", "top"}}));
    EXPECT_EQ(harness.started(), (std::vector<std::string>{"i", "c1", "l1", "j", "l2"}));
    EXPECT_EQ(harness.settings.workflowFolder, m_folder);
}

TEST_F(WorkflowInvocationTest, AbsoluteAndDottedPaths) {
    write("a/leaf.json", {setStep("l", "x", "1")});
    ASSERT_EQ(harness.run({invoke("i", path("a/leaf.json")), invoke("j", "b/../a/./leaf.json")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.started(), (std::vector<std::string>{"i", "l", "j", "l"}));
}

TEST_F(WorkflowInvocationTest, SelfInvocationRunsOneNestedCopy) {
    write("self.json", {setStep("s", "x", "1"), invoke("again", "self.json")});
    const RunOutcome outcome =
        harness.runner.run(Workflow::decode([&] {
                               std::ifstream in(path("self.json"));
                               return std::string(std::istreambuf_iterator<char>(in), {});
                           }()),
                           harness.settings);
    EXPECT_EQ(outcome, failedAt("again", "invoke_workflow", kCycle));
    EXPECT_EQ(harness.started(), (std::vector<std::string>{"s", "again", "s", "again"}));
}

TEST_F(WorkflowInvocationTest, SixteenNestedInvocationsRunAndTheSeventeenthFails) {
    for (const int depth : {16, 17}) {
        SCOPED_TRACE(depth);
        const std::string stem = "d" + std::to_string(depth) + "_";
        for (int level = 1; level <= depth; ++level) {
            if (level < depth) {
                write(stem + std::to_string(level) + ".json",
                      {invoke("i" + std::to_string(level), stem + std::to_string(level + 1) + ".json")});
            } else {
                write(stem + std::to_string(level) + ".json", {setStep("leaf", "x", "1")});
            }
        }
        RunHarness local;
        local.settings.workflowFolder = m_folder;
        const RunOutcome outcome = local.run({invoke("top", stem + "1.json")});
        if (depth == 16) {
            EXPECT_EQ(outcome, RunOutcome::completed());
            EXPECT_EQ(local.started().back(), "leaf");
        } else {
            EXPECT_EQ(outcome, failedAt("i16", "invoke_workflow", kCycle));
        }
    }
}

TEST_F(WorkflowInvocationTest, SizeLimitIsFiveMebibytes) {
    const std::string document = workflowOf({setStep("s", "x", "1")}).encoded();
    const std::size_t limit = 5 * 1024 * 1024;
    writeText("exact.json", document + std::string(limit - document.size(), ' '));
    writeText("over.json", document + std::string(limit + 1 - document.size(), ' '));
    EXPECT_EQ(harness.run({invoke("i", "exact.json")}), RunOutcome::completed());
    EXPECT_EQ(harness.run({invoke("i", "over.json")}),
              failedAt("i", "invoke_workflow", "Invoked workflow exceeds 5 MiB."));
}

TEST_F(WorkflowInvocationTest, PipeInPlaceOfFileFailsWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path("pipe.json").c_str(), 0600), 0);
    EXPECT_EQ(harness.run({invoke("i", "pipe.json")}),
              failedAt("i", "invoke_workflow",
                       "The workflow file '" + path("pipe.json") +
                           "' could not be read: it is not a regular file."));
}

TEST_F(WorkflowInvocationTest, MissingFileAndBadDocuments) {
    Workflow version2 = workflowOf({setStep("s", "x", "1")});
    version2.raw.set("version", 2);
    writeDocument("v2.json", version2);
    Workflow versionText = workflowOf({setStep("s", "x", "1")});
    versionText.raw.set("version", "two");
    writeDocument("vtext.json", versionText);
    Workflow noVersion = workflowOf({setStep("s", "x", "1")});
    noVersion.raw.erase("version");
    writeDocument("nover.json", noVersion);
    write("empty.json", {});
    write("foreign.json", {setStep("s", "x", "1"), step("m", "vba_run", {}, {{"name", "Run macro"}})});
    write("breaks.json", {step("b", "break")});

    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"missing.json",
         "The workflow file '" + path("missing.json") + "' could not be read: No such file or directory."},
        {".", "The workflow file '" + m_folder + "' could not be read: Is a directory."},
        // A NUL ends the path for the system, which would then read nover.json instead.
        {std::string("nover.json\0x", 12),
         "The workflow file '" + path("nover.json") + "\uFFFDx" + "' could not be read: Invalid argument."},
        {"v2.json", "Unsupported workflow version."},
        {"vtext.json", std::nullopt},
        {"nover.json", std::nullopt},
        {"empty.json", "Invoked file has no activities."},
        {"foreign.json", "Invoked workflow: \u201CRun macro\u201D (vba_run) is not a Vantrel activity. Turn "
                         "it off to run the rest."},
        {"breaks.json", "Invoked workflow: \u201Cbreak\u201D must be inside a loop."},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        RunHarness local;
        local.settings.workflowFolder = m_folder;
        const RunOutcome outcome = local.run({invoke("i", file)});
        if (message) {
            EXPECT_EQ(outcome, failedAt("i", "invoke_workflow", *message));
            EXPECT_EQ(local.started(), std::vector<std::string>{"i"}); // nothing of the called workflow ran
        } else {
            EXPECT_EQ(outcome, RunOutcome::completed());
        }
    }
}

// Steps nested as deep as a file allows, in every file of a chain of calls.
JSONValue nestedIfs(int levels, JSONValue innermost) {
    for (int level = 0; level < levels; ++level) {
        innermost = step("if" + std::to_string(level), "if", {{"variable", "x"}},
                         list("thenBranch", {std::move(innermost)}));
    }
    return innermost;
}

TEST_F(WorkflowInvocationTest, DeepNestingAcrossCallsFailsInsteadOfOverrunningTheStack) {
    constexpr int kFiles = 16;
    constexpr int kLevels = 100;
    for (int file = 1; file <= kFiles; ++file) {
        const JSONValue inner = file < kFiles ? invoke("inv", "deep" + std::to_string(file + 1) + ".json")
                                              : setStep("leaf", "reached", "yes");
        write("deep" + std::to_string(file) + ".json", {nestedIfs(kLevels, inner)}, {variable("x", "")});
    }
    // A worker thread with a small stack: without the check the calls run off its end.
    struct Run {
        RunHarness* harness;
        std::optional<RunOutcome> outcome;
    } run{&harness, std::nullopt};
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 1536 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(::pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto* r = static_cast<Run*>(argument);
                      r->outcome = r->harness->run({nestedIfs(kLevels, invoke("inv", "deep1.json"))},
                                                   {variable("x", "")});
                      return nullptr;
                  },
                  &run),
              0);
    ::pthread_attr_destroy(&attributes);
    ASSERT_EQ(::pthread_join(thread, nullptr), 0);
    EXPECT_EQ(run.outcome,
              failedAt("inv", "invoke_workflow", "Invoked workflows are nested too deeply for this run."));
    EXPECT_EQ(harness.settings.workflowFolder, m_folder);
}

TEST_F(WorkflowInvocationTest, InvalidJSONFailsTheStep) {
    writeText("broken.json", "{\"activities\": [");
    const RunOutcome outcome = harness.run({invoke("i", "broken.json")});
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::failed);
    EXPECT_EQ(outcome.stepID, "i");
    EXPECT_FALSE(outcome.message.empty());
}

TEST_F(WorkflowInvocationTest, ArgumentsReachDeclaredVariables) {
    write(
        "child.json", {setStep("s", "seen", "{{Name}}|{{count}}|{{options}}|{{caller}}")},
        {variable("name", "default"), variable("count", "0"), variable("options", ""), variable("seen", "")});
    ASSERT_EQ(harness.run({invoke("i", "child.json",
                                  {{"arguments", JSONObject{{"NAME", "{{who}}"},
                                                            {"count", 3},
                                                            {"options", JSONObject{{"z", 1}, {"a", true}}}}},
                                   {"outputMappings", JSONObject{{"seen", "result"}}}})},
                          {variable("who", "Ada"), variable("caller", "hidden")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("result"), R"(Ada|3|{"a":true,"z":1}|{{caller}})");
    // Arguments are given without variable events; only the child's own store and the copy are reported.
    EXPECT_EQ(harness.variableEvents(), (std::vector<std::pair<std::string, std::string>>{
                                            {"seen", R"(Ada|3|{"a":true,"z":1}|{{caller}})"},
                                            {"result", R"(Ada|3|{"a":true,"z":1}|{{caller}})"}}));
    EXPECT_EQ(harness.value("seen"), std::nullopt);
}

TEST_F(WorkflowInvocationTest, CheckFailuresRunNothingOfTheCalledWorkflow) {
    write("child.json", {setStep("s", "x", "1")}, {variable("input", ""), variable("out", "")});
    const std::vector<std::pair<JSONObject, std::string>> cases = {
        {{{"arguments", JSONObject{{"Undeclared", 1}}}},
         "Declare child input 'Undeclared' in its workflow first."},
        {{{"arguments", "[1]"}}, "Arguments must be a JSON object."},
        {{{"outputMappings", "not json"}}, "Output mappings must be a JSON object."},
        {{{"outputMappings", JSONObject{{"out", 5}}}},
         "Output mappings must map child variable names to parent variable names."},
        {{{"outputMappings", JSONObject{{"out", " \t"}}}},
         "Output mappings must map child variable names to parent variable names."},
        {{{"outputMappings", JSONObject{{"out", "Total"}, {"x", "total"}}}},
         "Output destination names must be unique."},
        {{{"workflowPath", " "}}, "invoke_workflow: workflowPath is required."},
    };
    for (const auto& [properties, message] : cases) {
        SCOPED_TRACE(message);
        RunHarness local;
        local.settings.workflowFolder = m_folder;
        JSONObject all = properties;
        if (!all.contains("workflowPath")) all.set("workflowPath", "child.json");
        EXPECT_EQ(local.run({step("i", "invoke_workflow", all)}), failedAt("i", "invoke_workflow", message));
        EXPECT_EQ(local.started(), std::vector<std::string>{"i"});
        EXPECT_TRUE(local.variableEvents().empty());
    }
}

TEST_F(WorkflowInvocationTest, MissingOutputFailsAfterTheRunAndCopiesNothing) {
    write("child.json", {setStep("s", "made", "yes")}, {variable("declared", "d")});
    EXPECT_EQ(harness.run({invoke(
                  "i", "child.json",
                  {{"outputMappings", JSONObject{{"declared", "a"}, {"made", "b"}, {"never", "c"}}}})}),
              failedAt("i", "invoke_workflow",
                       "Invoked workflow did not produce 'never'. No outputs were copied."));
    EXPECT_EQ(harness.started(), (std::vector<std::string>{"i", "s"}));
    EXPECT_EQ(harness.value("a"), std::nullopt);
    EXPECT_EQ(harness.value("b"), std::nullopt);
    EXPECT_EQ(harness.settings.workflowFolder, m_folder);
}

TEST_F(WorkflowInvocationTest, OutputsKeepCallerSpellingAndSecrecy) {
    write("child.json", {setStep("s", "token", "s3cret")},
          {variable("token", "", true), variable("plain", "p")});
    ASSERT_EQ(
        harness.run({invoke("i", "child.json",
                            {{"outputMappings", JSONObject{{"TOKEN", "Secret"}, {"plain", "Existing"}}}})},
                    {variable("existing", "old")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("secret"), "s3cret");
    EXPECT_EQ(harness.value("existing"), "p");
    EXPECT_TRUE(harness.runner.variables()->isSensitive("Secret"));
    // The child's own store of its secret and the copy into the caller are both masked.
    EXPECT_EQ(harness.variableEvents(), (std::vector<std::pair<std::string, std::string>>{
                                            {"token", kMasked}, {"Secret", kMasked}, {"Existing", "p"}}));
}

TEST_F(WorkflowInvocationTest, SecretArgumentsStayMaskedInTheCalledWorkflow) {
    write("child.json", {step("p", "breakpoint"), setStep("s", "pw", "{{pw}}!")},
          {variable("pw", ""), variable("plain", "")});
    ASSERT_EQ(
        harness.run({invoke("i", "child.json",
                            {{"arguments", JSONObject{{"pw", "<{{password}}>"}, {"plain", "{{name}}"}}}})},
                    {variable("password", "hunter2", true), variable("name", "Ada")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.driver.pausedVariables(),
              (std::vector<AutomationDriver::VariableList>{{{"plain", "Ada"}, {"pw", kMasked}}}));
    EXPECT_EQ(harness.variableEvents(), (std::vector<std::pair<std::string, std::string>>{{"pw", kMasked}}));
}

TEST_F(WorkflowInvocationTest, FailureInsideKeepsTheInnerStepAndRestoresTheFolder) {
    write("sub/fails.json",
          {step("f", "math_operation", {{"operation", "divide"}, {"operand1", "1"}, {"operand2", "0"}})});
    write("ok.json", {setStep("ok", "reached", "caller folder")});
    ASSERT_EQ(harness.run({step("t", "try_catch", {}, list("tryBlock", {invoke("i", "sub/fails.json")})),
                           invoke("j", "ok.json", {{"outputMappings", JSONObject{{"reached", "reached"}}}})}),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("reached"), "caller folder");

    RunHarness local;
    local.settings.workflowFolder = m_folder;
    EXPECT_EQ(local.run({invoke("i", "sub/fails.json")}),
              failedAt("f", "math_operation", "Attempted to divide by zero."));
    EXPECT_EQ(local.settings.workflowFolder, m_folder);
}

TEST_F(WorkflowInvocationTest, CalledWorkflowIsCheckedOnItsOwnEvenInsideALoop) {
    // The caller's loop does not count for the called workflow: its break stands outside every loop.
    write("child.json", {step("i", "if", {{"variable", "x"}}, list("thenBranch", {step("b", "break")}))},
          {variable("x", "")});
    EXPECT_EQ(
        harness.run({step("l", "loop", {{"count", 3}}, list("activities", {invoke("c", "child.json")}))}),
        failedAt("c", "invoke_workflow", "Invoked workflow: \u201Cbreak\u201D must be inside a loop."));
}

TEST_F(WorkflowInvocationTest, WithoutFolderRelativePathsUseTheWorkingFolder) {
    write("leaf.json", {setStep("l", "x", "1")});
    harness.settings.workflowFolder = std::nullopt;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    const RunOutcome outcome = harness.run({invoke("i", "leaf.json")});
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome, RunOutcome::completed());
    EXPECT_EQ(harness.settings.workflowFolder, std::nullopt);
}

} // namespace
} // namespace vantrel
