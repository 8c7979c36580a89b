// tests/Tools/InvocationRunTest.cpp: workflows calling workflows by relative path through the headless tool.
#include "VantrelCore/Document/JSONValue.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vantrel {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::vector<JSONValue> lines;
};

// Runs the tool on the file from the root folder, so that only the workflow's own folder can make a
// relative call succeed.
ToolRun runTool(const std::string& file) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    const std::string tool = VANTREL_RUN_TOOL;
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        throw std::runtime_error("spawn failed");
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t start = 0;
    for (std::size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        run.lines.push_back(JSONValue::parse(std::string_view(output).substr(start, end - start)));
        start = end + 1;
    }
    return run;
}

class InvocationRunTest : public testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    testsupport::TemporaryFolder m_temporary{"orvo-invoke-"};
    std::filesystem::path m_folder = m_temporary.path();
};

std::vector<JSONValue> ofType(const std::vector<JSONValue>& lines, std::string_view type) {
    std::vector<JSONValue> found;
    for (const JSONValue& line : lines) {
        if (const JSONValue* t = line["type"]; t && t->stringValue() == type) found.push_back(line);
    }
    return found;
}

JSONValue variableLine(std::string name, std::string value) {
    return JSONObject{{"type", "variable"}, {"name", name}, {"value", value}};
}

TEST_F(InvocationRunTest, CallsResolveAgainstTheFolderOfEachCallingWorkflow) {
    const std::string main = write("main.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "Main",
      "variables": [{"name": "who", "value": "Ada"}],
      "activities": [
        {"id": "call", "type": "invoke_workflow", "properties": {
          "workflowPath": "parts/child.vantrel.json",
          "arguments": {"greeting": "Hello {{who}}"},
          "outputMappings": {"answer": "result"}}}
      ]})");
    write("parts/child.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "Child",
      "variables": [{"name": "greeting", "value": ""}, {"name": "answer", "value": ""}],
      "activities": [
        {"id": "inner", "type": "invoke_workflow", "properties": {
          "workflowPath": "helper.vantrel.json", "outputMappings": {"word": "word"}}},
        {"id": "compose", "type": "set_variable", "properties": {
          "variableName": "answer", "value": "{{greeting}}, {{word}}"}}
      ]})");
    write("parts/helper.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "Helper",
      "activities": [{"id": "w", "type": "set_variable", "properties": {"variableName": "word", "value": "world"}}]})");
    // A helper of the same name beside the top workflow must not be the one found from parts/.
    write("helper.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "Wrong",
      "activities": [{"id": "x", "type": "set_variable", "properties": {"variableName": "word", "value": "wrong"}}]})");

    const ToolRun run = runTool(main);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ofType(run.lines, "variable"),
              (std::vector<JSONValue>{variableLine("word", "world"), variableLine("word", "world"),
                                      variableLine("answer", "Hello Ada, world"),
                                      variableLine("result", "Hello Ada, world")}));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), JSONValue(JSONObject{{"type", "outcome"}, {"outcome", "completed"}}));
}

TEST_F(InvocationRunTest, MutualCallsStopAtTheCycle) {
    const std::string first = write("a.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "A",
      "activities": [{"id": "toB", "type": "invoke_workflow", "properties": {"workflowPath": "b.vantrel.json"}}]})");
    write("b.vantrel.json", R"({
      "format": "orvo-vantrel-workflow", "version": 1, "name": "B",
      "activities": [{"id": "toA", "type": "invoke_workflow", "properties": {"workflowPath": "./a.vantrel.json"}}]})");

    const ToolRun run = runTool(first);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.lines.empty());
    // The top workflow is not in the chain, so it runs once more as a called copy before B repeats.
    EXPECT_EQ(run.lines.back(),
              JSONValue(JSONObject{{"type", "outcome"},
                                   {"outcome", "failed"},
                                   {"stepId", "toB"},
                                   {"name", "invoke_workflow"},
                                   {"message", "Workflow invocation cycle or nesting limit (16)."}}));
    std::vector<std::string> started;
    for (const JSONValue& line : ofType(run.lines, "stepStarted"))
        started.push_back(*line["id"]->asString());
    EXPECT_EQ(started, (std::vector<std::string>{"toB", "toA", "toB"}));
}

} // namespace
} // namespace vantrel
