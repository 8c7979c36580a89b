// tests/Runner/StepReadersTest.cpp: how handlers read properties, store results and mask values.
#include "TestSupport/PiecesForm.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/WorkflowJSON.h"
#include "VantrelCore/Runner/WorkflowRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

using testsupport::RunHarness;
using testsupport::stepFromJSON;

const std::string kMaskBullets = "\u2022\u2022\u2022\u2022\u2022\u2022";

class StepReadersTest : public ::testing::Test {
protected:
    StepReadersTest() { harness.runner.variables()->set("n", "12"); }

    [[nodiscard]] std::string failureOf(const std::function<void()>& read) {
        try {
            read();
        } catch (const StepFailure& failure) {
            return failure.message();
        }
        return "no failure";
    }

    RunHarness harness;
    RunScope scope = harness.scope();
};

TEST_F(StepReadersTest, IntegerTable) {
    struct Case {
        std::string json; // the value of "count"
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"3", 3},          {"\"7\"", 7},
        {"\" 7 \"", 7},    {"\"7.0\"", 7},
        {"\"1e3\"", 1000}, {"\"{{n}}\"", 12},
        {"\"+5\"", 5},     {"\"-9223372036854775808\"", INT64_MIN},
        {"\" 7.0\"", {}},  {"\"abc\"", {}},
        {"\"\"", {}},      {"\"7.5\"", {}},
        {"\"1e30\"", {}},  {"\"9223372036854775808\"", {}},
        {"\"\\n7\"", {}},  {"\"+-5\"", {}},
        {"true", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Activity step = stepFromJSON(R"({"type":"x","properties":{"count":)" + c.json + "}}");
        if (c.expected) {
            EXPECT_EQ(harness.runner.integer(step, "count", 99, scope), *c.expected);
        } else {
            EXPECT_EQ(failureOf([&] { (void)harness.runner.integer(step, "count", 99, scope); }),
                      "count must be an integer.");
        }
    }
    EXPECT_EQ(harness.runner.integer(stepFromJSON(R"({"type":"x"})"), "count", -4, scope), -4);
}

TEST_F(StepReadersTest, RawAndText) {
    const Activity step = stepFromJSON(
        R"({"type":"x","top":"T","properties":{"count":3,"obj":{"b":1,"a":[true,null]},"nul":null,"t":"{{n}}",
            "half":2.5,"flag":false}})");
    EXPECT_EQ(WorkflowRunner::raw(step, "count"), "3");
    EXPECT_EQ(WorkflowRunner::raw(step, "obj"), R"({"a":[true,null],"b":1})");
    EXPECT_EQ(WorkflowRunner::raw(step, "nul"), std::nullopt);
    EXPECT_EQ(WorkflowRunner::raw(step, "missing"), std::nullopt);
    EXPECT_EQ(WorkflowRunner::raw(step, "top"), "T");
    EXPECT_EQ(WorkflowRunner::raw(step, "t"), "{{n}}");
    EXPECT_EQ(WorkflowRunner::raw(step, "half"), "2.5");
    EXPECT_EQ(WorkflowRunner::raw(step, "flag"), "false");
    EXPECT_EQ(harness.runner.text(step, "t", scope), "12");
    EXPECT_EQ(harness.runner.text(step, "missing", scope, "<{{n}}>"), "<12>");
    EXPECT_EQ(failureOf([&] { (void)harness.runner.required(step, "nul", scope); }), "x: nul is required.");
}

TEST_F(StepReadersTest, RequiredKeepsSurroundingSpace) {
    const Activity step = stepFromJSON(R"({"type":"read_file","properties":{"blank":"  \n","x":" x "}})");
    EXPECT_EQ(harness.runner.required(step, "x", scope), " x ");
    EXPECT_EQ(failureOf([&] { (void)harness.runner.required(step, "blank", scope); }),
              "read_file: blank is required.");
    EXPECT_EQ(failureOf([&] { (void)harness.runner.required(step, "filePath", scope); }),
              "read_file: filePath is required.");
}

TEST_F(StepReadersTest, FlagTable) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true},     {"false", false}, {"0.0", false},       {"-0.0", false},      {"2", true},
        {"\"TRUE\"", true}, {"\"1\"", false}, {"\"yes\"", false},   {"\" true\"", false}, {"null", false},
        {"{}", false},      {"[]", false},    {"\"{{t}}\"", false},
    };
    harness.runner.variables()->set("t", "true");
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        const Activity step = stepFromJSON(R"({"type":"x","properties":{"on":)" + json + "}}");
        EXPECT_EQ(WorkflowRunner::flag(step, "on"), expected);
    }
    EXPECT_FALSE(WorkflowRunner::flag(stepFromJSON(R"({"type":"x"})"), "on"));
}

