// tests/Runner/VariableStepsTest.cpp: set_variable, math_operation and get_env steps on a real runner.
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace testsupport;

struct StepCase {
    std::string name;
    JSONObject properties;
    std::optional<std::string> stored; // the value under "out"; nothing: the step fails with `failure`
    std::string failure;
};

class VariableStepsSetTest : public testing::TestWithParam<StepCase> {};

TEST_P(VariableStepsSetTest, StoresOrFails) {
    const StepCase& c = GetParam();
    RunHarness harness;
    JSONObject properties = c.properties;
    if (!properties.contains("variableName")) properties.set("variableName", "out");
    const RunOutcome outcome = harness.run({step("s", "set_variable", properties)}, {variable("who", "Ada")});
    if (c.stored) {
        EXPECT_EQ(outcome, RunOutcome::completed());
        EXPECT_EQ(harness.value("out"), c.stored);
        EXPECT_EQ(harness.variableEvents(),
                  (std::vector<std::pair<std::string, std::string>>{{"out", *c.stored}}));
    } else {
        EXPECT_EQ(outcome, failedAt("s", "set_variable", c.failure));
        EXPECT_TRUE(harness.variableEvents().empty());
    }
}

constexpr const char* kBounds = "Random bounds must be integers with min <= max.";
constexpr const char* kNoExpressions =
    "Set Variable expressions are not supported. Use a static value with {{variable}} substitution or Math "
    "Operation.";

const StepCase kSetCases[] = {
    {"StaticResolved", {{"value", "Hi {{who}}"}}, "Hi Ada", ""},
    {"StaticDefault", {{"valueType", "static"}}, "", ""},
    {"StaticNumberValue", {{"value", 2.5}}, "2.5", ""},
    {"RandomEqualBounds", {{"valueType", "random"}, {"min", "5"}, {"max", "5"}}, "5", ""},
    {"RandomPlusSign", {{"valueType", "random"}, {"min", "+7"}, {"max", "7"}}, "7", ""},
    {"RandomNegative", {{"valueType", "random"}, {"min", "-3"}, {"max", -3}}, "-3", ""},
    {"RandomLargest",
     {{"valueType", "random"}, {"min", "9223372036854775807"}, {"max", "9223372036854775807"}},
     "9223372036854775807",
     ""},
    {"RandomPlaceholderBounds", {{"valueType", "random"}, {"min", "{{who}}"}}, std::nullopt, kBounds},
    {"RandomMinAboveMax", {{"valueType", "random"}, {"min", "7"}, {"max", "3"}}, std::nullopt, kBounds},
    {"RandomLeadingSpace", {{"valueType", "random"}, {"min", " 1"}}, std::nullopt, kBounds},
    {"RandomFraction", {{"valueType", "random"}, {"max", "3.0"}}, std::nullopt, kBounds},
    {"RandomEmpty", {{"valueType", "random"}, {"min", ""}}, std::nullopt, kBounds},
    {"RandomOutOfRange", {{"valueType", "random"}, {"max", "9223372036854775808"}}, std::nullopt, kBounds},
    {"Expression", {{"valueType", "expression"}}, std::nullopt, kNoExpressions},
    {"CapitalStatic", {{"valueType", "Static"}}, std::nullopt, kNoExpressions},
    {"BlankNameFirst",
     {{"variableName", " \n"}, {"valueType", "expression"}},
     std::nullopt,
     "set_variable: variableName is required."},
};

INSTANTIATE_TEST_SUITE_P(VariableSteps, VariableStepsSetTest, testing::ValuesIn(kSetCases),
                         [](const auto& info) { return info.param.name; });

TEST(VariableStepsTest, RandomStaysWithinBounds) {
    RunHarness harness;
    std::vector<JSONValue> steps;
    for (int i = 0; i < 50; ++i) {
        steps.push_back(step("r" + std::to_string(i), "set_variable",
                             {{"variableName", "n"}, {"valueType", "random"}, {"min", "-2"}, {"max", "2"}}));
    }
    ASSERT_EQ(harness.run(steps), RunOutcome::completed());
    for (const auto& [name, value] : harness.variableEvents()) {
        const int n = std::stoi(value);
        EXPECT_GE(n, -2);
        EXPECT_LE(n, 2);
    }
    // The default bounds and the full 64-bit span both draw without failing.
    ASSERT_EQ(harness.run({step("d", "set_variable", {{"variableName", "n"}, {"valueType", "random"}}),
                           step("f", "set_variable",
                                {{"variableName", "m"},
                                 {"valueType", "random"},
                                 {"min", "-9223372036854775808"},
                                 {"max", "9223372036854775807"}})}),
              RunOutcome::completed());
    const int drawn = std::stoi(*harness.value("n"));
    EXPECT_GE(drawn, 0);
    EXPECT_LE(drawn, 100);
}

