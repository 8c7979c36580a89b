// tests/Tools/VantrelRunTest.cpp: the headless runner tool on real workflow files, end to end.
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Document/JSONValue.h"

#include "TestSupport/TestPaths.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// A fresh folder for one test's workflow files.
class TempFolder {
public:
    [[nodiscard]] std::string write(const std::string& name, const std::string& text) const {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    testsupport::TemporaryFolder m_folder{"orvo-vantrel-run-"};
};

using ToolResult = testsupport::ToolProcessResult;

// Runs the tool on the file; `onLine` sees each output line as it arrives, with the tool's process id.
ToolResult runWorkflowTool(const std::string& file,
                           const std::function<void(const std::string&, pid_t)>& onLine = {}) {
    testsupport::ToolProcessOptions options;
    options.onLine = onLine;
    return testsupport::runToolProcess(file, options);
}

std::string flowFile(const std::string& steps, const std::string& variables = "[]") {
    return R"({"format":"orvo-vantrel-workflow","version":1,"name":"Tool flow","variables":)" + variables +
           R"(,"activities":)" + steps + "}";
}

TEST(VantrelRunTest, RunsAWorkflowFileEndToEnd) {
    const TempFolder folder;
    const std::string file = folder.write("flow.vantrel.json", flowFile(R"([
        {"id":"c1","type":"comment","name":"Start"},
        {"id":"s1","type":"set_variable","properties":{"variableName":"greeting","value":"Hello {{who}}"}},
        {"id":"l1","type":"log","properties":{"message":"{{greeting}} \"quoted\"","level":"debug"}},
        {"id":"x1","type":"log","isDisabled":true},
        {"id":"p1","type":"set_variable","properties":{"variableName":"pin","value":"4321"}},
        {"id":"l2","type":"log","properties":{"message":"pin {{pin}}"}}
    ])",
                                                                        R"([{"name":"who","value":"Ada"},
        {"name":"pin","value":"","isSecure":true}])"));
    const ToolResult result = runWorkflowTool(file);
    EXPECT_EQ(result.exitCode, 0);
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022";
    const std::vector<std::string> expected = {
        R"({"type":"stepStarted","id":"c1","name":"Start"})",
        R"({"type":"stepFinished","id":"c1","outcome":"done"})",
        R"({"type":"stepStarted","id":"s1","name":"set_variable"})",
        R"({"type":"variable","name":"greeting","value":"Hello Ada"})",
        R"({"type":"stepFinished","id":"s1","outcome":"done"})",
        R"({"type":"stepStarted","id":"l1","name":"log"})",
        R"({"type":"log","level":"debug","text":"Hello Ada \"quoted\""})",
        R"({"type":"stepFinished","id":"l1","outcome":"done"})",
        R"({"type":"stepFinished","id":"x1","outcome":"skipped"})",
        R"({"type":"stepStarted","id":"p1","name":"set_variable"})",
        R"({"type":"variable","name":"pin","value":")" + bullets + R"("})",
        R"({"type":"stepFinished","id":"p1","outcome":"done"})",
        R"({"type":"stepStarted","id":"l2","name":"log"})",
        R"({"type":"log","level":"info","text":"pin )" + bullets + R"("})",
        R"({"type":"stepFinished","id":"l2","outcome":"done"})",
        R"({"type":"outcome","outcome":"completed"})",
    };
    EXPECT_EQ(result.lines, expected);
}

// A variable's value goes into its line piece by piece, yet the line is exactly what the JSON writer
// makes of the value: wherever the bytes to escape fall (inside and across blocks of sixteen bytes), and
// for a table's text, written row by row.
TEST(VantrelRunTest, VariableLinesAreWhatTheJSONWriterWrites) {
    std::vector<std::string> texts;
    for (const std::string special : {"\"", "\\", "\n", "\t", "\x01", "\x1f", "\x7f", "/", "\xC3\xA9",
                                      "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (const std::size_t at : {0, 1, 15, 16, 17, 31, 32, 33, 47})
            texts.push_back(std::string(at, 'a') + special + std::string(40, 'b') + special);
    }
    texts.push_back(std::string(70, '"'));
    texts.push_back("x\"y\\z\n" + std::string(100, 'q') + "\"\"\r\b\f\"");
    texts.push_back("");

    JSONValue::Array steps;
    std::vector<std::string> expected;
    const auto variableLine = [](const std::string& name, const std::string& value) {
        return R"({"type":"variable","name":)" + JSONValue(name).jsonText() + R"(,"value":)" +
               JSONValue(value).jsonText() + "}";
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "v" + std::to_string(i);
        steps.push_back(JSONObject{{"id", name},
                                   {"type", "set_variable"},
                                   {"properties", JSONObject{{"variableName", name}, {"value", texts[i]}}}});
        expected.push_back(variableLine(name, texts[i]));
    }
    steps.push_back(JSONObject{{"id", "t"},
                               {"type", "datatable_create"},
                               {"properties", JSONObject{{"columns", "a, b"}, {"saveToVariable", "T"}}}});
    DataTable table({"a", "b"});
    expected.push_back(variableLine("T", table.json()));
    for (int r = 0; r < 40; ++r) {
        const std::string cell = "row \"" + std::to_string(r) + "\" \\ \xC3\xA9\t" + std::string(r, 'x');
        const std::string rowData = JSONValue(JSONObject{{"a", cell}, {"b", r}}).jsonText();
        steps.push_back(JSONObject{{"id", "r" + std::to_string(r)},
                                   {"type", "datatable_add_row"},
                                   {"properties", JSONObject{{"tableVariable", "T"}, {"rowData", rowData}}}});
        table.addRow({cell, r});
        expected.push_back(variableLine("T", table.json()));
    }

    const TempFolder folder;
    const ToolResult result = runWorkflowTool(
        folder.write("escapes.vantrel.json", flowFile(JSONValue(std::move(steps)).jsonText())));
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> variableLines;
    for (const std::string& line : result.lines) {
        if (line.starts_with(R"({"type":"variable",)")) variableLines.push_back(line);
    }
    ASSERT_EQ(variableLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(variableLines[i], expected[i]) << "line " << i;
}

TEST(VantrelRunTest, FailedRunNamesTheStep) {
    const TempFolder folder;
    const std::string file = folder.write("fail.vantrel.json", flowFile(R"([
        {"id":"k1","type":"click","name":"Press OK","properties":{"x":5,"y":5}},
        {"id":"c1","type":"comment"}
    ])"));
    const ToolResult result = runWorkflowTool(file);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0], R"({"type":"stepStarted","id":"k1","name":"Press OK"})");
    const JSONValue finished = JSONValue::parse(result.lines[1]);
    EXPECT_EQ(*finished["outcome"], JSONValue("failed"));
    const JSONValue outcome = JSONValue::parse(result.lines[2]);
    EXPECT_EQ(*outcome["type"], JSONValue("outcome"));
    EXPECT_EQ(*outcome["outcome"], JSONValue("failed"));
    EXPECT_EQ(*outcome["stepId"], JSONValue("k1"));
    EXPECT_EQ(*outcome["name"], JSONValue("Press OK"));
    EXPECT_EQ(*outcome["message"], *finished["message"]);
}

