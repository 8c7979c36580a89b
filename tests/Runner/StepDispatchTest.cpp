// tests/Runner/StepDispatchTest.cpp: the runner's own steps and where the dispatcher sends a step.
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testsupport::RunHarness;
using testsupport::stepFromJSON;
using Lines = std::vector<std::string>;

class StepDispatchTest : public ::testing::Test {
protected:
    // The outcome of running one step (given as JSON) through `execute`: "ok" or the failure text.
    std::string execute(const std::string& json, const RunScope& scope) {
        try {
            harness.runner.execute(stepFromJSON(json), scope);
            return "ok";
        } catch (const StepFailure& failure) {
            return failure.message();
        } catch (const LoopSignal& signal) {
            return signal.isContinue ? "continue signal" : "break signal";
        } catch (const Cancelled&) {
            return "cancelled";
        }
    }
    std::string execute(const std::string& json) { return execute(json, harness.scope()); }

    RunHarness harness;
};

TEST_F(StepDispatchTest, CommentSendsNothing) {
    EXPECT_EQ(harness.runJSON(R"([{"id":"c","type":"comment","properties":{"saveToVariable":"x"}}])"),
              "completed");
    EXPECT_EQ(harness.eventLines(), (Lines{"started c comment", "finished c done"}));
}

TEST_F(StepDispatchTest, LogLevels) {
    harness.runner.variables()->set("lvl", "debug");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"type":"log","properties":{"level":"WARNING","message":"w"}})", "log warning: w"},
        {R"({"type":"log","properties":{"level":"{{lvl}}","message":"d"}})", "log debug: d"},
        {R"({"type":"log","properties":{"level":"Error"}})", "log error: "},
        {R"({"type":"log","message":"top"})", "log info: top"},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        harness.clearEvents();
        EXPECT_EQ(execute(json), "ok");
        EXPECT_EQ(harness.eventLines(), Lines{expected});
    }
    harness.clearEvents();
    EXPECT_EQ(execute(R"({"type":"log","properties":{"level":"warn","message":"x"}})"), "Unknown log level.");
    EXPECT_TRUE(harness.eventLines().empty());
}

TEST_F(StepDispatchTest, DelayWaitsOnlyWhenItShould) {
    // A wait (500 ms or more) shows as a time-out under a shorter budget; no wait ends well within it.
    struct Case {
        std::string properties;
        bool waits;
    };
    const std::vector<Case> cases = {
        {R"({})", true},
        {R"({"duration":0})", false},
        {R"({"duration":-5})", false},
        {R"({"duration":0,"milliseconds":500})", false},
        {R"({"duration":"abc","milliseconds":500})", true},
        {R"({"milliseconds":"0"})", false},
        {R"({"duration":"{{n}}"})", true}, // not resolved: not a number, so the default second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        harness.clearEvents();
        const std::string outcome = harness.runJSON(
            R"([{"id":"d","type":"delay","executionTimeoutMs":250,"properties":)" + c.properties + "}]");
        EXPECT_EQ(outcome,
                  c.waits
                      ? "failed d delay: Activity \u201cdelay\u201d exceeded its execution timeout of 250 ms."
                      : "completed");
    }
}

TEST_F(StepDispatchTest, NavigateOutsideABrowser) {
    harness.runner.variables()->set("site", "https://example.com/a?b=c");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"example.com", "\u201cexample.com\u201d is not a valid web address."},
        {"https://", "\u201chttps://\u201d is not a valid web address."},
        {"ftp://example.com/file", "\u201cftp://example.com/file\u201d is not a valid web address."},
        {"", "\u201c\u201d is not a valid web address."},
        {"{{site}}", "ok"},
        {"HTTP://EXAMPLE.COM", "ok"},
        {"http://127.0.0.1:8080/x", "ok"},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(execute(R"({"type":"navigate_url","properties":{"url":")" + url + R"("}})"), expected);
    }
    EXPECT_EQ(harness.driver.calls(),
              (Lines{"openURL(https://example.com/a?b=c)", "openURL(HTTP://EXAMPLE.COM)",
                     "openURL(http://127.0.0.1:8080/x)"}));
    harness.driver.failures = {{"openURL", "The system refused to open the address."}};
    EXPECT_EQ(execute(R"({"type":"navigate_url","url":"https://example.com"})"),
              "The system refused to open the address.");
}

