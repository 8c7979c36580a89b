// Tests of visual groups: reading and writing the list, chains and depth, levels, and the four edits.
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// A document from the JSON text of a workflow file.
Workflow document(std::string_view json) {
    return Workflow::decode(json);
}

std::string ids(const std::vector<Activity>& steps) {
    std::string text;
    for (const Activity& step : steps)
        text += (text.empty() ? "" : " ") + step.id();
    return text;
}

bool isHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string groupOf(const Workflow& workflow, std::string_view stepId) {
    return findStep(workflow.activities, stepId)->visualGroupId().value_or("-");
}

template <typename Action> void expectGroupError(const Action& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const VisualGroupError& error) {
        EXPECT_EQ(error.message(), message);
    }
}

TEST(VisualGroupsTest, PaletteHasTwentyFourExactColours) {
    EXPECT_EQ(VisualGroups::colors.size(), 24u);
    EXPECT_EQ(VisualGroups::colors.front(), "#A855F7");
    EXPECT_EQ(VisualGroups::colors.back(), "#CBD5E1");
    EXPECT_TRUE(VisualGroups::isPaletteColor("#64748B"));
    EXPECT_FALSE(VisualGroups::isPaletteColor("#64748b"));
    EXPECT_FALSE(VisualGroups::isPaletteColor(""));
    EXPECT_EQ(VisualGroups::fileFormat, "orvo-vantrel-visual-group");
}

TEST(VisualGroupsTest, ReadsGroupsTolerantly) {
    const Workflow workflow = document(R"({"activities":[],"visualGroups":[
        {"id":"a","name":"A","color":"#22C55E"},
        {"name":"no id"},
        {"id":null},
        {"id":{"x":1}},
        "text",
        {"id":7,"parentId":"a","extra":1},
        {"id":"","name":"","color":"","parentId":""},
        {"id":"b","name":3,"color":{},"parentId":null}]})");
    const std::vector<VisualGroup> expected = {
        {"a", "A", "#22C55E", std::nullopt},
        {"7", "Group", "#A855F7", "a"},
        {"", "", "", ""},
        {"b", "3", "#A855F7", std::nullopt},
    };
    EXPECT_EQ(workflow.visualGroups(), expected);
    EXPECT_TRUE(document(R"({"activities":[]})").visualGroups().empty());
    EXPECT_TRUE(document(R"({"activities":[],"visualGroups":{"id":"a"}})").visualGroups().empty());
}

TEST(VisualGroupsTest, WritingNormalisesTheList) {
    Workflow workflow = document(R"({"activities":[],"visualGroups":[
        {"id":"a","name":"A","color":"#22C55E","note":1},{"name":"no id"},{"id":"b","parentId":"a"}]})");
    workflow.renameGroup("unknown", "X");
    EXPECT_EQ(*workflow.raw.find("visualGroups"),
              JSONValue::parse(R"([{"id":"a","name":"A","color":"#22C55E"},
                                   {"id":"b","name":"Group","color":"#A855F7","parentId":"a"}])"));

    Workflow bare = document(R"({"activities":[]})");
    bare.setGroupColor("x", "#64748B");
    EXPECT_EQ(*bare.raw.find("visualGroups"), JSONValue(JSONValue::Array{}));
}

const char* const kNested = R"({"activities":[],"visualGroups":[
    {"id":"top","name":"Top"},{"id":"mid","parentId":"top"},{"id":"low","parentId":"mid"},
    {"id":"c1","parentId":"c2"},{"id":"c2","parentId":"c1"},{"id":"orphan","parentId":"gone"},
    {"id":"dup","name":"first"},{"id":"dup","name":"second"}]})";

