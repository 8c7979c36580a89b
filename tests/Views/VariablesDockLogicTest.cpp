// Tests of the variables dock's logic: new names, the name filter and the edits by row.
#include "Views/Editor/VariablesDockLogic.h"

#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

Workflow withVariables(std::string_view json) {
    Workflow workflow("W");
    workflow.raw.set("variables", JSONValue::parse(json));
    return workflow;
}

std::vector<std::string> names(const Workflow& workflow) {
    std::vector<std::string> result;
    for (const WorkflowVariable& variable : workflow.variables())
        result.push_back(variable.name);
    return result;
}

TEST(VariablesDockLogicTest, NextNameSkipsTakenNamesIgnoringCase) {
    struct Case {
        std::string name;
        std::vector<std::string> taken;
        std::string next;
    };
    const Case cases[] = {
        {"None", {}, "variable1"},
        {"Gap", {"variable1", "Variable3"}, "variable2"},
        {"UpperCase", {"VARIABLE1", "variable2"}, "variable3"},
        {"Unrelated", {"variable", "variable01", "x"}, "variable1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WorkflowVariable> variables;
        for (const std::string& name : c.taken)
            variables.push_back({name, name, ""});
        EXPECT_EQ(nextVariableName(variables), c.next);
    }
}

TEST(VariablesDockLogicTest, NameFilterKeepsLettersNumbersAndUnderscores) {
    struct Case {
        std::string name;
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"SpaceAndPunctuation", "my var-2", "myvar2"},
        {"Underscore", "first_name", "first_name"},
        {"Empty", "", ""},
        {"OnlyPunctuation", " .-!", ""},
        {"AccentedLetters", "café_über", "café_über"},
        {"CombiningMarkStaysWithItsLetter", "cafe\u0301", "cafe\u0301"},
        {"OtherScripts", "имя名前", "имя名前"},
        {"NonAsciiNumbers", "x\u0663\u2167\u00BD", "x\u0663\u2167\u00BD"},
        {"EmojiAndSymbols", "a😀b$c", "abc"},
        {"TabsAndNewlines", "a\tb\nc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filteredVariableName(c.typed), c.kept);
    }
}

TEST(VariablesDockLogicTest, AddAppendsTheNextNameWithAnEmptyValue) {
    Workflow workflow = withVariables(R"([{"id":"k","name":"VARIABLE1","value":"x"}])");
    addVariable(workflow);
    const auto variables = workflow.variables();
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[1].name, "variable2");
    EXPECT_EQ(variables[1].value, "");
}

TEST(VariablesDockLogicTest, EditsReachTheRowsVariableByStoredId) {
    Workflow workflow =
        withVariables(R"([{"id":"k1","name":"a","value":"1"},{"id":"k2","name":"a","value":"2"}])");
    renameVariable(workflow, {1, "k2"}, "b c");
    setVariableValue(workflow, {1, "k2"}, " spaced ");
    EXPECT_EQ(workflow.variables(),
              (std::vector<WorkflowVariable>{{"k1", "a", "1"}, {"k2", "bc", " spaced "}}));
    renameVariable(workflow, {0, "k1"}, "");
    EXPECT_EQ(names(workflow), (std::vector<std::string>{"", "bc"}));
    deleteVariable(workflow, {0, "k1"});
    EXPECT_EQ(names(workflow), (std::vector<std::string>{"bc"}));
}

// Variables without a stored id show their name as id; two of them may share it.
TEST(VariablesDockLogicTest, EditsOfVariablesWithoutIdReachOneEntryOnly) {
    const char* const twins = R"([{"name":"x","value":"1"},{"name":"x","value":"2"}])";
    {
        SCOPED_TRACE("DeleteTheSecond");
        Workflow workflow = withVariables(twins);
        deleteVariable(workflow, {1, "x"});
        ASSERT_EQ(workflow.variables().size(), 1u);
        EXPECT_EQ(workflow.variables()[0].value, "1");
    }
    {
        SCOPED_TRACE("ValueOfTheSecond");
        Workflow workflow = withVariables(twins);
        setVariableValue(workflow, {1, "x"}, "changed");
        EXPECT_EQ(workflow.variables()[0].value, "1");
        EXPECT_EQ(workflow.variables()[1].value, "changed");
    }
    {
        SCOPED_TRACE("RenameKeystrokeByKeystroke");
        Workflow workflow = withVariables(twins);
        renameVariable(workflow, {1, "x"}, "xy");
        // The row now shows the entry's new id; the next keystroke reaches the same entry.
        const WorkflowVariable renamed = workflow.variables()[1];
        EXPECT_EQ(renamed.name, "xy");
        EXPECT_EQ(renamed.id.size(), 32u);
        renameVariable(workflow, {1, renamed.id}, "xyz");
        EXPECT_EQ(names(workflow), (std::vector<std::string>{"x", "xyz"}));
    }
}

TEST(VariablesDockLogicTest, AStaleRowChangesNothing) {
    Workflow workflow = withVariables(R"([{"id":"k1","name":"a"},{"id":"k2","name":"b"}])");
    const Workflow before = workflow;
    renameVariable(workflow, {0, "k2"}, "z");
    setVariableValue(workflow, {5, "k1"}, "z");
    deleteVariable(workflow, {1, "gone"});
    EXPECT_EQ(workflow, before);
}

} // namespace
} // namespace vantrel