class VariableStepsMathTest : public testing::TestWithParam<StepCase> {};

TEST_P(VariableStepsMathTest, ComputesOrFails) {
    const StepCase& c = GetParam();
    RunHarness harness;
    JSONObject properties = c.properties;
    properties.set("saveToVariable", "out");
    const RunOutcome outcome = harness.run({step("m", "math_operation", properties)},
                                           {variable("answer", "41"), variable("two", " 2 ")});
    if (c.stored) {
        EXPECT_EQ(outcome, RunOutcome::completed());
        EXPECT_EQ(harness.value("out"), c.stored);
    } else {
        EXPECT_EQ(outcome, failedAt("m", "math_operation", c.failure));
        EXPECT_EQ(harness.value("out"), std::nullopt);
    }
}

constexpr const char* kDivideByZero = "Attempted to divide by zero.";
constexpr const char* kNotFinite = "Math result is not finite.";

const StepCase kMathCases[] = {
    {"DefaultAdd", {{"operand1", "1"}, {"operand2", "2"}}, "3", ""},
    {"Subtract", {{"operation", "subtract"}, {"operand1", "1"}, {"operand2", "2.5"}}, "-1.5", ""},
    {"Multiply", {{"operation", "multiply"}, {"operand1", 6}, {"operand2", "7"}}, "42", ""},
    {"Divide", {{"operation", "divide"}, {"operand1", "1"}, {"operand2", "4"}}, "0.25", ""},
    {"DivideByZero",
     {{"operation", "divide"}, {"operand1", "1"}, {"operand2", "0"}},
     std::nullopt,
     kDivideByZero},
    {"DivideByNegativeZero",
     {{"operation", "divide"}, {"operand1", "1"}, {"operand2", "-0"}},
     std::nullopt,
     kDivideByZero},
    {"ModuloSignOfDividend", {{"operation", "modulo"}, {"operand1", "-7"}, {"operand2", "3"}}, "-1", ""},
    {"ModuloFraction", {{"operation", "modulo"}, {"operand1", "7.5"}, {"operand2", "-2"}}, "1.5", ""},
    {"ModuloByZero",
     {{"operation", "modulo"}, {"operand1", "7"}, {"operand2", "0"}},
     std::nullopt,
     kDivideByZero},
    {"Power", {{"operation", "power"}, {"operand1", "2"}, {"operand2", "10"}}, "1024", ""},
    {"PowerOverflow",
     {{"operation", "power"}, {"operand1", "10"}, {"operand2", "400"}},
     std::nullopt,
     kNotFinite},
    {"PowerNaN", {{"operation", "power"}, {"operand1", "-8"}, {"operand2", "0.5"}}, std::nullopt, kNotFinite},
    {"MultiplyOverflow",
     {{"operation", "multiply"}, {"operand1", "1e300"}, {"operand2", "1e300"}},
     std::nullopt,
     kNotFinite},
    {"RoundHalfUp", {{"operation", "round"}, {"operand1", "2.5"}}, "3", ""},
    {"RoundHalfAwayNegative", {{"operation", "round"}, {"operand1", "-2.5"}}, "-3", ""},
    {"RoundNegativeHalf", {{"operation", "round"}, {"operand1", "-0.5"}}, "-1", ""},
    {"RoundToNegativeZero", {{"operation", "round"}, {"operand1", "-0.4"}}, "0", ""},
    {"FloorNegative", {{"operation", "floor"}, {"operand1", "-0.5"}}, "-1", ""},
    {"CeilNegative", {{"operation", "ceil"}, {"operand1", "-0.5"}}, "0", ""},
    {"Abs", {{"operation", "abs"}, {"operand1", "-3.25"}, {"operand2", "not read"}}, "3.25", ""},
    {"BareVariableName", {{"operand1", "answer"}, {"operand2", "1"}}, "42", ""},
    {"BareVariableNameIgnoresCase", {{"operand1", "ANSWER"}, {"operand2", "two"}}, "43", ""},
    {"Placeholder", {{"operand1", "{{answer}}"}, {"operand2", "-41"}}, "0", ""},
    {"SpacesAndTabsTrimmed", {{"operand1", " \t5 "}, {"operand2", "1e1"}}, "15", ""},
    {"ShortestFraction", {{"operand1", "0.1"}, {"operand2", "0.2"}}, "0.30000000000000004", ""},
    {"BelowLargeWholeNumber", {{"operand1", "999999999999999"}, {"operand2", "0"}}, "999999999999999", ""},
    {"Operand1Missing", {{"operand2", "1"}}, std::nullopt, "operand1 must be a finite number."},
    {"Operand1Word",
     {{"operand1", "abc"}, {"operand2", "1"}},
     std::nullopt,
     "operand1 must be a finite number."},
    {"Operand1Infinite",
     {{"operand1", "inf"}, {"operand2", "1"}},
     std::nullopt,
     "operand1 must be a finite number."},
    {"Operand1Hex",
     {{"operand1", "0x10"}, {"operand2", "1"}},
     std::nullopt,
     "operand1 must be a finite number."},
    {"Operand1LineBreak",
     {{"operand1", "1\n"}, {"operand2", "1"}},
     std::nullopt,
     "operand1 must be a finite number."},
    {"Operand2BeforeUnknownOperation",
     {{"operation", "sqrt"}, {"operand1", "4"}, {"operand2", " "}},
     std::nullopt,
     "operand2 must be a finite number."},
    {"UnknownOperation",
     {{"operation", "Add"}, {"operand1", "4"}, {"operand2", "1"}},
     std::nullopt,
     "Unknown math operation 'Add'."},
};

