// Tests of visual groups: reading and writing the list, chains and depth, levels, and the four edits.
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"

#include "ExpectGroupError.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>

namespace vantrel {
namespace {

using testsupport::expectGroupError;

// A document from the JSON text of a workflow file.
Workflow decodedWorkflow(std::string_view json) {
    return Workflow::decode(json);
}

std::string ids(const std::vector<Activity>& steps) {
    std::string text;
    for (const Activity& step : steps)
        text += (text.empty() ? "" : " ") + step.id();
    return text;
}

bool isGroupId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string groupOf(const Workflow& workflow, std::string_view stepId) {
    return findStep(workflow.activities, stepId)->visualGroupId().value_or("-");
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
    const Workflow workflow = decodedWorkflow(R"({"activities":[],"visualGroups":[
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
    EXPECT_TRUE(decodedWorkflow(R"({"activities":[]})").visualGroups().empty());
    EXPECT_TRUE(decodedWorkflow(R"({"activities":[],"visualGroups":{"id":"a"}})").visualGroups().empty());
}

TEST(VisualGroupsTest, WritingNormalisesTheList) {
    Workflow workflow = decodedWorkflow(R"({"activities":[],"visualGroups":[
        {"id":"a","name":"A","color":"#22C55E","note":1},{"name":"no id"},{"id":"b","parentId":"a"}]})");
    workflow.renameGroup("unknown", "X");
    EXPECT_EQ(*workflow.raw.find("visualGroups"),
              JSONValue::parse(R"([{"id":"a","name":"A","color":"#22C55E"},
                                   {"id":"b","name":"Group","color":"#A855F7","parentId":"a"}])"));

    Workflow bare = decodedWorkflow(R"({"activities":[]})");
    bare.setGroupColor("x", "#64748B");
    EXPECT_EQ(*bare.raw.find("visualGroups"), JSONValue(JSONValue::Array{}));
}

const char* const kNested = R"({"activities":[],"visualGroups":[
    {"id":"top","name":"Top"},{"id":"mid","parentId":"top"},{"id":"low","parentId":"mid"},
    {"id":"c1","parentId":"c2"},{"id":"c2","parentId":"c1"},{"id":"orphan","parentId":"gone"},
    {"id":"dup","name":"first"},{"id":"dup","name":"second"}]})";

TEST(VisualGroupsTest, LookupAndChain) {
    const Workflow workflow = decodedWorkflow(kNested);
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
    const Workflow workflow = decodedWorkflow(kNested);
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
    const Workflow workflow = decodedWorkflow(kNested);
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
    const Workflow workflow = decodedWorkflow(kLevels);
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
    Workflow workflow = decodedWorkflow(R"({"activities":[{"id":"a"},{"id":"b"},{"id":"c"}],
        "visualGroups":[{"id":"x","name":"Group 1"},{"id":"y","name":"Group 3"},{"id":"z","name":"group 2"}]})");
    const VisualGroup created = workflow.createGroup({"a", "c"}, std::nullopt, 3);
    EXPECT_TRUE(isGroupId(created.id));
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
        decodedWorkflow(R"({"activities":[{"id":"L","type":"loop","children":[{"id":"x"},{"id":"y"}]},
        {"id":"zz-top"}],"visualGroups":[{"id":"outer"}]})");
    const VisualGroup created = workflow.createGroup({"a-missing", "y"}, "outer", 2);
    EXPECT_EQ(created.parentId, std::optional<std::string>("outer"));
    EXPECT_EQ(groupOf(workflow, "y"), created.id);
    EXPECT_EQ(groupOf(workflow, "x"), "-");
    EXPECT_EQ(groupOf(workflow, "zz-top"), "-");
    // The change is stored in the document, not only in a copy of the branch.
    EXPECT_EQ(Workflow::decode(workflow.encoded()), workflow);
    EXPECT_EQ(workflow.activities[0].children("children")[1].visualGroupId(), created.id);
}

TEST(VisualGroupsTest, CreateGroupTakesOneLevelOfASelectionAcrossLevels) {
    // The first list in the order the level search takes that holds a selected step is the level;
    // the selected steps of other lists are left alone.
    Workflow workflow =
        decodedWorkflow(R"({"activities":[{"id":"L","type":"loop","children":[{"id":"a"},{"id":"y"}]},
        {"id":"z"}],"visualGroups":[]})");
    const VisualGroup created = workflow.createGroup({"a", "y", "z"}, std::nullopt, 2);
    EXPECT_EQ(groupOf(workflow, "z"), created.id);
    EXPECT_EQ(groupOf(workflow, "a"), "-");
    EXPECT_EQ(groupOf(workflow, "y"), "-");
}

