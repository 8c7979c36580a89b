// tests/Runner/ControlFlowStepsTest.cpp: if, loop (every mode, break, continue, stop) and try_catch on a real
// runner.
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;

// Adds one to the variable; the body's way of counting how often it ran.
JSONValue countStep(std::string id, std::string counter = "runs") {
    return step(std::move(id), "math_operation",
                {{"operand1", counter}, {"operand2", "1"}, {"saveToVariable", counter}});
}

JSONValue failStep(std::string id) {
    return step(std::move(id), "math_operation",
                {{"operation", "divide"}, {"operand1", "1"}, {"operand2", "0"}});
}

JSONValue ifEquals(std::string id, std::string variableName, std::string value, std::vector<JSONValue> then) {
    return step(std::move(id), "if", {{"variable", variableName}, {"operator", "=="}, {"value", value}},
                list("thenBranch", std::move(then)));
}

JSONValue loopStep(std::string id, JSONObject properties, std::vector<JSONValue> body) {
    return step(std::move(id), "loop", std::move(properties), list("activities", std::move(body)));
}

JSONValue tryStep(std::string id, JSONObject properties, std::vector<JSONValue> tryBlock,
                  std::vector<JSONValue> catchBlock) {
    JSONObject lists = list("tryBlock", std::move(tryBlock));
    lists.set("catchBlock", array(std::move(catchBlock)));
    return step(std::move(id), "try_catch", std::move(properties), std::move(lists));
}

const std::vector<JSONValue> kCounters = {variable("runs", "0"), variable("after", "0"),
                                          variable("caught", "0")};

// --- if ---

TEST(ControlFlowStepsTest, IfRunsThenOrElseAndLogsTheBranch) {
    const JSONValue ifStep =
        step("i", "if", {{"variable", "total"}, {"operator", ">"}, {"value", "{{limit}}"}}, [] {
            JSONObject lists =
                list("thenBranch", {step("t", "set_variable", {{"variableName", "out"}, {"value", "then"}})});
            lists.set("elseBranch",
                      array({step("e", "set_variable", {{"variableName", "out"}, {"value", "else"}})}));
            return lists;
        }());
    for (const auto& [total, branch, word] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"10", "then", "Then"}, {"2", "else", "Else"}}) {
        SCOPED_TRACE(total);
        RunHarness harness;
        ASSERT_EQ(harness.run({ifStep}, {variable("total", total), variable("limit", "9")}),
                  RunOutcome::completed());
        EXPECT_EQ(harness.value("out"), branch);
        EXPECT_EQ(harness.logTexts(LogLevel::debug), std::vector<std::string>{"If total: " + word});
        EXPECT_EQ(harness.started(), (std::vector<std::string>{"i", branch.substr(0, 1)}));
    }
}

