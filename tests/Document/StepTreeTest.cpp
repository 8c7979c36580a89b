// Tests of finding and editing steps by id anywhere in a tree of step lists.
#include "VantrelCore/Document/StepTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace vantrel {
namespace {

StepList steps(std::string_view json) {
    const JSONValue parsed = JSONValue::parse(json);
    StepList list;
    for (const JSONValue& element : *parsed.asArray())
        list.emplace_back(*element.asObject());
    return list;
}

// The ids of a list with each child list in braces: "A{children:B C} D".
std::string outline(const StepList& list);

std::string outlineRaw(const JSONObject& step) {
    std::string text = step.find("id") ? step.find("id")->stringValue().value_or("?") : "?";
    for (std::string_view key : Activity::childKeys) {
        const JSONValue* children = step.find(key);
        if (!children || !children->isArray()) continue;
        text += "{" + std::string(key) + ":";
        bool first = true;
        for (const JSONValue& child : *children->asArray()) {
            if (!first) text += " ";
            first = false;
            text += child.isObject() ? outlineRaw(*child.asObject()) : child.jsonText();
        }
        text += "}";
    }
    return text;
}

std::string outline(const StepList& list) {
    std::string text;
    for (const Activity& step : list) {
        if (!text.empty()) text += " ";
        text += outlineRaw(step.raw());
    }
    return text;
}

const char* const kTree = R"([
    {"id":"A","type":"loop","children":[{"id":"A1"},{"id":"A2"}]},
    {"id":"B","type":"if","thenBranch":[{"id":"B1"}],"elseBranch":[{"id":"B2","children":[{"id":"B2a"}]}]},
    {"id":"C"}])";

TEST(StepTreeTest, ModifyStepFindsNestedStepAndWritesBack) {
    StepList list = steps(kTree);
    EXPECT_TRUE(modifyStep(list, "B2a", [](Activity& step) { step.setName("deep"); }));
    EXPECT_EQ(findStep(list, "B2a")->name(), "deep");
    EXPECT_EQ(outline(list), outline(steps(kTree)));
}

TEST(StepTreeTest, FailedSearchChangesNothing) {
    const char* json = R"([{"id":"A","children":[3,{"type":"x"}]}])";
    StepList list = steps(json);
    const StepList before = list;
    EXPECT_FALSE(modifyStep(list, "nope", [](Activity& step) { step.setName("x"); }));
    EXPECT_FALSE(removeStep(list, "nope").has_value());
    EXPECT_FALSE(insertStepAfter(list, Activity(JSONObject{{"id", "N"}}), "nope"));
    EXPECT_FALSE(insertStepBefore(list, Activity(JSONObject{{"id", "N"}}), "nope"));
    EXPECT_FALSE(appendStep(list, Activity(JSONObject{{"id", "N"}}), "nope", "children"));
    EXPECT_FALSE(moveStep(list, "nope", 1));
    EXPECT_EQ(list, before);
    EXPECT_FALSE(findStep(list, "nope").has_value());
}

TEST(StepTreeTest, SuccessInBranchMakesIdsPermanentAndDropsNonObjects) {
    StepList list = steps(R"([{"id":"A","children":[3,{"type":"x"},{"id":"K"}]}])");
    ASSERT_TRUE(modifyStep(list, "K", [](Activity& step) { step.setName("k"); }));
    const JSONValue::Array& children = *list[0].raw().find("children")->asArray();
    ASSERT_EQ(children.size(), 2u);
    const std::string assigned = children[0].asObject()->find("id")->stringValue().value();
    EXPECT_EQ(assigned.size(), 36u);
    // The id now stays the same from one read to the next.
    EXPECT_EQ(list[0].children("children")[0].id(), assigned);
}

TEST(StepTreeTest, PreOrderAndLevelFirstDifferOnRepeatedIds) {
    const char* json =
        R"([{"id":"A","children":[{"id":"X","name":"inner"}]},{"id":"B"},{"id":"X","name":"top"}])";
    StepList list = steps(json);
    EXPECT_EQ(findStep(list, "X")->name(), "inner");
    ASSERT_TRUE(modifyStep(list, "X", [](Activity& step) { step.setName("changed"); }));
    EXPECT_EQ(list[0].children("children")[0].name(), "changed");
    EXPECT_EQ(list[2].name(), "top");

    StepList other = steps(json);
    const auto removed = removeStep(other, "X");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->name(), "top");
    EXPECT_EQ(outline(other), "A{children:X} B");
}

