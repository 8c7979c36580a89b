// Tests of the declared variables: reading, setting by name, changing and removing by key, names.
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

Workflow withVariables(std::string_view variablesJSON) {
    Workflow workflow("W");
    workflow.raw.set("variables", JSONValue::parse(variablesJSON));
    return workflow;
}

JSONValue variablesOf(const Workflow& workflow) {
    const JSONValue* list = workflow.raw.find("variables");
    return list ? *list : JSONValue();
}

bool isVariableId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

struct ReadCase {
    std::string name;
    std::string element;
    std::vector<WorkflowVariable> expected;
};

TEST(WorkflowVariablesTest, ReadsNamesValuesAndIds) {
    const ReadCase cases[] = {
        {"NumberValue", R"({"id":"v1","name":"n","value":5})", {{"v1", "n", "5"}}},
        {"NullValueHidesDefault",
         R"({"id":"v1","name":"n","value":null,"defaultValue":"x"})",
         {{"v1", "n", ""}}},
        {"ObjectValue", R"({"id":"v1","name":"n","value":{"a":1}})", {{"v1", "n", ""}}},
        {"OnlyDefault", R"({"id":"v1","name":"n","defaultValue":true})", {{"v1", "n", "true"}}},
        {"Neither", R"({"id":"v1","name":"n"})", {{"v1", "n", ""}}},
        {"NoIdUsesName", R"({"name":"count","value":"1"})", {{"count", "count", "1"}}},
        {"ObjectIdUsesName", R"({"id":{},"name":"count"})", {{"count", "count", ""}}},
        {"EmptyIdStaysEmpty", R"({"id":"","name":"count"})", {{"", "count", ""}}},
        {"NumberName", R"({"id":1,"name":2})", {{"1", "2", ""}}},
        {"NoName", R"({"id":"v","value":"x"})", {}},
        {"NullName", R"({"id":"v","name":null})", {}},
        {"NotAnObject", R"("text")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withVariables("[" + c.element + "]").variables(), c.expected);
    }
    Workflow none("W");
    none.raw.erase("variables");
    EXPECT_TRUE(none.variables().empty());
    EXPECT_TRUE(withVariables(R"({"name":"n"})").variables().empty());
}

TEST(WorkflowVariablesTest, SetVariableMatchesNameIgnoringCase) {
    Workflow workflow =
        withVariables(R"([{"id":"v1","name":"count","type":"string","value":"1","extra":true}])");
    workflow.setVariable("Count", "2");
    EXPECT_EQ(variablesOf(workflow),
              JSONValue::parse(R"([{"id":"v1","name":"count","type":"string","value":"2","extra":true}])"));
}

TEST(WorkflowVariablesTest, SetVariableAppendsNewStringVariable) {
    Workflow workflow = withVariables(R"(["odd",{"id":"v1","name":"count"}])");
    workflow.setVariable("total", "9");
    const JSONValue variables = variablesOf(workflow);
    const JSONValue::Array& list = *variables.asArray();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], JSONValue("odd"));
    const JSONObject& added = *list[2].asObject();
    EXPECT_EQ(added.size(), 4u);
    EXPECT_TRUE(isVariableId(*added.find("id")->asString()));
    EXPECT_EQ(*added.find("name"), JSONValue("total"));
    EXPECT_EQ(*added.find("type"), JSONValue("string"));
    EXPECT_EQ(*added.find("value"), JSONValue("9"));
}

TEST(WorkflowVariablesTest, SetVariableReplacesNonArrayMember) {
    Workflow workflow = withVariables(R"({"name":"n"})");
    workflow.setVariable("a", "b");
    ASSERT_TRUE(variablesOf(workflow).isArray());
    EXPECT_EQ(workflow.variables().size(), 1u);
    EXPECT_EQ(workflow.variables()[0].value, "b");
}

struct UpdateCase {
    std::string name;
    std::string before;
    std::string key;
    std::optional<std::string> newName;
    std::optional<std::string> newValue;
    std::string after;
};