TEST(VisualGroupsTest, CreateGroupMovesFullySelectedSubgroups) {
    const char* json = R"({"activities":[
        {"id":"s1","visualGroupId":"sub"},{"id":"s2","visualGroupId":"inner"},{"id":"s3","visualGroupId":"part"},
        {"id":"s4","visualGroupId":"part"},{"id":"s5"},
        {"id":"L","type":"loop","children":[{"id":"n1","visualGroupId":"elsewhere"}]}],
        "visualGroups":[{"id":"sub"},{"id":"inner","parentId":"sub"},{"id":"part"},{"id":"elsewhere"}]})";
    Workflow workflow = decodedWorkflow(json);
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
        Workflow workflow = decodedWorkflow(c.json);
        const Workflow before = workflow;
        expectGroupError([&] { (void)workflow.createGroup(c.ids, c.parent, c.maximumDepth); }, c.message);
        EXPECT_EQ(workflow, before);
    }
    // With one more level allowed the same grouping succeeds.
    Workflow workflow = decodedWorkflow(deep);
    EXPECT_NO_THROW((void)workflow.createGroup({"b"}, std::nullopt, 4));
}

TEST(VisualGroupsTest, UngroupNestedGroupMovesContentsUp) {
    Workflow workflow =
        decodedWorkflow(R"({"activities":[{"id":"a","visualGroupId":"mid"},{"id":"b","visualGroupId":"low"},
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
        decodedWorkflow(R"({"activities":[{"id":"x","visualGroupId":"keep"},{"id":"x","visualGroupId":"g"}],
        "visualGroups":[{"id":"keep"},{"id":"g"}]})");
    workflow.ungroup("g");
    EXPECT_EQ(workflow.activities[0].visualGroupId(), std::optional<std::string>("keep"));
    EXPECT_FALSE(workflow.activities[1].visualGroupId().has_value());
}

TEST(VisualGroupsTest, UngroupKeepsAShadowedChildrenList) {
    Workflow workflow =
        decodedWorkflow(R"({"activities":[{"id":"P","activities":[{"id":"a","visualGroupId":"g"}],
        "children":[{"id":"c","visualGroupId":"g"}]}],"visualGroups":[{"id":"g","parentId":"g"}]})");
    workflow.ungroup("g");
    const JSONObject& step = workflow.activities[0].raw();
    EXPECT_EQ(*step.find("children"), JSONValue::parse(R"([{"id":"c","visualGroupId":"g"}])"));
    EXPECT_EQ(step.find("activities")->asArray()->size(), 1u);
}

TEST(VisualGroupsTest, UngroupUnknownIdTouchesNothing) {
    Workflow workflow = decodedWorkflow(R"({"activities":[],"visualGroups":[{"id":"a","note":1},"odd"]})");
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
            decodedWorkflow(R"({"activities":[],"visualGroups":[{"id":"g","name":"Old"},{"id":"g"}]})");
        workflow.renameGroup("g", c.newName);
        const auto groups = workflow.visualGroups();
        EXPECT_EQ(groups[0].name, c.expected);
        EXPECT_EQ(groups[1].name, c.expected == "Old" ? "Group" : c.expected);
    }
}