TEST_F(StepReadersTest, NumberAndPlainText) {
    EXPECT_EQ(WorkflowRunner::numberText(3.0), "3");
    EXPECT_EQ(WorkflowRunner::numberText(-0.0), "0");
    EXPECT_EQ(WorkflowRunner::numberText(2.5), "2.5");
    EXPECT_EQ(WorkflowRunner::numberText(999999999999999.0), "999999999999999");
    EXPECT_NE(WorkflowRunner::numberText(1e15), "1000000000000000");
    EXPECT_EQ(std::stod(WorkflowRunner::numberText(1e15)), 1e15);
    EXPECT_EQ(WorkflowRunner::plainText(JSONValue(nullptr)), "");
    EXPECT_EQ(WorkflowRunner::plainText(JSONValue(true)), "true");
    EXPECT_EQ(WorkflowRunner::plainText(JSONValue("s")), "s");
    EXPECT_EQ(WorkflowRunner::plainText(JSONValue::parse(R"({"b":[1,2.5],"a":"x"})")),
              R"({"a":"x","b":[1,2.5]})");
}

TEST_F(StepReadersTest, OutputStoresUnderTheExactName) {
    const std::vector<std::string> noStore = {R"({"type":"x"})", R"({"type":"x","saveToVariable":""})",
                                              R"({"type":"x","properties":{"saveToVariable":" \t "}})"};
    for (const auto& json : noStore) {
        SCOPED_TRACE(json);
        EXPECT_EQ(harness.runner.output(stepFromJSON(json), "v", scope), "v");
    }
    EXPECT_TRUE(harness.eventLines().empty());
    const Activity step = stepFromJSON(R"({"type":"x","properties":{"saveToVariable":"result "}})");
    EXPECT_EQ(harness.runner.output(step, "value", scope), "value");
    EXPECT_EQ(harness.eventLines(), std::vector<std::string>{"var result =value"});
    EXPECT_EQ(scope.variables->resolve("{{result}}"), "{{result}}");
    EXPECT_EQ(scope.variables->get("result "), "value");
}

TEST_F(StepReadersTest, OutputGivesBackTheClearValue) {
    scope.variables->markSensitive("pin");
    const std::vector<std::pair<std::string, std::string>> cases = {{"result", "var result=value"},
                                                                    {"PIN", "var PIN=" + kMaskBullets}};
    for (const auto& [name, event] : cases) {
        SCOPED_TRACE(name);
        harness.clearEvents();
        const Activity step =
            stepFromJSON(R"({"type":"x","properties":{"saveToVariable":")" + name + R"("}})");
        EXPECT_EQ(harness.runner.output(step, "value", scope), "value");
        EXPECT_EQ(harness.eventLines(), std::vector<std::string>{event});
        EXPECT_EQ(scope.variables->get(name), "value");
    }
}

TEST_F(StepReadersTest, OutputKeepsAKeptForm) {
    const Activity step = stepFromJSON(R"({"type":"x","properties":{"saveToVariable":"t"}})");
    auto parsed = std::make_shared<const testsupport::PiecesForm>(std::string("[]"));
    harness.runner.output(step, VariableValue::kept(parsed), scope);
    EXPECT_EQ(scope.variables->value("t")->form(), parsed);
}

TEST_F(StepReadersTest, StoreMasksSensitiveNamesInEventsOnly) {
    scope.variables->markSensitive("Password");
    harness.runner.store("password", "", scope);
    harness.runner.store("PASSWORD", "hunter2", scope);
    harness.runner.store("user", "ada", scope);
    EXPECT_EQ(harness.eventLines(),
              (std::vector<std::string>{"var password=" + kMaskBullets, "var PASSWORD=" + kMaskBullets,
                                        "var user=ada"}));
    EXPECT_EQ(scope.variables->resolve("{{password}}"), "hunter2");
    EXPECT_EQ(harness.runner.visibleVariables(scope),
              (std::vector<std::pair<std::string, std::string>>{
                  {"n", "12"}, {"password", kMaskBullets}, {"user", "ada"}}));
}

TEST_F(StepReadersTest, LogTextsMaskSensitiveValues) {
    scope.variables->markSensitive("token");
    scope.variables->set("token", "abc");
    scope.variables->markSensitive("long");
    scope.variables->set("long", "abcdef");
    harness.runner.log("a abcdef b abc c", LogLevel::info);
    EXPECT_EQ(harness.eventLines(),
              std::vector<std::string>{"log info: a " + kMaskBullets + " b " + kMaskBullets + " c"});
    EXPECT_EQ(harness.runner.masked("nothing secret"), "nothing secret");
}

TEST_F(StepReadersTest, MaskingCoversEverySecretOnce) {
    const std::vector<std::pair<std::string, std::string>> secrets = {
        {"a", "abc"}, {"b", "bcd"}, {"c", "\u2022"}, {"d", "zz"}, {"e", "s3cret"}};
    for (const auto& [name, value] : secrets) {
        scope.variables->markSensitive(name);
        scope.variables->set(name, value);
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"xabcdx", "x" + kMaskBullets + "x"},          // two secrets overlapping: one mask, nothing shows
        {"[\u2022]", "[" + kMaskBullets + "]"},        // a secret inside the mask is masked once
        {"zzz", kMaskBullets},                         // overlapping occurrences of one secret
        {"s3crets3cret", kMaskBullets + kMaskBullets}, // adjacent occurrences: one mask each
        {"bc", "bc"},                                  // part of a secret is no secret
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(harness.runner.masked(text), expected);
    }
}

TEST_F(StepReadersTest, SubstituteUsesTheRunStore) {
    EXPECT_EQ(harness.runner.substitute("n={{n}}"), "n=12");
}

} // namespace
} // namespace vantrel