TEST(WorkflowVariablesTest, UpdateVariableByKey) {
    const UpdateCase cases[] = {
        {"ValueOnlyKeepsName", R"([{"id":"v1","name":"a","value":"1"}])", "v1", std::nullopt, "2",
         R"([{"id":"v1","name":"a","value":"2"}])"},
        {"NameOnly", R"([{"id":"v1","name":"a","value":"1"}])", "v1", "b", std::nullopt,
         R"([{"id":"v1","name":"b","value":"1"}])"},
        {"ByNameWhenNoId", R"([{"name":"a"}])", "a", std::nullopt, "x", R"([{"name":"a","value":"x"}])"},
        {"IdWinsOverName", R"([{"id":"v1","name":"a"}])", "a", std::nullopt, "x",
         R"([{"id":"v1","name":"a"}])"},
        {"EmptyIdOnlyByEmptyKey", R"([{"id":"","name":"a"}])", "a", std::nullopt, "x",
         R"([{"id":"","name":"a"}])"},
        {"EmptyKey", R"([{"id":"","name":"a"}])", "", std::nullopt, "x",
         R"([{"id":"","name":"a","value":"x"}])"},
        {"FirstOnly", R"([{"id":"k","name":"a"},{"id":"k","name":"b"}])", "k", "z", std::nullopt,
         R"([{"id":"k","name":"z"},{"id":"k","name":"b"}])"},
        {"NumberIdKey", R"([{"id":7,"name":"a"}])", "7", std::nullopt, "x",
         R"([{"id":7,"name":"a","value":"x"}])"},
        {"KeepsOthers", R"(["t",{"value":"x"},{"id":"v","name":"a"}])", "v", std::nullopt, "1",
         R"(["t",{"value":"x"},{"id":"v","name":"a","value":"1"}])"},
        {"UnknownKeyUnchanged", R"([{"id":"v1","name":"a"}])", "zz", "b", "2", R"([{"id":"v1","name":"a"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow workflow = withVariables(c.before);
        workflow.updateVariable(c.key, c.newName, c.newValue);
        EXPECT_EQ(variablesOf(workflow), JSONValue::parse(c.after));
    }
}

TEST(WorkflowVariablesTest, UpdateUnknownKeyDoesNotCreateMember) {
    Workflow workflow("W");
    workflow.raw.erase("variables");
    const Workflow before = workflow;
    workflow.updateVariable("x", "n", "v");
    EXPECT_EQ(workflow, before);
}

struct RemoveCase {
    std::string name;
    std::string before;
    std::string key;
    std::string after;
};

TEST(WorkflowVariablesTest, RemoveVariableByKey) {
    const RemoveCase cases[] = {
        {"SharedKeyRemovesBoth", R"([{"id":"k","name":"a"},{"id":"x","name":"b"},{"id":"k","name":"c"}])",
         "k", R"([{"id":"x","name":"b"}])"},
        {"ByName", R"([{"name":"a"},{"id":"a","name":"b"}])", "a", "[]"},
        {"KeepsUnaddressable", R"(["t",{"value":1},{"id":"v","name":"a"}])", "v", R"(["t",{"value":1}])"},
        {"NoMatch", R"([{"id":"v","name":"a"}])", "z", R"([{"id":"v","name":"a"}])"},
        {"NonArrayBecomesEmpty", R"({"id":"v"})", "v", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow workflow = withVariables(c.before);
        workflow.removeVariable(c.key);
        EXPECT_EQ(variablesOf(workflow), JSONValue::parse(c.after));
    }
    Workflow missing("W");
    missing.raw.erase("variables");
    missing.removeVariable("x");
    EXPECT_EQ(variablesOf(missing), JSONValue(JSONValue::Array{}));
}

TEST(WorkflowVariablesTest, VariableNamesAddTopLevelSetVariableSteps) {
    Workflow workflow = withVariables(R"([{"name":"count"},{"name":"total"},{"name":"count"}])");
    const char* steps = R"([
        {"id":"1","type":"set_variable","properties":{"variableName":"count"}},
        {"id":"2","type":"set_variable","properties":{"variableName":"Count"}},
        {"id":"3","type":"set_variable","variableName":"topLevel"},
        {"id":"4","type":"set_variable","properties":{"variableName":""}},
        {"id":"5","type":"set_variable","properties":{"variableName":5}},
        {"id":"6","type":"Set_Variable","properties":{"variableName":"wrongType"}},
        {"id":"7","type":"loop","children":[{"id":"8","type":"set_variable","properties":{"variableName":"nested"}}]},
        {"id":"9","type":"set_variable","properties":{"variableName":"Count"}},
        {"id":"10","type":"set_variable","properties":{"variableName":{"x":1}}}])";
    const JSONValue parsed = JSONValue::parse(steps);
    for (const JSONValue& step : *parsed.asArray())
        workflow.activities.emplace_back(*step.asObject());
    EXPECT_EQ(workflow.variableNames(),
              (std::vector<std::string>{"count", "total", "count", "Count", "topLevel", "5"}));
}

TEST(WorkflowVariablesTest, IdentifyVariableGivesOnlyTheIndexedEntryAnId) {
    // Two entries without an id share a name; a non-object and a nameless entry are not listed by
    // `variables()` and do not count.
    Workflow workflow =
        withVariables(R"(["skip",{"value":"nameless"},{"name":"x","value":"1"},{"name":"x","value":"2"},)"
                      R"({"id":"k","name":"y"}])");
    const auto id = workflow.identifyVariable(1);
    ASSERT_TRUE(id);
    EXPECT_TRUE(isVariableId(*id));
    const JSONValue stored = variablesOf(workflow);
    const JSONValue::Array& list = *stored.asArray();
    EXPECT_EQ(list[2].asObject()->find("id"), nullptr);
    EXPECT_EQ(list[3].asObject()->find("id")->stringValue(), *id);

    // The new id reaches exactly that entry: removing it keeps its namesake.
    workflow.removeVariable(*id);
    EXPECT_EQ(workflow.variables(), (std::vector<WorkflowVariable>{{"x", "x", "1"}, {"k", "y", ""}}));

    // A stored id is given back unchanged and nothing is written.
    const Workflow before = workflow;
    EXPECT_EQ(workflow.identifyVariable(1), "k");
    EXPECT_EQ(workflow, before);
    EXPECT_EQ(workflow.identifyVariable(2), std::nullopt);
    EXPECT_EQ(workflow, before);
}

} // namespace
} // namespace vantrel
