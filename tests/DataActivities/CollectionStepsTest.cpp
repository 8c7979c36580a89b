// tests/DataActivities/CollectionStepsTest.cpp: list_ and dict_ steps on JSON text in run variables.
#include "TestSupport/RunHarness.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vantrel {
namespace {

using testsupport::RunHarness;

struct CollectionCase {
    std::string name;
    std::string before; // the collection variable's text before the step
    std::string type;
    JSONObject properties;                            // listVariable / dictVariable default to "items"
    std::string after;                                // the variable's text after the step
    std::optional<std::string> result = std::nullopt; // the output; nothing when none is stored
    std::string failure = {};
    friend void PrintTo(const CollectionCase& c, std::ostream* out) { *out << c.name; }
};

constexpr const char* kNone = "<nothing stored>";

class CollectionStepsTest : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionStepsTest, ChangesOrReads) {
    const CollectionCase& c = GetParam();
    RunHarness harness({.outputVariable = "result"});
    harness.set("items", c.before);
    harness.set("word", "two");
    JSONObject properties = c.properties;
    const char* variableKey = c.type.starts_with("list_") ? "listVariable" : "dictVariable";
    if (!properties.contains(variableKey)) properties.set(variableKey, "items");
    if (!c.failure.empty()) {
        EXPECT_EQ(harness.failure(c.type, properties), c.failure);
        EXPECT_EQ(harness.value("items"), c.before);
        return;
    }
    EXPECT_EQ(harness.output(c.type, properties), c.result.value_or(kNone));
    EXPECT_EQ(harness.value("items"), c.after);
}