struct HostileInputCase {
    std::string name;
    std::string step; // one step with id "s"
    std::string message;
    std::optional<testsupport::Tool> tool; // what the step needs that the machine may lack
};

std::vector<HostileInputCase> hostileInputCases() {
    return {
        {"FractionOfThirtyFiveDigits",
         R"({"id":"s","type":"datetime_parse","properties":{"format":"YYYY-MM-DD HH:mm:ss.SSS",)"
         R"("dateString":"2024-01-15 10:30:00.)" +
             std::string(35, '1') + R"(","saveToVariable":"when"}})",
         "Date string does not match the supplied format or is not a valid date.", std::nullopt},
        {"EmptyWorksheetPart",
         R"({"id":"s","type":"excel_read","properties":{"filePath":")" + std::string(testsupport::kSourceDir) +
             R"(/tests/Integrations/fixtures/empty-sheet-part.xlsx","saveToVariable":"table"}})",
         "The workbook part 'xl/worksheets/sheet1.xml' is not well-formed XML (line 1): Document is empty.",
         testsupport::Tool::unzip},
    };
}

class VantrelRunHostileInputTest : public testing::TestWithParam<HostileInputCase> {};

// Outside input that once ended the tool (a date library dividing by zero) or failed with an exception's
// own name (an empty workbook part) fails its step with the step's message: the steps after it do not
// run, and the tool exits as for any failed run.
TEST_P(VantrelRunHostileInputTest, FailsItsStepInsteadOfEndingTheTool) {
    const HostileInputCase& c = GetParam();
    if (c.tool) {
        if (const auto missing = testsupport::missingTool(*c.tool)) GTEST_SKIP() << *missing;
    }
    const TempFolder folder;
    const std::string file =
        folder.write(c.name + ".vantrel.json", flowFile("[" + c.step + R"(,{"id":"c1","type":"comment"}])"));
    const ToolResult result = runWorkflowTool(file);
    EXPECT_EQ(result.exitCode, 1);
    ASSERT_EQ(result.lines.size(), 3u) << result.output;
    const JSONValue finished = JSONValue::parse(result.lines[1]);
    EXPECT_EQ(*finished["outcome"], JSONValue("failed"));
    EXPECT_EQ(finished["message"]->stringValue(), c.message);
    const JSONValue outcome = JSONValue::parse(result.lines[2]);
    EXPECT_EQ(*outcome["outcome"], JSONValue("failed"));
    EXPECT_EQ(*outcome["stepId"], JSONValue("s"));
    EXPECT_EQ(outcome["message"]->stringValue(), c.message);
}

INSTANTIATE_TEST_SUITE_P(VantrelRun, VantrelRunHostileInputTest, testing::ValuesIn(hostileInputCases()),
                         [](const auto& info) { return info.param.name; });

TEST(VantrelRunTest, SignalStopsTheRun) {
    const TempFolder folder;
    const std::string file = folder.write("wait.vantrel.json", flowFile(R"([
        {"id":"d1","type":"delay","properties":{"duration":3600000}},
        {"id":"c1","type":"comment"}
    ])"));
    const ToolResult result = runWorkflowTool(file, [](const std::string& line, pid_t pid) {
        if (line.find(R"("type":"stepStarted")") != std::string::npos) kill(pid, SIGTERM);
    });
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{R"({"type":"stepStarted","id":"d1","name":"delay"})",
                                        R"({"type":"stepFinished","id":"d1","outcome":"skipped"})",
                                        R"({"type":"outcome","outcome":"stopped"})"}));
}

TEST(VantrelRunTest, UnloadableFilesExitWithThree) {
    const TempFolder folder;
    const std::vector<std::string> files = {folder.write("bad.vantrel.json", "{not json"),
                                            folder.write("other.json", R"({"format":"something-else"})"),
                                            folder.write("empty.vantrel.json", "")};
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const ToolResult result = runWorkflowTool(file);
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.lines.empty());
    }
    EXPECT_EQ(runWorkflowTool(folder.write("x", "") + ".absent").exitCode, 3);
}

} // namespace
} // namespace vantrel
