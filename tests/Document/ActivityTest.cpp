// Tests of the step object: normalisation, accessors, child lists, branches and deep copy.
#include "VantrelCore/Document/Activity.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace vantrel {
namespace {

JSONObject object(std::string_view json) {
    return *JSONValue::parse(json).asObject();
}

bool isStepId(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

struct NormaliseCase {
    std::string name;
    std::string json;
    std::string expectedId; // empty: a fresh step id is expected
    JSONObject expectedProperties;
};

TEST(ActivityTest, InitNormalisesIdAndProperties) {
    const NormaliseCase cases[] = {
        {"NumberIdKept", R"({"id":7,"properties":{"a":1}})", "7", object(R"({"a":1})")},
        {"BoolIdKept", R"({"id":true})", "true", {}},
        {"EmptyIdReplaced", R"({"id":""})", "", {}},
        {"NullIdReplaced", R"({"id":null})", "", {}},
        {"ObjectIdReplaced", R"({"id":{"x":1}})", "", {}},
        {"MissingId", R"({"type":"click"})", "", {}},
        {"ArrayPropertiesReplaced", R"({"id":"a","properties":[1,2]})", "a", {}},
        {"TextPropertiesReplaced", R"({"id":"a","properties":"x"})", "a", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Activity step(object(c.json));
        if (c.expectedId.empty()) {
            EXPECT_TRUE(isStepId(step.id())) << step.id();
            EXPECT_TRUE(step.raw().find("id")->isString());
        } else {
            EXPECT_EQ(step.id(), c.expectedId);
        }
        ASSERT_TRUE(step.raw().find("properties")->isObject());
        EXPECT_EQ(step.properties(), c.expectedProperties);
    }
    // The number is kept as a number, not rewritten as text.
    EXPECT_TRUE(Activity(object(R"({"id":7})")).raw().find("id")->isNumber());
}

TEST(ActivityTest, InitKeepsUnknownMembers) {
    const Activity step(object(R"({"id":"s","custom":{"deep":[1,"x"]},"type":"click"})"));
    EXPECT_EQ(*step.raw().find("custom"), JSONValue::parse(R"({"deep":[1,"x"]})"));
    EXPECT_EQ(step.type(), "click");
}

TEST(ActivityTest, NewStepHasExactlyFourMembers) {
    const Activity step("set_variable", "Set count", object(R"({"variableName":"count"})"));
    EXPECT_EQ(step.raw().size(), 4u);
    EXPECT_TRUE(isStepId(step.id()));
    EXPECT_EQ(step.type(), "set_variable");
    EXPECT_EQ(step.name(), "Set count");
    EXPECT_EQ(step.properties(), object(R"({"variableName":"count"})"));
    EXPECT_NE(Activity("a", "b", {}).id(), Activity("a", "b", {}).id());
}

TEST(ActivityTest, TextAccessorsReadScalarsOnly) {
    const Activity step(object(R"({"id":"s","type":3,"name":{"x":1}})"));
    EXPECT_EQ(step.type(), "3");
    EXPECT_EQ(step.name(), "");
    Activity renamed = step;
    renamed.setName("Click OK");
    EXPECT_EQ(renamed.name(), "Click OK");
    EXPECT_EQ(step.name(), ""); // copies are independent
}

struct EnabledCase {
    std::string name;
    std::string json;
    bool enabled;
};

TEST(ActivityTest, EnabledFlagReadsBothForms) {
    const EnabledCase cases[] = {
        {"Neither", R"({})", true},
        {"IsDisabledYes", R"({"isDisabled":"yes"})", false},
        {"IsDisabledTrue", R"({"isDisabled":true})", false},
        {"IsDisabledNumber", R"({"isDisabled":2})", false},
        {"IsDisabledFalseEnabledNo", R"({"isDisabled":false,"enabled":"no"})", false},
        {"IsDisabledFalseEnabledTrue", R"({"isDisabled":false,"enabled":true})", true},
        {"EnabledNull", R"({"enabled":null})", true},
        {"EnabledZero", R"({"enabled":0})", false},
        {"EnabledObject", R"({"enabled":{}})", true},
        {"IsDisabledTextOther", R"({"isDisabled":"on"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Activity(object(c.json)).enabled(), c.enabled);
    }
}

TEST(ActivityTest, SetEnabledWritesOnlyIsDisabled) {
    Activity step(object(R"({"id":"s","enabled":false,"isDisabled":true})"));
    step.setEnabled(true);
    EXPECT_FALSE(step.raw().contains("enabled"));
    EXPECT_FALSE(step.raw().contains("isDisabled"));
    EXPECT_TRUE(step.enabled());

    Activity other(object(R"({"id":"s","enabled":false,"isDisabled":true})"));
    other.setEnabled(false);
    EXPECT_FALSE(other.raw().contains("enabled"));
    EXPECT_EQ(*other.raw().find("isDisabled"), JSONValue(true));
    EXPECT_FALSE(other.enabled());
}

TEST(ActivityTest, PropertyReadFallsBackToTopLevel) {
    Activity step(object(R"({"id":"s","timeout":500,"properties":{"text":"a"}})"));
    ASSERT_NE(step.property("timeout"), nullptr);
    EXPECT_EQ(*step.property("timeout"), JSONValue(500));
    EXPECT_EQ(*step.property("text"), JSONValue("a"));
    EXPECT_EQ(step.property("missing"), nullptr);

    step.setProperty("timeout", JSONValue(900));
    EXPECT_EQ(*step.property("timeout"), JSONValue(900));
    EXPECT_EQ(*step.raw().find("timeout"), JSONValue(500)); // the top level is never written

    step.setProperty("timeout", std::nullopt);
    EXPECT_EQ(*step.property("timeout"), JSONValue(500));
    EXPECT_FALSE(step.properties().contains("timeout"));
}

TEST(ActivityTest, PropertyNullIsReturnedAsValue) {
    const Activity step(object(R"({"id":"s","text":"top","properties":{"text":null}})"));
    ASSERT_NE(step.property("text"), nullptr);
    EXPECT_TRUE(step.property("text")->isNull());
}

TEST(ActivityTest, PropertyWriteReplacesNonObjectProperties) {
    Activity step(object(R"({"id":"s"})"));
    JSONObject raw = step.raw();
    raw.set("properties", JSONValue::Array{JSONValue(1)});
    step.setRaw(raw); // no normalisation on a raw write
    EXPECT_TRUE(step.raw().find("properties")->isArray());
    step.setProperty("a", JSONValue("x"));
    EXPECT_EQ(*step.raw().find("properties"), JSONValue(object(R"({"a":"x"})")));
}

TEST(ActivityTest, PresentChildKeysInOrder) {
    const Activity step(
        object(R"({"catchBlock":[],"thenBranch":[],"activities":[],"children":{},"elseBranch":null})"));
    EXPECT_EQ(step.presentChildKeys(),
              (std::vector<std::string_view>{"activities", "thenBranch", "catchBlock"}));
}

struct ChildrenCase {
    std::string name;
    std::string json;
    std::string key;
    std::vector<std::string> ids;
};

TEST(ActivityTest, ChildrenReadsTheRightList) {
    const ChildrenCase cases[] = {
        {"ChildrenPrefersActivities",
         R"({"activities":[{"id":"a"}],"children":[{"id":"c"}]})",
         "children",
         {"a"}},
        {"ChildrenArray", R"({"children":[{"id":"c"},2,"x",{"id":"d"}]})", "children", {"c", "d"}},
        {"ChildrenFromScope", R"({"scope":{"activities":[{"id":"s"}]}})", "children", {"s"}},
        {"ScopeIgnoredWhenChildren",
         R"({"children":[],"scope":{"activities":[{"id":"s"}]}})",
         "children",
         {}},
        {"ActivitiesNotArray", R"({"activities":{},"children":[{"id":"c"}]})", "children", {"c"}},
        {"OtherKeyOwnList", R"({"activities":[{"id":"a"}],"thenBranch":[{"id":"t"}]})", "thenBranch", {"t"}},
        {"OtherKeyMissing", R"({"thenBranch":[{"id":"t"}]})", "elseBranch", {}},
        {"OtherKeyNotArray", R"({"elseBranch":{"id":"t"}})", "elseBranch", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        for (const Activity& child : Activity(object(c.json)).children(c.key))
            ids.push_back(child.id());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(ActivityTest, IdlessChildGetsFreshIdAtEachRead) {
    const Activity step(object(R"({"id":"p","children":[{"type":"click"}]})"));
    const auto first = step.children("children");
    const auto second = step.children("children");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(isStepId(first[0].id()));
    EXPECT_TRUE(first[0].raw().find("properties")->isObject());
    EXPECT_NE(first[0].id(), second[0].id());
}

struct SetChildrenCase {
    std::string name;
    std::string json;
    std::string key;
    std::string writtenKey;
};

TEST(ActivityTest, SetChildrenStoresUnderTheRightKey) {
    const SetChildrenCase cases[] = {
        {"ChildrenIntoActivities", R"({"activities":[]})", "children", "activities"},
        {"ChildrenWhenNeither", R"({})", "children", "children"},
        {"ChildrenWhenBoth", R"({"activities":[],"children":[]})", "children", "children"},
        {"ChildrenWhenActivitiesNotArray", R"({"activities":5})", "children", "children"},
        {"OtherKeyAsGiven", R"({"activities":[]})", "elseBranch", "elseBranch"},
    };
    const Activity child(object(R"({"id":"c"})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Activity step(object(c.json));
        const JSONObject before = step.raw();
        step.setChildren(c.key, {child});
        const JSONValue* written = step.raw().find(c.writtenKey);
        ASSERT_NE(written, nullptr);
        ASSERT_TRUE(written->isArray());
        EXPECT_EQ(*written, JSONValue(JSONValue::Array{JSONValue(child.raw())}));
        for (const auto& [key, value] : before) {
            if (key != c.writtenKey) {
                EXPECT_EQ(*step.raw().find(key), value) << key;
            }
        }
    }
}

TEST(ActivityTest, DuplicatedGivesEveryNestedStepAFreshId) {
    const Activity original(object(R"({
        "id":"root","type":"loop","custom":1,
        "children":[2,{"id":"c1","properties":{"a":1}},{"id":"c2","thenBranch":[{"id":"deep"}]}],
        "scope":{"activities":[{"id":"kept"}]}})"));
    const Activity copy = original.duplicated();
    EXPECT_TRUE(isStepId(copy.id()));
    EXPECT_NE(copy.id(), "root");
    EXPECT_EQ(*copy.raw().find("custom"), JSONValue(1));
    EXPECT_EQ(*copy.raw().find("scope"), *original.raw().find("scope"));

    const JSONValue::Array& children = *copy.raw().find("children")->asArray();
    ASSERT_EQ(children.size(), 2u);
    std::set<std::string> ids{copy.id()};
    for (const JSONValue& child : children) {
        const Activity step(*child.asObject());
        EXPECT_TRUE(isStepId(step.id()));
        EXPECT_TRUE(child.asObject()->find("properties")->isObject());
        ids.insert(step.id());
    }
    EXPECT_EQ(*Activity(*children[0].asObject()).property("a"), JSONValue(1));
    const JSONValue::Array& deep = *(*children[1].asObject()->find("thenBranch")).asArray();
    ASSERT_EQ(deep.size(), 1u);
    const Activity deepStep(*deep[0].asObject());
    EXPECT_NE(deepStep.id(), "deep");
    EXPECT_TRUE(deep[0].asObject()->find("properties")->isObject());
    ids.insert(deepStep.id());
    EXPECT_EQ(ids.size(), 4u);
    // The original is untouched.
    EXPECT_EQ(original.id(), "root");
}

TEST(ActivityTest, VisualGroupIdReadsTextFormOfOwnMember) {
    struct Case {
        std::string name;
        std::string json;
        std::optional<std::string> groupId;
    };
    const Case cases[] = {
        {"Text", R"({"visualGroupId":"g1"})", "g1"},
        {"Number", R"({"visualGroupId":4})", "4"},
        {"Null", R"({"visualGroupId":null})", std::nullopt},
        {"Object", R"({"visualGroupId":{}})", std::nullopt},
        {"OnlyInProperties", R"({"properties":{"visualGroupId":"g"}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Activity(object(c.json)).visualGroupId(), c.groupId);
    }
    Activity step(object(R"({"id":"s"})"));
    step.setVisualGroupId("g2");
    EXPECT_EQ(*step.raw().find("visualGroupId"), JSONValue("g2"));
    step.setVisualGroupId(std::nullopt);
    EXPECT_FALSE(step.raw().contains("visualGroupId"));
}

// Copies share their object until one changes; every way of changing a step must leave its copies
// (and the original) as they were.
TEST(ActivityTest, ChangingACopyLeavesTheOthersAlone) {
    const Activity original(object(
        R"({"id":"s","type":"loop","name":"Loop","visualGroupId":"g","properties":{"n":1},"activities":[{"id":"c"}]})"));
    const JSONObject before = original.raw();
    struct Case {
        std::string name;
        std::function<void(Activity&)> change;
    };
    const Case cases[] = {
        {"SetName", [](Activity& step) { step.setName("Renamed"); }},
        {"SetProperty", [](Activity& step) { step.setProperty("n", JSONValue(2)); }},
        {"RemoveProperty", [](Activity& step) { step.setProperty("n", std::nullopt); }},
        {"SetProperties",
         [](Activity& step) {
             step.setProperties(JSONObject{{"m", 3}});
         }},
        {"Disable", [](Activity& step) { step.setEnabled(false); }},
        {"SetVisualGroup", [](Activity& step) { step.setVisualGroupId("h"); }},
        {"ClearVisualGroup", [](Activity& step) { step.setVisualGroupId(std::nullopt); }},
        {"SetChildren", [](Activity& step) { step.setChildren("children", {}); }},
        {"SetRaw",
         [](Activity& step) {
             step.setRaw(JSONObject{{"id", "t"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Activity copy = original;
        const Activity second = copy;
        c.change(copy);
        EXPECT_NE(copy.raw(), before);
        EXPECT_EQ(original.raw(), before);
        EXPECT_EQ(second.raw(), before);

        // The other way round: the original's copy changes while the changed one is kept.
        Activity other = original;
        const Activity changed = copy;
        c.change(other);
        EXPECT_EQ(original.raw(), before);
        EXPECT_EQ(other, changed);
    }
}

TEST(ActivityTest, MovedFromStepReadsEmptyAndCanBeWrittenAgain) {
    Activity step(object(R"({"id":"s","name":"A"})"));
    const Activity moved = std::move(step);
    EXPECT_EQ(moved.id(), "s");
    // A moved-from step is only assigned or destroyed in practice; reading it must still be safe.
    EXPECT_TRUE(step.raw().empty()); // NOLINT(bugprone-use-after-move)
    step.setName("B");
    EXPECT_EQ(step.name(), "B");
    EXPECT_EQ(moved.name(), "A");
}

} // namespace
} // namespace vantrel