const CollectionCase kListCases[] = {
    {"AddAtEndByDefault", R"(["a"])", "list_add_item", {{"item", "b"}}, R"(["a","b"])"},
    {"AddNumberTextAsString", "[]", "list_add_item", {{"item", 5}}, R"(["5"])"},
    {"AddAtStart", R"(["a"])", "list_add_item", {{"position", "start"}, {"item", "z"}}, R"(["z","a"])"},
    {"AddAtIndex",
     R"(["a","c"])",
     "list_add_item",
     {{"position", "index"}, {"index", 1}, {"item", "b"}},
     R"(["a","b","c"])"},
    {"AddAtIndexEqualToLengthAppends",
     R"(["a"])",
     "list_add_item",
     {{"position", "index"}, {"index", "1"}, {"item", "b"}},
     R"(["a","b"])"},
    {"AddBeyondLength",
     R"(["a"])",
     "list_add_item",
     {{"position", "index"}, {"index", 2}, {"item", "b"}},
     "",
     "",
     "Index is outside the list."},
    {"AddIndexMustBeNonNegative",
     R"(["a"])",
     "list_add_item",
     {{"position", "index"}, {"index", "-1"}},
     "",
     "",
     "index must be a non-negative integer."},
    {"AddUnknownPosition",
     R"(["a"])",
     "list_add_item",
     {{"position", "End"}, {"item", "b"}},
     "",
     "",
     "Unknown list position."},
    {"AddResolvesItem", "[]", "list_add_item", {{"item", "{{word}}"}}, R"(["two"])"},
    {"AddKeepsOtherItemsTypes",
     R"([1,true,null,{"b":1,"a":[]}])",
     "list_add_item",
     {{"item", "x"}},
     R"([1,true,null,{"a":[],"b":1},"x"])"},
    {"AddNormalisesSpacing", "[ \"a\" , 2.50 ]", "list_add_item", {{"item", "é😀"}}, R"(["a",2.5,"é😀"])"},
    {"RemoveByIndexDefault", R"(["a","b"])", "list_remove_item", {}, R"(["b"])"},
    {"RemoveByIndex",
     R"(["a","b","c"])",
     "list_remove_item",
     {{"removeBy", "index"}, {"index", 2}},
     R"(["a","b"])"},
    {"RemoveIndexAtLength",
     R"(["a"])",
     "list_remove_item",
     {{"index", 1}},
     "",
     "",
     "Index is outside the list (indices start at zero)."},
    {"RemoveFirst", R"(["a","b"])", "list_remove_item", {{"removeBy", "first"}}, R"(["b"])"},
    {"RemoveLast", R"(["a","b"])", "list_remove_item", {{"removeBy", "last"}}, R"(["a"])"},
    {"RemoveFirstFromEmpty", "[]", "list_remove_item", {{"removeBy", "first"}}, "", "", "List is empty."},
    {"RemoveLastFromEmpty", "[]", "list_remove_item", {{"removeBy", "last"}}, "", "", "List is empty."},
    {"RemoveValueOnlyFirst",
     R"(["a","b","a"])",
     "list_remove_item",
     {{"removeBy", "value"}, {"value", "a"}},
     R"(["b","a"])"},
    {"RemoveValueByItemText",
     R"([2,"2",null])",
     "list_remove_item",
     {{"removeBy", "value"}, {"value", "null"}},
     R"([2,"2"])"},
    {"RemoveMissingValueStillRewrites",
     "[ \"a\" ]",
     "list_remove_item",
     {{"removeBy", "value"}, {"value", "x"}},
     R"(["a"])"},
    {"RemoveUnknownMode",
     R"(["a"])",
     "list_remove_item",
     {{"removeBy", "all"}},
     "",
     "",
     "Unknown list remove mode."},
    {"GetItemText",
     R"(["a",5,null,[1,"x"],{"k":true}])",
     "list_get_item",
     {{"index", 1}},
     R"(["a",5,null,[1,"x"],{"k":true}])",
     "5"},
    {"GetNull", "[null]", "list_get_item", {}, "[null]", "null"},
    {"GetArrayAsJSON", R"([[1, "x"]])", "list_get_item", {}, R"([[1, "x"]])", R"([1,"x"])"},
    {"GetBeyondEnd",
     R"(["a"])",
     "list_get_item",
     {{"index", 1}},
     "",
     "",
     "Index is outside the list (indices start at zero)."},
    {"GetBadIndex",
     R"(["a"])",
     "list_get_item",
     {{"index", "first"}},
     "",
     "",
     "index must be a non-negative integer."},
    {"LengthOfEmpty", "[]", "list_length", {}, "[]", "0"},
    {"Length", R"([1,[2,3],"x"])", "list_length", {}, R"([1,[2,3],"x"])", "3"},
    {"ContainsNull", "[null]", "list_contains", {{"searchValue", "null"}}, "[null]", "true"},
    {"ContainsNumberByText", "[2]", "list_contains", {{"searchValue", "2"}}, "[2]", "true"},
    {"ContainsStringByText", R"(["2"])", "list_contains", {{"searchValue", "2"}}, R"(["2"])", "true"},
    {"ContainsIsExact", R"(["Two"])", "list_contains", {{"searchValue", "two"}}, R"(["Two"])", "false"},
    {"ContainsOnEmpty", "[]", "list_contains", {}, "[]", "false"},
    {"Clear", R"(["a",1])", "list_clear", {}, "[]"},
    {"UnknownListStep", R"(["a"])", "list_sort", {}, "", "", "Unknown list activity."},
    {"ListOnObject", R"({"a":1})", "list_length", {}, "", "", "Variable 'items' must contain a JSON array."},
    {"ListOnText", "a,b", "list_clear", {}, "", "", "Variable 'items' must contain a JSON array."},
    {"ListOnEmptyText", "", "list_length", {}, "", "", "Variable 'items' must contain a JSON array."},
    {"ListOnJSONString",
     R"("[1]")",
     "list_length",
     {},
     "",
     "",
     "Variable 'items' must contain a JSON array."},
    {"ListNestedTooDeep",
     std::string(513, '[') + std::string(513, ']'),
     "list_add_item",
     {{"item", "x"}},
     "",
     "",
     "Variable 'items' must contain a JSON array."},
    {"ListNestedToTheLimit",
     std::string(512, '[') + std::string(512, ']'),
     "list_add_item",
     {{"item", "x"}},
     "[" + std::string(511, '[') + std::string(511, ']') + R"(,"x"])"},
    {"AddLargestIndex",
     R"(["a"])",
     "list_add_item",
     {{"position", "index"}, {"index", "9223372036854775807"}},
     "",
     "",
     "Index is outside the list."},
    {"GetIndexBeyond64Bits",
     R"(["a"])",
     "list_get_item",
     {{"index", "9223372036854775808"}},
     "",
     "",
     "index must be a non-negative integer."},
    {"RemoveLargestIndex",
     R"(["a"])",
     "list_remove_item",
     {{"index", "9223372036854775807"}},
     "",
     "",
     "Index is outside the list (indices start at zero)."},
    {"ListBeforeUnknownType", "{}", "list_sort", {}, "", "", "Variable 'items' must contain a JSON array."},
    {"MissingVariable",
     "[]",
     "list_length",
     {{"listVariable", "Missing"}},
     "",
     "",
     "Variable 'Missing' does not exist."},
    {"BlankVariableName",
     "[]",
     "list_length",
     {{"listVariable", " \n"}},
     "",
     "",
     "list_length: listVariable is required."},
    {"VariableNameIgnoresCase",
     R"(["a"])",
     "list_add_item",
     {{"listVariable", "ITEMS"}, {"item", "b"}},
     R"(["a","b"])"},
};

