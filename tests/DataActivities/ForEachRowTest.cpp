// tests/DataActivities/ForEachRowTest.cpp: for_each_row on a real runner: rows, names, loop signals, failures
// and stops, and the row and index variables put back on every way out.
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::failedAt;
using testsupport::list;
using testsupport::RunHarness;
using testsupport::step;
using testsupport::variable;

constexpr const char* kTwoRows =
    R"({"columns":["Name","Age"],"rows":[{"Age":41,"Name":"Ann"},{"Name":"Bo","Age":null}]})";
constexpr const char* kFiveRows = R"({"columns":["n"],"rows":[{"n":0},{"n":1},{"n":2},{"n":3},{"n":4}]})";

JSONValue forEachRow(std::string id, JSONObject properties, std::vector<JSONValue> body) {
    return step(std::move(id), "for_each_row", std::move(properties), list("activities", std::move(body)));
}

// Appends "|<index>:<row>" to the variable seen.
JSONValue collect(std::string id, std::string row = "CurrentRow", std::string index = "RowIndex") {
    return step(std::move(id), "set_variable",
                {{"variableName", "seen"}, {"value", "{{seen}}|{{" + index + "}}:{{" + row + "}}"}});
}

JSONValue whenIndex(std::string id, std::string index, std::vector<JSONValue> then) {
    return step(std::move(id), "if",
                {{"variable", "RowIndex"}, {"operator", "equals"}, {"value", std::move(index)}},
                list("thenBranch", std::move(then)));
}

std::vector<JSONValue> startVariables(const std::string& table) {
    return {variable("T", table), variable("seen", ""), variable("CurrentRow", "before")};
}

// Before the loop CurrentRow held "before" and RowIndex was unset: so it must be afterwards.
void expectRestored(const RunHarness& harness) {
    EXPECT_EQ(harness.value("CurrentRow"), "before");
    EXPECT_EQ(harness.value("RowIndex"), std::nullopt);
}

TEST(ForEachRowTest, RunsTheBodyForEachRowWithItsTextAndIndex) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({forEachRow("l", {{"tableVariable", "T"}}, {collect("c")})}, startVariables(kTwoRows)),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"Name":"Ann","Age":41}|1:{"Name":"Bo","Age":null})");
    expectRestored(harness);
    // Each row is reported as it is set; putting the variables back is not reported.
    const auto events = harness.variableEvents();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0],
              std::make_pair(std::string("CurrentRow"), std::string(R"({"Name":"Ann","Age":41})")));
    EXPECT_EQ(events[1], std::make_pair(std::string("RowIndex"), std::string("0")));
    EXPECT_EQ(events[5].first, "seen");
}

TEST(ForEachRowTest, UsesTheGivenNamesAndPutsThemBack) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run(
            {forEachRow(
                "l", {{"tableVariable", "{{which}}"}, {"rowVariable", "{{rowName}}"}, {"indexVariable", "i"}},
                {collect("c", "r", "i")})},
            {variable("People", kTwoRows), variable("which", "people"), variable("rowName", "r"),
             variable("seen", ""), variable("i", "keep me")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"Name":"Ann","Age":41}|1:{"Name":"Bo","Age":null})");
    EXPECT_EQ(harness.value("i"), "keep me");
    EXPECT_EQ(harness.value("r"), std::nullopt);
}

TEST(ForEachRowTest, NamesMustBeDistinct) {
    const std::vector<JSONObject> cases = {
        {{"tableVariable", "T"}, {"rowVariable", "t"}},
        {{"tableVariable", "T"}, {"rowVariable", ""}},
        {{"tableVariable", "T"}, {"indexVariable", ""}},
        {{"tableVariable", "T"}, {"rowVariable", "Same"}, {"indexVariable", "SAME"}},
        {{"tableVariable", "T"}, {"indexVariable", "T"}},
        {{"tableVariable", "T"}, {"rowVariable", "RowIndex"}},
    };
    for (const JSONObject& properties : cases) {
        SCOPED_TRACE(JSONValue(properties).jsonText());
        RunHarness harness;
        EXPECT_EQ(
            harness.run({forEachRow("l", properties, {collect("c")})}, startVariables(kTwoRows)),
            failedAt("l", "for_each_row",
                     "Row and index variables must be distinct from each other and the table variable."));
        EXPECT_EQ(harness.value("seen"), "");
        expectRestored(harness);
    }
}

TEST(ForEachRowTest, TableFailuresComeFirst) {
    RunHarness harness;
    EXPECT_EQ(
        harness.run({forEachRow("l", {{"tableVariable", "Missing"}, {"rowVariable", ""}}, {collect("c")})}),
        failedAt("l", "for_each_row", "Table variable 'Missing' does not exist."));
    EXPECT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}}, {collect("c")})}, {variable("T", "[]")}),
              failedAt("l", "for_each_row",
                       "DataTable must contain columns and rows arrays. Use Create DataTable first."));
}

TEST(ForEachRowTest, AnEmptyTableTouchesNothing) {
    RunHarness harness;
    ASSERT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}}, {collect("c")})},
                          {variable("T", R"({"columns":["a"],"rows":[]})")}),
              RunOutcome::completed());
    EXPECT_TRUE(harness.variableEvents().empty());
    EXPECT_EQ(harness.value("CurrentRow"), std::nullopt);
}

TEST(ForEachRowTest, BreakEndsTheLoopAndTheRunGoesOn) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({forEachRow("l", {{"tableVariable", "T"}},
                                {collect("c"), whenIndex("i", "1", {step("b", "break")}), collect("after")}),
                     step("next", "set_variable", {{"variableName", "next"}, {"value", "ran"}})},
                    startVariables(kFiveRows)),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0}|0:{"n":0}|1:{"n":1})");
    EXPECT_EQ(harness.value("next"), "ran");
    expectRestored(harness);
}

