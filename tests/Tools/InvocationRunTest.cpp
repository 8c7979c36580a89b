// tests/Tools/InvocationRunTest.cpp: workflows calling workflows by relative path through the headless tool.
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/JSONValue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

struct InvocationRun {
    int exitCode = -1;
    std::vector<JSONValue> lines;
};

// Runs the tool on the file from the root folder, so that only the workflow's own folder can make a
// relative call succeed.
InvocationRun runFromRoot(const std::string& file) {
    testsupport::ToolProcessOptions options;
    options.folder = "/";
    const testsupport::ToolProcessResult result = testsupport::runToolProcess(file, options);
    InvocationRun run;
    run.exitCode = result.exitCode;
    for (const std::string& line : result.lines)
        run.lines.push_back(JSONValue::parse(line));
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

    const InvocationRun run = runFromRoot(main);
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

    const InvocationRun run = runFromRoot(first);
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