TEST(ControlFlowStepsTest, IfDefaultsToEqualsWithEmptyValueAndNamesVariableAsRead) {
    RunHarness harness;
    ASSERT_EQ(harness.run({step("i", "if", {{"variable", "TOTAL"}})}, {variable("total", "")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.logTexts(LogLevel::debug), std::vector<std::string>{"If TOTAL: Then"});
}

TEST(ControlFlowStepsTest, IfFailures) {
    RunHarness harness;
    EXPECT_EQ(harness.run({step("i", "if", {{"variable", "total"}})}),
              failedAt("i", "if", "Unknown condition variable 'total'."));
    EXPECT_EQ(harness.run({step("i", "if", {{"variable", "total"}, {"operator", "EQUALS"}})},
                          {variable("total", "1")}),
              failedAt("i", "if", "Unknown condition operator 'EQUALS'."));
    EXPECT_EQ(harness.run({step("i", "if", {{"variable", "total"}, {"operator", "<"}, {"value", "x"}})},
                          {variable("total", "1")}),
              failedAt("i", "if", "A numeric comparison needs finite numbers."));
    EXPECT_EQ(harness.run({step("i", "if", {})}), failedAt("i", "if", "if: variable is required."));
}

// --- loop: counts, collections, conditions ---

struct CountCase {
    std::string name;
    std::optional<JSONValue> count;
    std::optional<std::string> runs; // nothing: fails with the count message
};

const CountCase kCountCases[] = {
    {"Zero", JSONValue(0), "0"},
    {"Three", JSONValue(3), "3"},
    {"PlusThree", JSONValue("+3"), "3"},
    {"Default", std::nullopt, "5"},
    {"Placeholder", JSONValue("{{n}}"), "2"},
    {"Negative", JSONValue("-1"), std::nullopt},
    {"Fraction", JSONValue("3.0"), std::nullopt},
    {"LeadingSpace", JSONValue(" 3"), std::nullopt},
    {"Word", JSONValue("abc"), std::nullopt},
    {"Empty", JSONValue(""), std::nullopt},
};

class ControlFlowCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(ControlFlowCountTest, RunsTheBodyCountTimes) {
    const CountCase& c = GetParam();
    JSONObject properties{{"loopType", "count"}};
    if (c.count) properties.set("count", *c.count);
    std::vector<JSONValue> variables = kCounters;
    variables.push_back(variable("n", "2"));
    RunHarness harness;
    const RunOutcome outcome = harness.run({loopStep("l", properties, {countStep("c")})}, variables);
    if (c.runs) {
        EXPECT_EQ(outcome, RunOutcome::completed());
        EXPECT_EQ(harness.value("runs"), c.runs);
    } else {
        EXPECT_EQ(outcome, failedAt("l", "loop", "Loop count must be a nonnegative integer."));
        EXPECT_EQ(harness.started(), std::vector<std::string>{"l"});
    }
}

INSTANTIATE_TEST_SUITE_P(ControlFlow, ControlFlowCountTest, testing::ValuesIn(kCountCases),
                         [](const auto& info) { return info.param.name; });

TEST(ControlFlowStepsTest, LoopTypeIsMatchedExactly) {
    RunHarness harness;
    EXPECT_EQ(harness.run({loopStep("l", {{"loopType", "Count"}}, {countStep("c")})}, kCounters),
              failedAt("l", "loop", "Unknown loop type."));
    EXPECT_EQ(harness.started(), std::vector<std::string>{"l"});
}

TEST(ControlFlowStepsTest, CollectionStoresEachElementAsPlainText) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({loopStep("l", {{"loopType", "collection"}, {"collection", "things"}},
                              // Changing the variable inside the loop does not change the elements.
                              {step("s", "set_variable", {{"variableName", "things"}, {"value", "[]"}})})},
                    {variable("things", R"([1, "a", {"k": 1}, true, null, 2.5])")}),
        RunOutcome::completed());
    std::vector<std::string> items;
    for (const auto& [name, value] : harness.variableEvents()) {
        if (name == "item") items.push_back(value);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"1", "a", R"({"k":1})", "true", "", "2.5"}));
    EXPECT_EQ(harness.value("item"), "2.5");
}

TEST(ControlFlowStepsTest, CollectionFromLiteralTextIntoNamedVariable) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run(
            {loopStep("l",
                      {{"loopType", "collection"}, {"collection", R"(["x","y"])"}, {"itemVariable", "v"}},
                      {countStep("c")})},
            kCounters),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "2");
    EXPECT_EQ(harness.value("v"), "y");
    EXPECT_EQ(harness.value("item"), std::nullopt);
}

TEST(ControlFlowStepsTest, CollectionFailures) {
    const std::vector<std::pair<JSONObject, std::string>> cases = {
        {{{"loopType", "collection"}, {"collection", "nothing here"}}, "Collection must be a JSON array."},
        {{{"loopType", "collection"}, {"collection", R"({"a": 1})"}}, "Collection must be a JSON array."},
        {{{"loopType", "collection"}, {"collection", "obj"}}, "Collection must be a JSON array."},
        {{{"loopType", "collection"}}, "loop: collection is required."},
    };
    for (const auto& [properties, message] : cases) {
        SCOPED_TRACE(JSONValue(properties).jsonText());
        RunHarness harness;
        EXPECT_EQ(harness.run({loopStep("l", properties, {countStep("c")})}, {variable("obj", "{}")}),
                  failedAt("l", "loop", message));
        EXPECT_EQ(harness.started(), std::vector<std::string>{"l"});
    }
}