TEST(VisualGroupsTest, SetGroupColorOnlyFromThePalette) {
    Workflow workflow =
        decodedWorkflow(R"({"activities":[],"visualGroups":[{"id":"g","color":"#A855F7","x":1}]})");
    const Workflow before = workflow;
    workflow.setGroupColor("g", "#64748b");
    EXPECT_EQ(workflow, before);
    workflow.setGroupColor("g", "red");
    EXPECT_EQ(workflow, before);
    workflow.setGroupColor("g", "#64748B");
    EXPECT_EQ(workflow.visualGroups()[0].color, "#64748B");
}

// The grouping rules read one chain at a time, as plainly as they are stated, to compare with on small
// documents full of odd data: repeated ids, unknown parents, cycles, subgroups of several parents.
namespace plain {

const VisualGroup* find(const std::vector<VisualGroup>& groups, const std::string& id) {
    for (const VisualGroup& group : groups)
        if (group.id == id) return &group;
    return nullptr;
}

std::vector<std::string> chain(const std::vector<VisualGroup>& groups, std::optional<std::string> id) {
    std::vector<std::string> result;
    while (id && std::find(result.begin(), result.end(), *id) == result.end()) {
        result.push_back(*id);
        const VisualGroup* group = find(groups, *id);
        if (!group) break;
        id = group->parentId;
    }
    return result;
}

int depth(const std::vector<VisualGroup>& groups, std::optional<std::string> id) {
    int result = 0;
    std::vector<std::string> visited;
    while (id) {
        if (std::find(visited.begin(), visited.end(), *id) != visited.end())
            throw VisualGroupError("Group hierarchy contains a cycle.");
        visited.push_back(*id);
        const VisualGroup* group = find(groups, *id);
        if (!group) throw VisualGroupError("Group parent is missing.");
        ++result;
        id = group->parentId;
    }
    return result;
}

bool belongs(const std::vector<VisualGroup>& groups, const Activity& step, const std::string& groupId) {
    const auto ids = chain(groups, step.visualGroupId());
    return std::find(ids.begin(), ids.end(), groupId) != ids.end();
}

// createGroup on a document whose steps all lie at the top level with distinct ids; the new group's
// id is written as "NEW". Gives the error message, or the groups and each step's group afterwards.
std::string createGroup(Workflow workflow, const std::set<std::string>& ids,
                        std::optional<std::string> parent, int maximumDepth) {
    try {
        if (ids.empty()) throw VisualGroupError("Select activities to group first.");
        std::vector<Activity> selected;
        for (const Activity& step : workflow.activities)
            if (ids.contains(step.id())) selected.push_back(step);
        if (selected.empty()) throw VisualGroupError("Select activities to group first.");
        std::vector<VisualGroup> groups = workflow.visualGroups();
        if (depth(groups, parent) + 1 > maximumDepth)
            throw VisualGroupError("Maximum group depth reached. Increase it in Settings.");
        std::vector<std::string> moving;
        for (const VisualGroup& candidate : groups) {
            if (candidate.parentId != parent) continue;
            bool any = false, all = true;
            for (const Activity& step : workflow.activities) {
                if (!belongs(groups, step, candidate.id)) continue;
                any = true;
                all = all && ids.contains(step.id());
            }
            if (any && all) moving.push_back(candidate.id);
        }
        for (const std::string& moved : moving) {
            for (const VisualGroup& group : groups) {
                const auto ids = chain(groups, group.id);
                if ((group.id == moved || std::find(ids.begin() + 1, ids.end(), moved) != ids.end()) &&
                    depth(groups, group.id) + 1 > maximumDepth)
                    throw VisualGroupError(
                        "Grouping would exceed the maximum depth. Increase it in Settings.");
            }
        }
        int number = 1;
        while (std::any_of(groups.begin(), groups.end(),
                           [&](const VisualGroup& g) { return g.name == "Group " + std::to_string(number); }))
            ++number;
        groups.push_back({"NEW", "Group " + std::to_string(number), "#A855F7", parent});
        for (VisualGroup& group : groups)
            if (std::find(moving.begin(), moving.end(), group.id) != moving.end()) group.parentId = "NEW";
        for (const Activity& step : selected) {
            if (std::any_of(moving.begin(), moving.end(),
                            [&](const std::string& moved) { return belongs(groups, step, moved); }))
                continue;
            for (Activity& target : workflow.activities)
                if (target.id() == step.id()) target.setVisualGroupId("NEW");
        }
        std::string result;
        for (const VisualGroup& group : groups)
            result += group.id + "<" + group.parentId.value_or("-") + ">" + group.name + " ";
        for (const Activity& step : workflow.activities)
            result += step.id() + ":" + step.visualGroupId().value_or("-") + " ";
        return result;
    } catch (const VisualGroupError& error) {
        return error.message();
    }
}

// The ids of the groups that exporting the group writes, with their parents, or the error.
std::string exportedGroups(const Workflow& workflow, const std::string& groupId) {
    const std::vector<VisualGroup> groups = workflow.visualGroups();
    if (!find(groups, groupId)) return "Group is missing.";
    std::vector<std::string> ids{groupId};
    bool any = false;
    for (const Activity& step : workflow.activities) {
        if (!belongs(groups, step, groupId)) continue;
        any = true;
        const auto stepChain = chain(groups, step.visualGroupId());
        for (auto at = stepChain.begin(); at != stepChain.end() && *at != groupId; ++at)
            ids.push_back(*at);
    }
    if (!any) return "Group is empty.";
    std::string result;
    for (const VisualGroup& group : groups) {
        if (std::find(ids.begin(), ids.end(), group.id) == ids.end()) continue;
        result += group.id + "<" + (group.id == groupId ? "-" : group.parentId.value_or("-")) + "> ";
    }
    return result;
}

} // namespace plain

std::string describeCreated(Workflow workflow, const std::set<std::string>& ids,
                            std::optional<std::string> parent, int maximumDepth) {
    try {
        const VisualGroup created = workflow.createGroup(ids, parent, maximumDepth);
        auto named = [&](const std::string& id) { return id == created.id ? std::string("NEW") : id; };
        std::string result;
        for (const VisualGroup& group : workflow.visualGroups())
            result += named(group.id) + "<" + (group.parentId ? named(*group.parentId) : "-") + ">" +
                      group.name + " ";
        for (const Activity& step : workflow.activities)
            result += step.id() + ":" + (step.visualGroupId() ? named(*step.visualGroupId()) : "-") + " ";
        return result;
    } catch (const VisualGroupError& error) {
        return error.message();
    }
}

std::string describeExported(const Workflow& workflow, const std::string& groupId) {
    try {
        const JSONValue file = JSONValue::parse(workflow.exportGroup(groupId));
        std::string result;
        for (const JSONValue& group : *file["visualGroups"]->asArray()) {
            const JSONValue* parent = group["parentId"];
            result += group["id"]->stringValue().value() + "<" + (parent ? *parent->asString() : "-") + "> ";
        }
        return result;
    } catch (const VisualGroupError& error) {
        return error.message();
    }
}

TEST(VisualGroupsTest, QueriesAndGroupingAgreeWithThePlainRulesOnOddData) {
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::string> groupIds = {"a", "b", "c", "d", "e", "f"};
    auto anyId = [&]() -> std::string { return pick(7) == 0 ? "x" : groupIds[pick(6)]; };
    const char* const names[] = {"Group 1", "Group 2", "Group 3", "other"};
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        Workflow workflow("W");
        std::vector<VisualGroup> groups;
        for (int i = pick(9); i > 0; --i) {
            std::optional<std::string> parent;
            if (pick(5) >= 2) parent = anyId();
            groups.push_back({groupIds[pick(6)], names[pick(4)], "#A855F7", parent});
        }
        JSONValue::Array list;
        for (const VisualGroup& group : groups) {
            JSONObject object{{"id", group.id}, {"name", group.name}, {"color", group.color}};
            if (group.parentId) object.set("parentId", *group.parentId);
            list.emplace_back(std::move(object));
        }
        workflow.raw.set("visualGroups", std::move(list));
        std::set<std::string> selection;
        for (int i = pick(9); i > 0; --i) {
            Activity step(JSONObject{{"id", "s" + std::to_string(workflow.activities.size())}});
            if (pick(4) != 0) step.setVisualGroupId(anyId());
            if (pick(3) != 0) selection.insert(step.id());
            workflow.activities.push_back(step);
        }
        if (pick(10) == 0) selection.insert("zz");

        for (const std::string id : {"a", "b", "c", "x"}) {
            EXPECT_EQ(workflow.groupChain(id), plain::chain(groups, id)) << id;
            std::string expected, actual;
            try {
                expected = std::to_string(plain::depth(groups, id));
            } catch (const VisualGroupError& error) {
                expected = error.message();
            }
            try {
                actual = std::to_string(workflow.groupDepth(id));
            } catch (const VisualGroupError& error) {
                actual = error.message();
            }
            EXPECT_EQ(actual, expected) << id;
            for (const Activity& step : workflow.activities)
                EXPECT_EQ(workflow.belongs(step, id), plain::belongs(groups, step, id)) << id << step.id();
            EXPECT_EQ(describeExported(workflow, id), plain::exportedGroups(workflow, id)) << id;
        }
        std::optional<std::string> parent;
        if (pick(3) == 0) parent = anyId();
        const int maximumDepth = pick(6);
        EXPECT_EQ(describeCreated(workflow, selection, parent, maximumDepth),
                  plain::createGroup(workflow, selection, parent, maximumDepth))
            << workflow.encoded() << " parent " << parent.value_or("-") << " max " << maximumDepth;
    }
}