TEST_F(StepDispatchTest, BrowserActionsOutsideABrowser) {
    for (const std::string type :
         {"browser_action", "find_elements", "extract_table", "upload_file", "wait_download"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(execute(R"({"type":")" + type + R"("})"), "Put browser actions inside Open Browser.");
    }
}

class RecordingSession : public WebDriverSession {
public:
    std::optional<std::string> perform(SessionStep, const Activity& step, WorkflowRunner&,
                                       const RunScope&) override {
        steps.push_back(step.type());
        return std::string("from browser");
    }
    std::vector<std::string> steps;
};

TEST_F(StepDispatchTest, InsideABrowserTheSessionClaimsItsSteps) {
    auto session = std::make_shared<RecordingSession>();
    RunScope scope = harness.scope();
    scope.browser = session;
    EXPECT_EQ(
        execute(
            R"({"type":"find_elements","properties":{"saveToVariable":"found","delayBefore":0,"delayAfter":-1}})",
            scope),
        "ok");
    EXPECT_EQ(execute(R"({"type":"navigate_url","properties":{"url":"not an address"}})", scope), "ok");
    EXPECT_EQ(execute(R"({"type":"comment"})", scope), "ok");
    EXPECT_EQ(session->steps, (Lines{"find_elements", "navigate_url"}));
    EXPECT_EQ(harness.eventLines(), Lines{"var found=from browser"});
    EXPECT_TRUE(harness.driver.calls().empty());
}

TEST_F(StepDispatchTest, BreakAndContinue) {
    EXPECT_EQ(execute(R"({"type":"break"})"), "break signal");
    EXPECT_EQ(execute(R"({"type":"continue"})"), "continue signal");
}

TEST_F(StepDispatchTest, BreakpointStep) {
    harness.runner.variables()->set("who", "Ada");
    EXPECT_EQ(execute(R"({"type":"breakpoint"})"), "ok");
    EXPECT_EQ(execute(R"({"type":"breakpoint","name":"Check","properties":{"prompt":"Look at {{who}}"}})"),
              "ok");
    EXPECT_EQ(harness.driver.calls(),
              (Lines{"pause(, Paused at a breakpoint.)", "pause(Check, Look at Ada)"}));
    EXPECT_EQ(harness.driver.pausedVariables().back(), (AutomationDriver::VariableList{{"who", "Ada"}}));
}

TEST_F(StepDispatchTest, BreakpointStepStopsTheRun) {
    harness.driver.pauseAnswers = {false};
    EXPECT_EQ(harness.runJSON(R"([{"id":"b","type":"breakpoint"},{"id":"c","type":"comment"}])"), "stopped");
    EXPECT_EQ(harness.eventLines(), (Lines{"started b breakpoint", "finished b skipped"}));
}

TEST_F(StepDispatchTest, EachTypeReachesItsFamily) {
    // A bare step of each type fails with the first complaint of the handler that took it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set_variable", "set_variable: variableName is required."},
        {"math_operation", "operand1 must be a finite number."},
        {"get_env", "get_env: envName is required."},
        {"if", "if: variable is required."},
        {"read_file", "read_file: filePath is required."},
        {"write_file", "write_file: filePath is required."},
        {"list_files", "list_files: folderPath is required."},
        {"file_operation", "file_operation: sourcePath is required."},
        {"json_operation", "json_operation: filePath is required."},
        {"csv_operation", "csv_operation: filePath is required."},
        {"parse_data", "parse_data: sourceVariable is required."},
        {"list_remove_item", "list_remove_item: listVariable is required."},
        {"list_", "list_: listVariable is required."},
        {"dict_get", "dict_get: dictVariable is required."},
        {"datetime_x", "Unknown datetime activity."},
        {"for_each_row", "for_each_row: tableVariable is required."},
        {"datatable_x", "datatable_x: tableVariable is required."},
        {"http_request", "http_request: url is required."},
        {"run_command", "run_command: command is required."},
        {"run_script", "run_script: code is required."},
        {"excel_read", "excel_read: filePath is required."},
        {"excel_write", "excel_write: filePath is required."},
        {"database_query", "database_query: connectionString is required."},
        {"send_email", "send_email: host is required."},
        {"read_email", "read_email: host is required."},
        {"invoke_workflow", "invoke_workflow: workflowPath is required."},
        {"listx", "Activity type 'listx' is not available on Linux."},
        {"List_x", "Activity type 'List_x' is not available on Linux."},
        {"Log", "Activity type 'Log' is not available on Linux."},
    };
    for (const auto& [type, expected] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(execute(R"({"type":")" + type + R"("})"), expected);
    }
    EXPECT_TRUE(harness.eventLines().empty());
}

TEST_F(StepDispatchTest, UnknownTypesReachTheDesktopHandler) {
    EXPECT_EQ(execute(R"({"type":"teleport"})"), "Activity type 'teleport' is not available on Linux.");
    EXPECT_EQ(execute(R"({"type":"Comment"})"), "Activity type 'Comment' is not available on Linux.");
}

} // namespace
} // namespace vantrel