TEST(ControlFlowStepsTest, EmptyCollectionRunsNothing) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({loopStep("l", {{"loopType", "collection"}, {"collection", "[]"}}, {countStep("c")})},
                    kCounters),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "0");
    EXPECT_EQ(harness.value("item"), std::nullopt);
}

TEST(ControlFlowStepsTest, ConditionIsTestedBeforeEveryIteration) {
    RunHarness harness;
    ASSERT_EQ(harness.run({loopStep("l", {{"loopType", "condition"}, {"condition", "runs < {{limit}}"}},
                                    {countStep("c")})},
                          {variable("runs", "0"), variable("limit", "3")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "3");

    ASSERT_EQ(
        harness.run({loopStep("l", {{"loopType", "condition"}, {"condition", "runs > 0"}}, {countStep("c")})},
                    {variable("runs", "0")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "0");
}

TEST(ControlFlowStepsTest, ConditionFailures) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"runs = 3", R"(Use a condition such as count < 10 or status == "ready".)"},
        {"missing < 3", "Condition variable does not exist."},
        {" ", "loop: condition is required."},
    };
    for (const auto& [condition, message] : cases) {
        SCOPED_TRACE(condition);
        RunHarness harness;
        EXPECT_EQ(harness.run({loopStep("l", {{"loopType", "condition"}, {"condition", condition}},
                                        {countStep("c")})},
                              kCounters),
                  failedAt("l", "loop", message));
        EXPECT_EQ(harness.value("runs"), "0");
    }
}

// --- loop: break, continue and stop in every mode ---

struct ModeCase {
    std::string name;
    JSONObject properties;
};

const ModeCase kModeCases[] = {
    {"Count", {{"loopType", "count"}, {"count", 10}}},
    {"Collection", {{"loopType", "collection"}, {"collection", "[0,1,2,3,4,5,6,7,8,9]"}}},
    {"Condition", {{"loopType", "condition"}, {"condition", "runs < 10"}}},
    {"Infinite", {{"loopType", "infinite"}}},
};

class ControlFlowLoopModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ControlFlowLoopModeTest, ContinueSkipsTheRestAndBreakEndsTheLoop) {
    RunHarness harness;
    const RunOutcome outcome =
        harness.run({loopStep("l", GetParam().properties,
                              {countStep("c"), ifEquals("i3", "runs", "3", {step("k", "continue")}),
                               ifEquals("i5", "runs", "5", {step("b", "break")}), countStep("a", "after")}),
                     countStep("next", "caught")},
                    kCounters);
    EXPECT_EQ(outcome, RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "5");
    EXPECT_EQ(harness.value("after"), "3");
    EXPECT_EQ(harness.value("caught"), "1"); // the step after the loop ran
}

TEST_P(ControlFlowLoopModeTest, BreakInsideTryCatchSkipsTheCatchList) {
    RunHarness harness;
    ASSERT_EQ(harness.run({loopStep("l", GetParam().properties,
                                    {tryStep("t", {}, {countStep("c"), step("b", "break")},
                                             {countStep("x", "caught")})})},
                          kCounters),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "1");
    EXPECT_EQ(harness.value("caught"), "0");
}

TEST_P(ControlFlowLoopModeTest, StopInsideTheBodyEndsTheRun) {
    RunHarness harness;
    int pauses = 0;
    // The third pause asks the run to stop and lets the step finish; the loop must notice by itself.
    harness.driver.onCall = [&](std::string_view operation) {
        if (operation == "pause" && ++pauses == 3) harness.runner.requestStop();
    };
    const RunOutcome outcome =
        harness.run({loopStep("l", GetParam().properties, {countStep("c"), step("p", "breakpoint")}),
                     countStep("next", "after")},
                    kCounters);
    EXPECT_EQ(outcome, RunOutcome::stopped());
    EXPECT_EQ(harness.value("runs"), "3");
    EXPECT_EQ(harness.value("after"), "0");
    const std::vector<RunEvent> events = harness.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), RunEvent(StepFinishedEvent{"l", StepOutcome::skipped()}));
}