TEST(StepTreeTest, RemoveNestedStepOnce) {
    StepList list = steps(kTree);
    const auto removed = removeStep(list, "B1");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->id(), "B1");
    EXPECT_EQ(outline(list), "A{children:A1 A2} B{thenBranch:}{elseBranch:B2{children:B2a}} C");
    EXPECT_FALSE(removeStep(list, "B1").has_value());
}

struct InsertCase {
    std::string name;
    bool after;
    std::string target;
    bool inserted;
    std::string outline;
};

TEST(StepTreeTest, InsertBeforeAndAfter) {
    const InsertCase cases[] = {
        {"AfterLastOfBranch", true, "A2", true,
         "A{children:A1 A2 N} B{thenBranch:B1}{elseBranch:B2{children:B2a}} C"},
        {"BeforeFirstOfBranch", false, "B2a", true,
         "A{children:A1 A2} B{thenBranch:B1}{elseBranch:B2{children:N B2a}} C"},
        {"AfterTop", true, "A", true, "A{children:A1 A2} N B{thenBranch:B1}{elseBranch:B2{children:B2a}} C"},
        {"BeforeTop", false, "A", true,
         "N A{children:A1 A2} B{thenBranch:B1}{elseBranch:B2{children:B2a}} C"},
        {"UnknownId", true, "Z", false, "A{children:A1 A2} B{thenBranch:B1}{elseBranch:B2{children:B2a}} C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepList list = steps(kTree);
        Activity step(JSONObject{{"id", "N"}});
        const bool done =
            c.after ? insertStepAfter(list, step, c.target) : insertStepBefore(list, step, c.target);
        EXPECT_EQ(done, c.inserted);
        EXPECT_EQ(outline(list), c.outline);
    }
}

struct AppendCase {
    std::string name;
    std::string json;
    std::string container;
    std::string branch;
    bool appended;
    std::string outline;
};

TEST(StepTreeTest, AppendIntoBranch) {
    const AppendCase cases[] = {
        {"CreatesElseBranch", R"([{"id":"I","type":"if","thenBranch":[{"id":"T"}]}])", "I", "elseBranch",
         true, "I{thenBranch:T}{elseBranch:N}"},
        {"ChildrenIntoActivities", R"([{"id":"L","type":"loop","activities":[{"id":"a"}]}])", "L", "children",
         true, "L{activities:a N}"},
        {"ChildrenCreated", R"([{"id":"L","type":"loop"}])", "L", "children", true, "L{children:N}"},
        {"TypeNotChecked", R"([{"id":"K","type":"click"}])", "K", "tryBlock", true, "K{tryBlock:N}"},
        {"Nested", R"([{"id":"L","children":[{"id":"M","type":"loop","children":[]}]}])", "M", "children",
         true, "L{children:M{children:N}}"},
        {"BothListsKeepTheirSteps", R"([{"id":"L","activities":[{"id":"a"}],"children":[{"id":"c"}]}])", "L",
         "children", true, "L{activities:a N}{children:c}"},
        {"UnknownContainer", R"([{"id":"L"}])", "Z", "children", false, "L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepList list = steps(c.json);
        EXPECT_EQ(appendStep(list, Activity(JSONObject{{"id", "N"}}), c.container, c.branch), c.appended);
        EXPECT_EQ(outline(list), c.outline);
    }
}

struct MoveCase {
    std::string name;
    std::string json;
    std::string id;
    std::int64_t offset;
    bool moved;
    std::string outline;
};

TEST(StepTreeTest, MoveExchangesTwoSteps) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const char* abc = R"([{"id":"A"},{"id":"B"},{"id":"C"}])";
    // "X" at the top and again inside A: a move out of range at the top does not look deeper.
    const char* shadow = R"([{"id":"A","children":[{"id":"X"},{"id":"Y"}]},{"id":"X"}])";
    const MoveCase cases[] = {
        {"FirstUp", abc, "A", -1, false, "A B C"},
        {"LastDown", abc, "C", 1, false, "A B C"},
        {"Down", abc, "A", 1, true, "B A C"},
        {"Up", abc, "C", -1, true, "A C B"},
        {"ByTwoSwapsOnly", abc, "A", 2, true, "C B A"},
        {"Zero", abc, "B", 0, true, "A B C"},
        {"HugeOffset", abc, "A", kMax, false, "A B C"},
        {"HugeNegativeOffset", abc, "C", kMin, false, "A B C"},
        {"OutOfRangeDoesNotSearchDeeper", shadow, "X", 1, false, "A{children:X Y} X"},
        {"Nested", shadow, "Y", -1, true, "A{children:Y X} X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StepList list = steps(c.json);
        EXPECT_EQ(moveStep(list, c.id, c.offset), c.moved);
        EXPECT_EQ(outline(list), c.outline);
    }
}

TEST(StepTreeTest, FlattenedIsPreOrder) {
    const StepList list =
        steps(R"([{"id":"A","children":[{"id":"B","thenBranch":[{"id":"C"}]}]},{"id":"D"}])");
    std::string ids;
    for (const Activity& step : flattened(list))
        ids += step.id();
    EXPECT_EQ(ids, "ABCD");
    std::string tree;
    for (const Activity& step : flattened(steps(kTree)))
        tree += step.id() + " ";
    EXPECT_EQ(tree, "A A1 A2 B B1 B2 B2a C ");
}

TEST(StepTreeTest, FlattenedListsAShadowedListOnce) {
    // With both arrays, "children" reads the "activities" list again; its steps appear once and the
    // shadowed "children" steps are out of reach.
    const StepList list = steps(R"([{"id":"P","activities":[{"id":"a"}],"children":[{"id":"c"}]}])");
    std::string ids;
    for (const Activity& step : flattened(list))
        ids += step.id() + " ";
    EXPECT_EQ(ids, "P a ");
}

// Every level holds both an "activities" and a "children" array, as deep as JSON text may nest.
// Searching the shadowed "children" list again at each level would double the work per level.
StepList deepBothLists(int levels) {
    std::string json = R"({"id":"bottom"})";
    for (int level = levels - 1; level >= 0; --level)
        json = R"({"id":"s)" + std::to_string(level) + R"(","activities":[)" + json + R"(],"children":[]})";
    return steps("[" + json + "]");
}

TEST(StepTreeTest, DeepStepsHoldingBothListsAreWalkedOnce) {
    constexpr int kLevels = 250;
    StepList list = deepBothLists(kLevels);
    EXPECT_FALSE(findStep(list, "missing").has_value());
    EXPECT_FALSE(modifyStep(list, "missing", [](Activity&) {}));
    EXPECT_FALSE(removeStep(list, "missing").has_value());
    EXPECT_FALSE(moveStep(list, "missing", 1));
    EXPECT_FALSE(insertStepAfter(list, Activity(JSONObject{{"id", "N"}}), "missing"));
    EXPECT_EQ(flattened(list).size(), static_cast<std::size_t>(kLevels + 1));

    ASSERT_TRUE(modifyStep(list, "bottom", [](Activity& step) { step.setName("found"); }));
    EXPECT_EQ(findStep(list, "bottom")->name(), "found");
    EXPECT_TRUE(appendStep(list, Activity(JSONObject{{"id", "N"}}), "s249", "children"));
    EXPECT_EQ(removeStep(list, "N")->id(), "N");
    EXPECT_TRUE(insertStepBefore(list, Activity(JSONObject{{"id", "N"}}), "bottom"));
    EXPECT_TRUE(moveStep(list, "N", 1));
    EXPECT_EQ(findStep(list, "s249")->children("activities")[1].id(), "N");
    // The shadowed lists are never written over.
    EXPECT_EQ(*findStep(list, "s100")->raw().find("children"), JSONValue(JSONValue::Array{}));
}

TEST(StepTreeTest, ModifyStepsChangesTheFirstStepOfEachIdInPreOrder) {
    const char* json = R"([{"id":"A","children":[{"id":"X"},{"id":"Y"}]},{"id":"X"},{"id":"B",
        "activities":[{"id":"Y"}],"children":[{"id":"Z"}]},{"id":"Z"}])";
    StepList list = steps(json);
    modifySteps(list, {"X", "Y", "Z", "missing"}, [](Activity& step) { step.setName("hit"); });
    std::string hits;
    for (const Activity& step : flattened(list))
        hits += step.id() + (step.name() == "hit" ? "* " : " ");
    // As one modifyStep per id: the X and Y inside A, and the top-level Z (the Z in the shadowed
    // "children" list is out of reach).
    EXPECT_EQ(hits, "A X* Y* X B Y Z* ");
    EXPECT_EQ(*list[2].raw().find("children"), JSONValue::parse(R"([{"id":"Z"}])"));
}

} // namespace
} // namespace vantrel