TEST(VisualGroupsTest, LookupAndChain) {
    const Workflow workflow = document(kNested);
    EXPECT_FALSE(workflow.group(std::nullopt).has_value());
    EXPECT_FALSE(workflow.group("none").has_value());
    EXPECT_EQ(workflow.group("dup")->name, "first");
    EXPECT_EQ(workflow.groupChain("low"), (std::vector<std::string>{"low", "mid", "top"}));
    EXPECT_EQ(workflow.groupChain("unknown"), std::vector<std::string>{"unknown"});
    EXPECT_EQ(workflow.groupChain("c1"), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(workflow.groupChain("orphan"), (std::vector<std::string>{"orphan", "gone"}));
    EXPECT_TRUE(workflow.groupChain(std::nullopt).empty());
}

TEST(VisualGroupsTest, Membership) {
    const Workflow workflow = document(kNested);
    const Activity inLow(JSONObject{{"id", "s"}, {"visualGroupId", "low"}});
    EXPECT_TRUE(workflow.belongs(inLow, "low"));
    EXPECT_TRUE(workflow.belongs(inLow, "top"));
    EXPECT_FALSE(workflow.belongs(inLow, "c1"));
    const Activity inUnknown(JSONObject{{"id", "s"}, {"visualGroupId", "ghost"}});
    EXPECT_TRUE(workflow.belongs(inUnknown, "ghost"));
    EXPECT_FALSE(workflow.belongs(inUnknown, "top"));
    EXPECT_FALSE(workflow.belongs(Activity(JSONObject{{"id", "s"}}), ""));
}

TEST(VisualGroupsTest, Depth) {
    const Workflow workflow = document(kNested);
    struct Case {
        std::string name;
        std::optional<std::string> id;
        int depth;
        std::string error;
    };
    const Case cases[] = {
        {"NoId", std::nullopt, 0, ""},
        {"Top", "top", 1, ""},
        {"Low", "low", 3, ""},
        {"UnknownStart", "ghost", 0, "Group parent is missing."},
        {"MissingParent", "orphan", 0, "Group parent is missing."},
        {"Cycle", "c1", 0, "Group hierarchy contains a cycle."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty())
            EXPECT_EQ(workflow.groupDepth(c.id), c.depth);
        else
            expectGroupError([&] { (void)workflow.groupDepth(c.id); }, c.error);
    }
}

const char* const kLevels = R"({"activities":[
    {"id":"A","visualGroupId":"g1"},
    {"id":"L","type":"loop","children":[{"id":"L1","visualGroupId":"g2"},{"id":"L2"}]},
    {"id":"I","type":"if","thenBranch":[{"id":"T1"}],"elseBranch":[{"id":"E1","visualGroupId":"g3"}]}],
    "visualGroups":[{"id":"g1"},{"id":"g2"},{"id":"g3","parentId":"g1"}]})";

TEST(VisualGroupsTest, SiblingsAndScopeFindTheLevel) {
    const Workflow workflow = document(kLevels);
    EXPECT_EQ(ids(workflow.siblings("L2")), "L1 L2");
    EXPECT_EQ(ids(workflow.siblings("E1")), "E1");
    EXPECT_EQ(ids(workflow.siblings("A")), "A L I");
    EXPECT_EQ(ids(workflow.siblings("none")), "");
    EXPECT_EQ(ids(workflow.scope("g2")), "L1 L2");
    // g1 has a direct member at the top; its subgroup's member in a branch is not looked at.
    EXPECT_EQ(ids(workflow.scope("g1")), "A L I");
    EXPECT_EQ(ids(workflow.scope("g3")), "E1");
    EXPECT_EQ(ids(workflow.scope("none")), "");
}

TEST(VisualGroupsTest, CreateGroupAroundTopLevelSteps) {
    Workflow workflow = document(R"({"activities":[{"id":"a"},{"id":"b"},{"id":"c"}],
        "visualGroups":[{"id":"x","name":"Group 1"},{"id":"y","name":"Group 3"},{"id":"z","name":"group 2"}]})");
    const VisualGroup created = workflow.createGroup({"a", "c"}, std::nullopt, 3);
    EXPECT_TRUE(isHexId(created.id));
    EXPECT_EQ(created.name, "Group 2");
    EXPECT_EQ(created.color, "#A855F7");
    EXPECT_FALSE(created.parentId.has_value());
    EXPECT_EQ(workflow.visualGroups().back(), created);
    EXPECT_EQ(groupOf(workflow, "a"), created.id);
    EXPECT_EQ(groupOf(workflow, "b"), "-");
    EXPECT_EQ(groupOf(workflow, "c"), created.id);
    EXPECT_EQ(workflow.createGroup({"b"}, std::nullopt, 3).name, "Group 4");
}

TEST(VisualGroupsTest, CreateGroupInsideABranchWritesTheStepsBack) {
    Workflow workflow =
        document(R"({"activities":[{"id":"L","type":"loop","children":[{"id":"x"},{"id":"y"}]},
        {"id":"zz-top"}],"visualGroups":[{"id":"outer"}]})");
    // The first selected id (in order) that names a step decides the level; the selected steps of
    // other lists are left alone.
    const VisualGroup created = workflow.createGroup({"a-missing", "y", "zz-top"}, "outer", 2);
    EXPECT_EQ(created.parentId, std::optional<std::string>("outer"));
    EXPECT_EQ(groupOf(workflow, "y"), created.id);
    EXPECT_EQ(groupOf(workflow, "x"), "-");
    EXPECT_EQ(groupOf(workflow, "zz-top"), "-");
    // The change is stored in the document, not only in a copy of the branch.
    EXPECT_EQ(Workflow::decode(workflow.encoded()), workflow);
    EXPECT_EQ(workflow.activities[0].children("children")[1].visualGroupId(), created.id);
}