// One chain of 20,000 groups, each holding one step, named Group 1 to Group 20000; with
// `closed` the first group's parent is the last, making one long cycle.
Workflow longChain(int count, bool closed) {
    Workflow workflow("W");
    JSONValue::Array list;
    for (int i = 0; i < count; ++i) {
        const std::string id = "g" + std::to_string(i);
        JSONObject group{{"id", id}, {"name", "Group " + std::to_string(i + 1)}, {"color", "#A855F7"}};
        if (i > 0 || closed) group.set("parentId", "g" + std::to_string(i > 0 ? i - 1 : count - 1));
        list.emplace_back(std::move(group));
        Activity step(JSONObject{{"id", "s" + std::to_string(i)}});
        step.setVisualGroupId(id);
        workflow.activities.push_back(step);
    }
    workflow.raw.set("visualGroups", std::move(list));
    return workflow;
}

std::set<std::string> allStepIds(const Workflow& workflow) {
    std::set<std::string> ids;
    for (const Activity& step : workflow.activities)
        ids.insert(step.id());
    return ids;
}

// Every query and edit that follows chains for many steps or groups must stay near linear.
TEST(VisualGroupsTest, LongGroupChainsStayLinear) {
    constexpr int kGroups = 20000;
    constexpr auto kCount = static_cast<std::size_t>(kGroups);
    Workflow workflow = longChain(kGroups, false);
    EXPECT_EQ(workflow.groupDepth("g19999"), kGroups);
    EXPECT_EQ(workflow.groupChain("g19999").size(), kCount);
    EXPECT_EQ(workflow.scope("g0").size(), kCount);
    const JSONValue file = JSONValue::parse(workflow.exportGroup("g0"));
    EXPECT_EQ(file["visualGroups"]->asArray()->size(), kCount);
    EXPECT_EQ(file["activities"]->asArray()->size(), kCount);

    expectGroupError([&] { (void)workflow.createGroup(allStepIds(workflow), std::nullopt, kGroups); },
                     "Grouping would exceed the maximum depth. Increase it in Settings.");
    const VisualGroup created = workflow.createGroup(allStepIds(workflow), std::nullopt, kGroups + 1);
    EXPECT_EQ(created.name, "Group 20001");
    EXPECT_EQ(workflow.group("g0")->parentId, created.id);
    EXPECT_EQ(workflow.activities[0].visualGroupId(), std::optional<std::string>("g0"));
}