const CollectionCase kDictionaryCases[] = {
    {"SetKey", R"({"b":"1"})", "dict_set_key", {{"key", "a"}, {"value", 2}}, R"({"a":"2","b":"1"})"},
    {"SetReplaces", R"({"a":[1]})", "dict_set_key", {{"key", "a"}, {"value", "x"}}, R"({"a":"x"})"},
    {"SetEmptyKey", "{}", "dict_set_key", {{"value", "v"}}, R"({"":"v"})"},
    {"SetWritesCompactSorted",
     "{ \"b\" : 1 , \"a\" : { \"d\":1, \"c\":2 } }",
     "dict_set_key",
     {{"key", "é"}, {"value", "{{word}}"}},
     R"({"a":{"c":2,"d":1},"b":1,"é":"two"})"},
    {"RemoveKey", R"({"a":1,"b":2})", "dict_remove_key", {{"key", "a"}}, R"({"b":2})"},
    {"RemoveAbsentKeyRewrites", "{ \"b\" : 2 }", "dict_remove_key", {{"key", "a"}}, R"({"b":2})"},
    {"RemoveIsCaseSensitive", R"({"a":1})", "dict_remove_key", {{"key", "A"}}, R"({"a":1})"},
    {"GetString", R"({"a":"x"})", "dict_get_key", {{"key", "a"}}, R"({"a":"x"})", "x"},
    {"GetObjectAsJSON",
     R"({"a":{"z":1,"y":[true]}})",
     "dict_get_key",
     {{"key", "a"}},
     R"({"a":{"z":1,"y":[true]}})",
     R"({"y":[true],"z":1})"},
    {"GetNullNotDefault",
     R"({"a":null})",
     "dict_get_key",
     {{"key", "a"}, {"defaultValue", "d"}},
     R"({"a":null})",
     "null"},
    {"GetAbsentGivesDefault", "{}", "dict_get_key", {{"key", "a"}, {"defaultValue", "d"}}, "{}", "d"},
    {"GetAbsentWithoutDefault", "{}", "dict_get_key", {{"key", "a"}}, "{}", ""},
    {"KeysInCodePointOrder",
     R"({"b":1,"a":2,"B":3,"é":4,"z":5})",
     "dict_get_keys",
     {},
     R"({"b":1,"a":2,"B":3,"é":4,"z":5})",
     R"(["B","a","b","z","é"])"},
    {"KeysOfEmpty", "{}", "dict_get_keys", {}, "{}", "[]"},
    {"ContainsKey", R"({"a":null})", "dict_contains_key", {{"key", "a"}}, R"({"a":null})", "true"},
    {"DoesNotContainKey", R"({"a":1})", "dict_contains_key", {{"key", "A"}}, R"({"a":1})", "false"},
    {"UnknownDictionaryStep", "{}", "dict_merge", {}, "", "", "Unknown dictionary activity."},
    {"DictionaryOnArray", "[]", "dict_get_keys", {}, "", "", "Variable 'items' must contain a JSON object."},
    {"DictionaryOnBrokenJSON",
     R"({"a":})",
     "dict_set_key",
     {{"key", "a"}},
     "",
     "",
     "Variable 'items' must contain a JSON object."},
    {"DictionaryMissingVariable",
     "{}",
     "dict_get_keys",
     {{"dictVariable", "nope"}},
     "",
     "",
     "Variable 'nope' does not exist."},
};

INSTANTIATE_TEST_SUITE_P(CollectionStepsList, CollectionStepsTest, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(CollectionStepsDictionary, CollectionStepsTest,
                         ::testing::ValuesIn(kDictionaryCases),
                         [](const auto& info) { return info.param.name; });

TEST(CollectionStepsWriteTest, WritesBackUnderTheNameAsRead) {
    RunHarness harness({.outputVariable = "result"});
    harness.set("Names", "[]");
    harness.execute("list_add_item", {{"listVariable", "names"}, {"item", "x"}});
    ASSERT_EQ(harness.variableEvents().size(), 1u);
    EXPECT_EQ(harness.variableEvents()[0], (std::pair<std::string, std::string>{"names", R"(["x"])"}));
    EXPECT_EQ(harness.value("NAMES"), R"(["x"])");
}

TEST(CollectionStepsWriteTest, ReadingStepsLeaveTheVariableAlone) {
    RunHarness harness({.outputVariable = "result"});
    harness.set("items", "[ 1 ]");
    harness.set("map", "{ \"a\" : 1 }");
    harness.execute("list_length", {{"listVariable", "items"}, {"saveToVariable", ""}});
    harness.execute("list_contains",
                    {{"listVariable", "items"}, {"searchValue", "1"}, {"saveToVariable", ""}});
    harness.execute("dict_get_key", {{"dictVariable", "map"}, {"key", "a"}, {"saveToVariable", ""}});
    EXPECT_TRUE(harness.variableEvents().empty());
    EXPECT_EQ(harness.value("items"), "[ 1 ]");
    EXPECT_EQ(harness.value("map"), "{ \"a\" : 1 }");
}

TEST(CollectionStepsWriteTest, AddedItemsReadBackThroughTheList) {
    RunHarness harness({.outputVariable = "result"});
    harness.set("items", "[]");
    for (const char* item : {"b", "a", "5"})
        harness.execute("list_add_item", {{"listVariable", "items"}, {"position", "start"}, {"item", item}});
    EXPECT_EQ(harness.output("list_get_item", {{"listVariable", "items"}, {"index", 0}}), "5");
    EXPECT_EQ(harness.output("list_length", {{"listVariable", "items"}}), "3");
    EXPECT_EQ(harness.value("items"), R"(["5","a","b"])");
}

} // namespace
} // namespace vantrel