TEST(ForEachRowTest, ContinueSkipsTheRestOfOneRow) {
    RunHarness harness;
    ASSERT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}},
                                      {whenIndex("i", "1", {step("k", "continue")}), collect("c")})},
                          startVariables(kFiveRows)),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0}|2:{"n":2}|3:{"n":3}|4:{"n":4})");
    expectRestored(harness);
}

TEST(ForEachRowTest, AFailingChildEndsTheLoopAsItself) {
    RunHarness harness;
    EXPECT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}},
                                      {collect("c"), whenIndex("i", "2",
                                                               {step("f", "datatable_get_row",
                                                                     {{"tableVariable", "Nope"}})})})},
                          startVariables(kFiveRows)),
              failedAt("f", "datatable_get_row", "Table variable 'Nope' does not exist."));
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0}|1:{"n":1}|2:{"n":2})");
    expectRestored(harness);
}

TEST(ForEachRowTest, AStoppedPauseInTheBodyEndsTheRunAndRestores) {
    RunHarness harness;
    harness.driver.pauseAnswers = {true, false};
    EXPECT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}}, {collect("c"), step("p", "breakpoint")}),
                           step("next", "set_variable", {{"variableName", "next"}, {"value", "ran"}})},
                          startVariables(kFiveRows)),
              RunOutcome::stopped());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0}|1:{"n":1})");
    EXPECT_EQ(harness.value("next"), std::nullopt);
    expectRestored(harness);
}

TEST(ForEachRowTest, AStopRequestedInTheBodyIsSeenBeforeTheNextRow) {
    RunHarness harness;
    // The pause itself ends normally; the loop must notice the stop.
    harness.driver.onCall = [&](std::string_view operation) {
        if (operation == "pause") harness.runner.requestStop();
    };
    EXPECT_EQ(
        harness.run({forEachRow("l", {{"tableVariable", "T"}}, {collect("c"), step("p", "breakpoint")})},
                    startVariables(kFiveRows)),
        RunOutcome::stopped());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0})");
    expectRestored(harness);
}

TEST(ForEachRowTest, RowsAddedInTheBodyAreNotVisited) {
    RunHarness harness;
    ASSERT_EQ(harness.run({forEachRow("l", {{"tableVariable", "T"}},
                                      {collect("c"),
                                       step("a", "datatable_add_row",
                                            {{"tableVariable", "T"}, {"rowData", R"({"Name":"New"})"}})})},
                          startVariables(kTwoRows)),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"Name":"Ann","Age":41}|1:{"Name":"Bo","Age":null})");
    EXPECT_EQ(harness.value("T"),
              R"({"columns":["Name","Age"],"rows":[{"Name":"Ann","Age":41},{"Name":"Bo","Age":null},)"
              R"({"Name":"New","Age":null},{"Name":"New","Age":null}]})");
}

// The loop walks the table as it was loaded and lets go of each row once visited: a body that changes
// that table changes neither the rows the loop hands out, nor a copy of the table in another variable,
// nor what a loop over the same table around it walks.
TEST(ForEachRowTest, ChangingTheWalkedTableChangesNoOtherValue) {
    constexpr const char* kTable = R"({"columns":["n"],"rows":[{"n":0},{"n":1}]})";
    const JSONValue markRow = step("m", "datatable_set_cell",
                                   {{"tableVariable", "T"},
                                    {"rowIndex", "{{RowIndex}}"},
                                    {"columnName", "n"},
                                    {"value", "{{o}}{{RowIndex}}"}});
    RunHarness harness;
    ASSERT_EQ(harness.run(
                  {step("copy", "datatable_filter",
                        {{"tableVariable", "T"},
                         {"column", "n"},
                         {"operator", "is_not_empty"},
                         {"saveToVariable", "Copy"}}),
                   forEachRow("outer", {{"tableVariable", "T"}, {"rowVariable", "r"}, {"indexVariable", "o"}},
                              {forEachRow("inner", {{"tableVariable", "T"}}, {collect("c"), markRow}),
                               step("s", "set_variable",
                                    {{"variableName", "seen"}, {"value", "{{seen}}/{{o}}:{{r}}"}})})},
                  startVariables(kTable)),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"n":0}|1:{"n":1}/0:{"n":0}|0:{"n":"00"}|1:{"n":"01"}/1:{"n":1})");
    EXPECT_EQ(harness.value("T"), R"({"columns":["n"],"rows":[{"n":"10"},{"n":"11"}]})");
    EXPECT_EQ(harness.value("Copy"), kTable);
    expectRestored(harness);
}

TEST(ForEachRowTest, ReadsATableKeptByTheStepBefore) {
    RunHarness harness;
    ASSERT_EQ(
        harness.run({step("m", "datatable_create", {{"columns", "x"}, {"saveToVariable", "T"}}),
                     step("a", "datatable_add_row", {{"tableVariable", "T"}, {"rowData", R"({"x":"a\"b"})"}}),
                     step("b", "datatable_add_row", {{"tableVariable", "T"}, {"rowData", R"({"x":[2]})"}}),
                     forEachRow("l", {{"tableVariable", "T"}}, {collect("c")})},
                    {variable("seen", ""), variable("CurrentRow", "before")}),
        RunOutcome::completed());
    EXPECT_EQ(harness.value("seen"), R"(|0:{"x":"a\"b"}|1:{"x":[2]})");
}

} // namespace
} // namespace vantrel