TEST(VisualGroupsTest, LongGroupCyclesStayLinear) {
    constexpr int kGroups = 20000;
    constexpr auto kCount = static_cast<std::size_t>(kGroups);
    Workflow workflow = longChain(kGroups, true);
    expectGroupError([&] { (void)workflow.groupDepth("g5"); }, "Group hierarchy contains a cycle.");
    EXPECT_EQ(workflow.groupChain("g5").size(), kCount);
    EXPECT_EQ(workflow.scope("g5").size(), kCount);
    const JSONValue file = JSONValue::parse(workflow.exportGroup("g5"));
    EXPECT_EQ(file["visualGroups"]->asArray()->size(), kCount);
    // Every group has a parent, so none moves under a new top group.
    const VisualGroup created = workflow.createGroup(allStepIds(workflow), std::nullopt, 1);
    EXPECT_EQ(workflow.activities[7].visualGroupId(), created.id);
    expectGroupError([&] { (void)workflow.createGroup({"s1"}, "g0", 50); },
                     "Group hierarchy contains a cycle.");
}

TEST(VisualGroupsTest, DeepStepsHoldingBothListsAreSearchedOnce) {
    // Each level holds both an "activities" and a "children" array, as deep as JSON text may nest.
    std::string json = R"({"id":"bottom","visualGroupId":"g"})";
    for (int level = 249; level >= 0; --level)
        json = R"({"id":"s)" + std::to_string(level) + R"(","activities":[)" + json + R"(],"children":[]})";
    Workflow workflow = decodedWorkflow(R"({"visualGroups":[{"id":"g"}],"activities":[)" + json + "]}");
    EXPECT_TRUE(workflow.siblings("missing").empty());
    EXPECT_TRUE(workflow.scope("missing").empty());
    EXPECT_EQ(ids(workflow.scope("g")), "bottom");
    EXPECT_EQ(ids(workflow.siblings("bottom")), "bottom");
    const VisualGroup created = workflow.createGroup({"bottom"}, "g", 3);
    EXPECT_EQ(groupOf(workflow, "bottom"), created.id);
    workflow.ungroup(created.id);
    EXPECT_EQ(groupOf(workflow, "bottom"), "g");
}

} // namespace
} // namespace vantrel