TEST_P(ControlFlowLoopModeTest, FailureInBodyEndsTheLoopUnchanged) {
    RunHarness harness;
    EXPECT_EQ(harness.run({loopStep("l", GetParam().properties,
                                    {countStep("c"), ifEquals("i", "runs", "2", {failStep("f")})})},
                          kCounters),
              failedAt("f", "math_operation", "Attempted to divide by zero."));
    EXPECT_EQ(harness.value("runs"), "2");
}

INSTANTIATE_TEST_SUITE_P(ControlFlow, ControlFlowLoopModeTest, testing::ValuesIn(kModeCases),
                         [](const auto& info) { return info.param.name; });

TEST(ControlFlowStepsTest, BreakEndsOnlyTheInnermostLoop) {
    RunHarness harness;
    ASSERT_EQ(harness.run({loopStep("outer", {{"count", 3}},
                                    {loopStep("inner", {{"count", 5}}, {countStep("c"), step("b", "break")}),
                                     countStep("a", "after")})},
                          kCounters),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "3");
    EXPECT_EQ(harness.value("after"), "3");
}

TEST(ControlFlowStepsTest, PauseThatStopsInsideLoopSkipsEnclosingSteps) {
    RunHarness harness;
    harness.driver.pauseAnswers = {false};
    EXPECT_EQ(harness.run({loopStep("l", {{"loopType", "infinite"}}, {step("p", "breakpoint")})}),
              RunOutcome::stopped());
    EXPECT_EQ(harness.events().back(), RunEvent(StepFinishedEvent{"l", StepOutcome::skipped()}));
}

// --- try_catch ---

struct RetryCase {
    std::string name;
    std::optional<JSONValue> maxRetries;
    std::optional<std::string> attempts; // nothing: fails with the range message before any attempt
};

const RetryCase kRetryCases[] = {
    {"Two", JSONValue(2), "3"},
    {"Zero", JSONValue(0), "1"},
    {"Absent", std::nullopt, "4"},
    {"FractionCut", JSONValue(2.9), "3"},
    {"NumericText", JSONValue("2"), "3"},
    {"Word", JSONValue("many"), "4"},
    {"PlaceholderNotResolved", JSONValue("{{n}}"), "4"},
    {"Null", JSONValue(nullptr), "4"},
    {"Hundred", JSONValue(100), "101"},
    {"AboveHundred", JSONValue(101), std::nullopt},
    {"Negative", JSONValue(-1), std::nullopt},
};

class ControlFlowRetryTest : public testing::TestWithParam<RetryCase> {};

TEST_P(ControlFlowRetryTest, RunsTheTryListOnceMoreForEachRetry) {
    const RetryCase& c = GetParam();
    JSONObject properties{{"catchAction", "retry"}};
    if (c.maxRetries) properties.set("maxRetries", *c.maxRetries);
    std::vector<JSONValue> variables = kCounters;
    variables.push_back(variable("n", "1"));
    RunHarness harness;
    const RunOutcome outcome = harness.run(
        {tryStep("t", properties, {countStep("c"), failStep("f")}, {countStep("x", "caught")})}, variables);
    if (c.attempts) {
        EXPECT_EQ(outcome, failedAt("f", "math_operation", "Attempted to divide by zero."));
        EXPECT_EQ(harness.value("runs"), c.attempts);
        EXPECT_EQ(harness.value("caught"), c.attempts);
    } else {
        EXPECT_EQ(outcome, failedAt("t", "try_catch", "Max retries must be between 0 and 100."));
        EXPECT_EQ(harness.started(), std::vector<std::string>{"t"});
    }
}

INSTANTIATE_TEST_SUITE_P(ControlFlow, ControlFlowRetryTest, testing::ValuesIn(kRetryCases),
                         [](const auto& info) { return info.param.name; });