INSTANTIATE_TEST_SUITE_P(VariableSteps, VariableStepsMathTest, testing::ValuesIn(kMathCases),
                         [](const auto& info) { return info.param.name; });

TEST(VariableStepsTest, MathWithoutSaveToVariableStoresNothing) {
    RunHarness harness;
    EXPECT_EQ(harness.run({step("m", "math_operation",
                                {{"operand1", "1"}, {"operand2", "2"}, {"saveToVariable", " "}})}),
              RunOutcome::completed());
    EXPECT_TRUE(harness.variableEvents().empty());
}

// A name of this process alone, so parallel test processes never meet in the environment.
std::string uniqueName(std::string_view stem) {
    return "VANTREL_FLOW_" + std::string(stem) + "_" + std::to_string(::getpid());
}

TEST(VariableStepsTest, EnvironmentSetThenGetInLaterStep) {
    RunHarness harness;
    const std::string name = uniqueName("SET");
    ASSERT_EQ(harness.run({step("s", "get_env", {{"envName", name}, {"action", "set"}, {"value", "v={{x}}"}}),
                           step("g", "get_env", {{"envName", name}, {"saveToVariable", "got"}})},
                          {variable("x", "1")}),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("got"), "v=1");
    EXPECT_EQ(getEnvironment(name), "v=1");
    EXPECT_EQ(harness.variableEvents(), (std::vector<std::pair<std::string, std::string>>{{"got", "v=1"}}));
}

TEST(VariableStepsTest, EnvironmentGetOfUnsetNameIsEmpty) {
    RunHarness harness;
    const std::string name = uniqueName("UNSET");
    ASSERT_EQ(harness.run({step("g", "get_env", {{"envName", name}, {"saveToVariable", "got"}}),
                           step("h", "get_env", {{"envName", name}})}),
              RunOutcome::completed());
    EXPECT_EQ(harness.variableEvents(), (std::vector<std::pair<std::string, std::string>>{{"got", ""}}));
}

TEST(VariableStepsTest, EnvironmentNameMatchesExactly) {
    RunHarness harness;
    const std::string name = uniqueName("Case");
    ASSERT_TRUE(setEnvironment(name, "upper"));
    ASSERT_EQ(harness.run({step("g", "get_env", {{"envName", lowercased(name)}, {"saveToVariable", "got"}})}),
              RunOutcome::completed());
    EXPECT_EQ(harness.value("got"), "");
}

TEST(VariableStepsTest, EnvironmentRefusedNameStillSucceeds) {
    RunHarness harness;
    const std::string name = uniqueName("A") + "=B";
    ASSERT_EQ(harness.run({step("s", "get_env", {{"envName", name}, {"action", "set"}, {"value", "x"}})}),
              RunOutcome::completed());
    EXPECT_EQ(getEnvironment(name), std::nullopt);
    for (const std::string& entry : environmentSnapshot())
        EXPECT_FALSE(entry.starts_with(uniqueName("A")));
}

TEST(VariableStepsTest, EnvironmentFailures) {
    RunHarness harness;
    EXPECT_EQ(harness.run({step("e", "get_env", {{"envName", "HOME"}, {"action", "Get"}})}),
              failedAt("e", "get_env", "Unknown environment action."));
    EXPECT_EQ(harness.run({step("e", "get_env", {{"action", "bogus"}})}),
              failedAt("e", "get_env", "get_env: envName is required."));
}

TEST(VariableStepsTest, EnvironmentSnapshotSeesSetValue) {
    const std::string name = uniqueName("SNAP");
    ASSERT_TRUE(setEnvironment(name, "a b"));
    const std::vector<std::string> entries = environmentSnapshot();
    EXPECT_NE(std::find(entries.begin(), entries.end(), name + "=a b"), entries.end());
    EXPECT_FALSE(setEnvironment("", "x"));
}

} // namespace
} // namespace vantrel