TEST(VisualGroupsTest, CreateGroupMovesFullySelectedSubgroups) {
    const char* json = R"({"activities":[
        {"id":"s1","visualGroupId":"sub"},{"id":"s2","visualGroupId":"inner"},{"id":"s3","visualGroupId":"part"},
        {"id":"s4","visualGroupId":"part"},{"id":"s5"},
        {"id":"L","type":"loop","children":[{"id":"n1","visualGroupId":"elsewhere"}]}],
        "visualGroups":[{"id":"sub"},{"id":"inner","parentId":"sub"},{"id":"part"},{"id":"elsewhere"}]})";
    Workflow workflow = document(json);
    const VisualGroup created = workflow.createGroup({"s1", "s2", "s3", "s5", "L"}, std::nullopt, 5);
    const auto groups = workflow.visualGroups();
    auto parentOf = [&](const std::string& id) {
        for (const auto& g : groups)
            if (g.id == id) return g.parentId.value_or("-");
        return std::string("?");
    };
    EXPECT_EQ(parentOf("sub"), created.id); // all its members selected: it moves
    EXPECT_EQ(parentOf("inner"), "sub");
    EXPECT_EQ(parentOf("part"), "-");      // s4 is not selected
    EXPECT_EQ(parentOf("elsewhere"), "-"); // no member at this level
    EXPECT_EQ(groupOf(workflow, "s1"), "sub");
    EXPECT_EQ(groupOf(workflow, "s2"), "inner");
    EXPECT_EQ(groupOf(workflow, "s3"), created.id); // leaves the group that does not move
    EXPECT_EQ(groupOf(workflow, "s4"), "part");
    EXPECT_EQ(groupOf(workflow, "s5"), created.id);
    EXPECT_EQ(groupOf(workflow, "L"), created.id);
    EXPECT_EQ(groupOf(workflow, "n1"), "elsewhere");
}

struct CreateFailure {
    std::string name;
    std::string json;
    std::set<std::string> ids;
    std::optional<std::string> parent;
    int maximumDepth;
    std::string message;
};

TEST(VisualGroupsTest, CreateGroupFailuresLeaveTheDocumentUnchanged) {
    const char* deep = R"({"activities":[{"id":"a","visualGroupId":"g3"},{"id":"b","visualGroupId":"s1"},
        {"id":"L","type":"loop","children":[{"id":"n"}]}],
        "visualGroups":[{"id":"g1"},{"id":"g2","parentId":"g1"},{"id":"g3","parentId":"g2"},
        {"id":"s1"},{"id":"s2","parentId":"s1"},{"id":"s3","parentId":"s2"},
        {"id":"c1","parentId":"c2"},{"id":"c2","parentId":"c1"}]})";
    const CreateFailure cases[] = {
        {"NoIds", deep, {}, std::nullopt, 3, "Select activities to group first."},
        {"NoIdsBeforeParentCheck", deep, {}, "c1", 3, "Select activities to group first."},
        {"UnknownIds", deep, {"zz"}, std::nullopt, 3, "Select activities to group first."},
        {"ParentTooDeep", deep, {"n"}, "g3", 3, "Maximum group depth reached. Increase it in Settings."},
        {"ParentCycle", deep, {"n"}, "c1", 9, "Group hierarchy contains a cycle."},
        {"ParentMissing", deep, {"n"}, "ghost", 9, "Group parent is missing."},
        {"SubgroupWouldBeTooDeep",
         deep,
         {"b"},
         std::nullopt,
         3,
         "Grouping would exceed the maximum depth. Increase it in Settings."},
        {"DepthZero", deep, {"n"}, std::nullopt, 0, "Maximum group depth reached. Increase it in Settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow workflow = document(c.json);
        const Workflow before = workflow;
        expectGroupError([&] { (void)workflow.createGroup(c.ids, c.parent, c.maximumDepth); }, c.message);
        EXPECT_EQ(workflow, before);
    }
    // With one more level allowed the same grouping succeeds.
    Workflow workflow = document(deep);
    EXPECT_NO_THROW((void)workflow.createGroup({"b"}, std::nullopt, 4));
}