TEST(ControlFlowStepsTest, RetrySucceedsOnALaterAttempt) {
    RunHarness harness;
    ASSERT_EQ(harness.run({tryStep("t", {{"catchAction", "retry"}, {"errorVariable", "err"}},
                                   {countStep("c"), ifEquals("i", "runs", "1", {failStep("f")})},
                                   {countStep("x", "caught")})},
                          kCounters),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("runs"), "2");
    EXPECT_EQ(harness.value("caught"), "1");
    EXPECT_EQ(harness.value("err"), "Attempted to divide by zero.");
}

TEST(ControlFlowStepsTest, ContinueRunsCatchListAndGoesOn) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({tryStep("t", {{"errorVariable", "{{target}}"}},
                             {failStep("f"), countStep("skipped", "after")}, {countStep("x", "caught")}),
                     countStep("next")},
                    {variable("runs", "0"), variable("after", "0"), variable("caught", "0"),
                     variable("target", "problem")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("problem"), "Attempted to divide by zero.");
    EXPECT_EQ(harness.value("after"), "0");
    EXPECT_EQ(harness.value("caught"), "1");
    EXPECT_EQ(harness.value("runs"), "1");
    // The failed step is reported as failed, the try/catch itself as done.
    const std::vector<RunEvent> events = harness.events();
    EXPECT_NE(
        std::find(events.begin(), events.end(),
                  RunEvent(StepFinishedEvent{"f", StepOutcome::failed("Attempted to divide by zero.")})),
        events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), RunEvent(StepFinishedEvent{"t", StepOutcome::done()})),
              events.end());
}

TEST(ControlFlowStepsTest, EmptyErrorVariableStoresNothing) {
    RunHarness harness;
    ASSERT_EQ(harness.run({tryStep("t", {}, {failStep("f")}, {})}), RunOutcome::completed());
    EXPECT_TRUE(harness.variableEvents().empty());
}

TEST(ControlFlowStepsTest, StopFailsWithTheTryErrorAfterTheCatchList) {
    RunHarness harness;
    EXPECT_EQ(
        harness.run({tryStep("t", {{"catchAction", "stop"}}, {failStep("f")}, {countStep("x", "caught")}),
                     countStep("next")},
                    kCounters),
        failedAt("f", "math_operation", "Attempted to divide by zero."));
    EXPECT_EQ(harness.value("caught"), "1");
    EXPECT_EQ(harness.value("runs"), "0");
}

TEST(ControlFlowStepsTest, FailingCatchListEndsTheStepWithoutRetry) {
    for (const std::string action : {"continue", "retry", "stop"}) {
        SCOPED_TRACE(action);
        RunHarness harness;
        EXPECT_EQ(harness.run({tryStep("t", {{"catchAction", action}}, {countStep("c"), failStep("f")},
                                       {step("bad", "loop", {{"loopType", "often"}})})},
                              kCounters),
                  failedAt("bad", "loop", "Unknown loop type."));
        EXPECT_EQ(harness.value("runs"), "1");
    }
}

TEST(ControlFlowStepsTest, UnknownCatchActionFailsBeforeAnyStep) {
    RunHarness harness;
    EXPECT_EQ(harness.run({tryStep("t", {{"catchAction", "Retry"}}, {countStep("c")}, {})}, kCounters),
              failedAt("t", "try_catch", "Unknown catch action."));
    EXPECT_EQ(harness.started(), std::vector<std::string>{"t"});
}

TEST(ControlFlowStepsTest, StopDuringRetriesEndsTheRun) {
    RunHarness harness;
    int pauses = 0;
    harness.driver.onCall = [&](std::string_view operation) {
        if (operation == "pause" && ++pauses == 2) harness.runner.requestStop();
    };
    EXPECT_EQ(harness.run({tryStep("t", {{"catchAction", "retry"}, {"maxRetries", 100}},
                                   {countStep("c"), step("p", "breakpoint"), failStep("f")},
                                   {countStep("x", "caught")})},
                          kCounters),
              RunOutcome::stopped());
    EXPECT_EQ(harness.value("runs"), "2");
    EXPECT_EQ(harness.value("caught"), "1");
}

} // namespace
} // namespace vantrel