TEST(VisualGroupsTest, UngroupNestedGroupMovesContentsUp) {
    Workflow workflow =
        document(R"({"activities":[{"id":"a","visualGroupId":"mid"},{"id":"b","visualGroupId":"low"},
        {"id":"L","type":"loop","children":[{"id":"n","visualGroupId":"mid"}]},{"id":"c","visualGroupId":"top"}],
        "visualGroups":[{"id":"top"},{"id":"mid","parentId":"top"},{"id":"low","parentId":"mid"}]})");
    workflow.ungroup("mid");
    EXPECT_EQ(groupOf(workflow, "a"), "top");
    EXPECT_EQ(groupOf(workflow, "n"), "top");
    EXPECT_EQ(groupOf(workflow, "b"), "low");
    EXPECT_EQ(workflow.visualGroups(), (std::vector<VisualGroup>{{"top", "Group", "#A855F7", std::nullopt},
                                                                 {"low", "Group", "#A855F7", "top"}}));

    workflow.ungroup("top");
    EXPECT_EQ(groupOf(workflow, "a"), "-");
    EXPECT_EQ(groupOf(workflow, "c"), "-");
    EXPECT_FALSE(findStep(workflow.activities, "a")->raw().contains("visualGroupId"));
    EXPECT_EQ(workflow.visualGroups(), (std::vector<VisualGroup>{{"low", "Group", "#A855F7", std::nullopt}}));
}

TEST(VisualGroupsTest, UngroupChangesTheMatchingStepEvenWhenIdsRepeat) {
    Workflow workflow =
        document(R"({"activities":[{"id":"x","visualGroupId":"keep"},{"id":"x","visualGroupId":"g"}],
        "visualGroups":[{"id":"keep"},{"id":"g"}]})");
    workflow.ungroup("g");
    EXPECT_EQ(workflow.activities[0].visualGroupId(), std::optional<std::string>("keep"));
    EXPECT_FALSE(workflow.activities[1].visualGroupId().has_value());
}

TEST(VisualGroupsTest, UngroupKeepsAShadowedChildrenList) {
    Workflow workflow = document(R"({"activities":[{"id":"P","activities":[{"id":"a","visualGroupId":"g"}],
        "children":[{"id":"c","visualGroupId":"g"}]}],"visualGroups":[{"id":"g","parentId":"g"}]})");
    workflow.ungroup("g");
    const JSONObject& step = workflow.activities[0].raw();
    EXPECT_EQ(*step.find("children"), JSONValue::parse(R"([{"id":"c","visualGroupId":"g"}])"));
    EXPECT_EQ(step.find("activities")->asArray()->size(), 1u);
}

TEST(VisualGroupsTest, UngroupUnknownIdTouchesNothing) {
    Workflow workflow = document(R"({"activities":[],"visualGroups":[{"id":"a","note":1},"odd"]})");
    const Workflow before = workflow;
    workflow.ungroup("none");
    EXPECT_EQ(workflow, before);
}

TEST(VisualGroupsTest, RenameGroup) {
    struct Case {
        std::string name;
        std::string newName;
        std::string expected;
    };
    const std::string longName(200, 'n');
    // "e" with a combining acute accent is one character of two code points.
    std::string accented;
    for (int i = 0; i < 130; ++i)
        accented += "e\xCC\x81";
    std::string accented120;
    for (int i = 0; i < 120; ++i)
        accented120 += "e\xCC\x81";
    const Case cases[] = {
        {"Trimmed", " \t Invoices\t ", "Invoices"},
        {"NoBreakSpaceTrimmed", "\xC2\xA0Name\xC2\xA0", "Name"},
        {"BlanksOnly", " \t ", "Old"},
        {"Empty", "", "Old"},
        {"LineBreaksKept", "\nName\n", "\nName\n"},
        {"CutTo120", longName, std::string(120, 'n')},
        {"CutByCharacters", accented, accented120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workflow workflow =
            document(R"({"activities":[],"visualGroups":[{"id":"g","name":"Old"},{"id":"g"}]})");
        workflow.renameGroup("g", c.newName);
        const auto groups = workflow.visualGroups();
        EXPECT_EQ(groups[0].name, c.expected);
        EXPECT_EQ(groups[1].name, c.expected == "Old" ? "Group" : c.expected);
    }
}

TEST(VisualGroupsTest, SetGroupColorOnlyFromThePalette) {
    Workflow workflow = document(R"({"activities":[],"visualGroups":[{"id":"g","color":"#A855F7","x":1}]})");
    const Workflow before = workflow;
    workflow.setGroupColor("g", "#64748b");
    EXPECT_EQ(workflow, before);
    workflow.setGroupColor("g", "red");
    EXPECT_EQ(workflow, before);
    workflow.setGroupColor("g", "#64748B");
    EXPECT_EQ(workflow.visualGroups()[0].color, "#64748B");
}

} // namespace
} // namespace vantrel
