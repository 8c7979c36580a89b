// tests/Document/JSONValueTest.cpp: reading, writing, readers, equality and hashing of JSON values.
#include "VantrelCore/Document/JSONValue.h"

#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel {

// Failure messages show values as their JSON text.
static void PrintTo(const JSONValue& value, std::ostream* out) {
    *out << value.jsonText();
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string nested(int depth, std::string_view open, std::string_view inner, std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Wraps without copying: an initializer list would copy the whole nested value each time.
JSONValue wrappedInArray(JSONValue value) {
    JSONValue::Array array;
    array.push_back(std::move(value));
    return array;
}

// --- Readers ---

struct StringValueCase {
    std::string name;
    JSONValue value;
    std::optional<std::string> expected;
};

TEST(JSONValueTest, StringValueFollowsTheNumberTextRules) {
    const std::vector<StringValueCase> cases = {
        {"Seven", 7, "7"},
        {"SevenPointZero", 7.0, "7"},
        {"NegativeZero", -0.0, "0"},
        {"OneTenth", 0.1, "0.1"},
        {"TenMillionth", 0.00001, "1e-05"},
        {"Huge", 1e300, "1e+300"},
        {"TwoPow63", 9223372036854775808.0, "9.223372036854776e+18"},
        {"MinInt64IsWhole", -9223372036854775808.0, "-9223372036854775808"},
        {"OneE18", 1e18, "1000000000000000000"},
        {"NegativeFraction", -12.125, "-12.125"},
        {"OneTenThousandth", 0.0001, "0.0001"},
        {"ExponentMantissa", 2.5e-7, "2.5e-07"},
        {"NaN", kNaN, "nan"},
        {"Infinity", kInfinity, "inf"},
        {"MinusInfinity", -kInfinity, "-inf"},
        {"Text", "abc", "abc"},
        {"True", true, "true"},
        {"False", false, "false"},
        {"Null", nullptr, std::nullopt},
        {"Array", JSONValue::Array{1}, std::nullopt},
        {"Object", JSONObject{{"a", 1}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.stringValue(), c.expected);
    }
}

struct IntValueCase {
    std::string name;
    JSONValue value;
    std::optional<std::int64_t> expected;
};

TEST(JSONValueTest, IntValueTruncatesNumbersReadFromText) {
    const std::vector<IntValueCase> cases = {
        {"SpaceBeforeTabAfter", " 42\t", 42},
        {"NoBreakSpaceAround", "\u00a042\u00a0", 42},
        {"LineBreakAfter", "42\n", std::nullopt},
        {"LineBreakBefore", "\n42", std::nullopt},
        {"Fraction", "4.7", 4},
        {"NegativeFraction", "-4.7", -4},
        {"Exponent", "1e3", 1000},
        {"LeadingPlus", "+7", 7},
        {"TooLarge", "1e30", std::nullopt},
        {"Infinity", "inf", std::nullopt},
        {"NaNText", "nan", std::nullopt},
        {"Hex", "0x1F", 31},
        {"Empty", "", std::nullopt},
        {"Letters", "12a", std::nullopt},
        {"True", true, 1},
        {"False", false, 0},
        {"Number", -2.9, -2},
        {"NumberTwoPow63", 9223372036854775808.0, std::nullopt},
        {"NumberMinInt64", -9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {"NumberNaN", kNaN, std::nullopt},
        {"Null", nullptr, std::nullopt},
        {"Array", JSONValue::Array{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.intValue(), c.expected);
    }
}

TEST(JSONValueTest, DoubleValueReadsNumbersAndRefusesTheRest) {
    EXPECT_EQ(JSONValue("").doubleValue(), std::nullopt);
    EXPECT_EQ(JSONValue("  ").doubleValue(), std::nullopt);
    EXPECT_EQ(JSONValue("1e400").doubleValue(), std::nullopt);
    EXPECT_EQ(JSONValue("1e-400").doubleValue(), std::nullopt);
    ASSERT_TRUE(JSONValue("nan").doubleValue().has_value());
    EXPECT_TRUE(std::isnan(*JSONValue("nan").doubleValue()));
    EXPECT_EQ(JSONValue("-Infinity").doubleValue(), -kInfinity);
    EXPECT_EQ(JSONValue("0x1.8p3").doubleValue(), 12.0);
    EXPECT_EQ(JSONValue(".5").doubleValue(), 0.5);
    EXPECT_EQ(JSONValue(2.5).doubleValue(), 2.5);
    EXPECT_EQ(JSONValue(true).doubleValue(), 1.0);
    EXPECT_EQ(JSONValue(nullptr).doubleValue(), std::nullopt);
    EXPECT_EQ(JSONValue(JSONObject{}).doubleValue(), std::nullopt);
}

struct BoolValueCase {
    std::string name;
    JSONValue value;
    std::optional<bool> expected;
};

TEST(JSONValueTest, BoolValueFollowsTheTruthRule) {
    const std::vector<BoolValueCase> cases = {
        {"Two", 2, true},
        {"MinusHalf", -0.5, true},
        {"Zero", 0, false},
        {"NegativeZero", -0.0, false},
        {"NaNIsNotZero", kNaN, true},
        {"UpperYes", "YES", true},
        {"One", "1", true},
        {"TitleTrue", "True", true},
        {"UpperTrue", "TRUE", true},
        {"False", "false", false},
        {"No", "no", false},
        {"Empty", "", false},
        {"SpaceBefore", " true", false},
        {"SpaceAfter", "true ", false},
        {"On", "on", false},
        {"Y", "y", false},
        {"ZeroText", "0", false},
        {"BoolTrue", true, true},
        {"BoolFalse", false, false},
        {"Object", JSONObject{}, std::nullopt},
        {"Array", JSONValue::Array{}, std::nullopt},
        {"Null", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.boolValue(), c.expected);
    }
}

TEST(JSONValueTest, MemberLookupGivesNothingForAbsentKeysAndOtherCases) {
    const JSONValue object = JSONObject{{"a", 1}, {"b", "x"}};
    ASSERT_NE(object["b"], nullptr);
    EXPECT_EQ(*object["b"], JSONValue("x"));
    EXPECT_EQ(object["c"], nullptr);
    EXPECT_EQ(JSONValue(JSONValue::Array{1})["a"], nullptr);
    EXPECT_EQ(JSONValue("a")["a"], nullptr);
}

// --- Objects ---

TEST(JSONValueTest, ObjectKeepsKeysSortedAndUnique) {
    JSONObject object;
    object.set("b", 1);
    object.set("a", 2);
    object.set("b", 3);
    ASSERT_EQ(object.size(), 2u);
    EXPECT_EQ(object.begin()->first, "a");
    EXPECT_EQ(*object.find("b"), JSONValue(3));
    EXPECT_TRUE(object.erase("a"));
    EXPECT_FALSE(object.erase("a"));
    EXPECT_FALSE(object.contains("a"));

    const JSONObject built = JSONObject::fromMembers({{"z", 1}, {"m", 2}, {"z", 3}, {"a", 4}, {"m", 5}});
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(*built.find("z"), JSONValue(3));
    EXPECT_EQ(*built.find("m"), JSONValue(5));
    EXPECT_EQ(built.begin()->first, "a");
}

// Keys are ordered by unsigned bytes whether an object is built by `set` or in one go, and each
// is found again: empty keys, keys sharing their first bytes, and bytes above 0x7F.
TEST(JSONValueTest, KeysOrderByUnsignedBytesAndAreFound) {
    const std::vector<std::string> keys = {"\xc3\xa9", "",     "ab",           "a", "abc",
                                           "B",        "\x7f", "\xe4\xb8\xad", "b", "aa"};
    JSONObject bySet;
    std::vector<JSONObject::Member> members;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bySet.set(keys[i], static_cast<int>(i));
        members.emplace_back(keys[i], static_cast<int>(i));
    }
    const JSONObject built = JSONObject::fromMembers(members);
    const std::vector<std::string> expected = {"",    "B", "a",    "aa",       "ab",
                                               "abc", "b", "\x7f", "\xc3\xa9", "\xe4\xb8\xad"};
    for (const JSONObject* object : std::vector<const JSONObject*>{&bySet, &built}) {
        std::vector<std::string> order;
        for (const auto& member : *object)
            order.push_back(member.first);
        EXPECT_EQ(order, expected);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(object->find(keys[i]), nullptr);
            EXPECT_EQ(*object->find(keys[i]), JSONValue(static_cast<int>(i)));
        }
        for (const std::string_view absent : {"abcd", "A", "\xc3", "\xff", "c"})
            EXPECT_EQ(object->find(absent), nullptr) << absent;
    }
}

TEST(JSONValueTest, CopiesAreIndependent) {
    JSONValue original = JSONObject{{"list", JSONValue::Array{1, 2}}};
    JSONValue copy = original;
    copy.asObject()->set("list", JSONValue::Array{1, 2, 3});
    EXPECT_EQ(original["list"]->asArray()->size(), 2u);
    EXPECT_EQ(copy["list"]->asArray()->size(), 3u);
}

// --- Equality and hashing ---

TEST(JSONValueTest, EqualityIsStructuralWithNumericNumbers) {
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    EXPECT_NE(JSONValue(kNaN), JSONValue(kNaN));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue("1"), JSONValue(1));
    EXPECT_NE(JSONValue(nullptr), JSONValue(JSONObject{}));
    EXPECT_EQ(JSONValue(JSONValue::Array{1, "a"}), JSONValue(JSONValue::Array{1.0, "a"}));
    EXPECT_NE(JSONValue(JSONValue::Array{1, 2}), JSONValue(JSONValue::Array{2, 1}));
    EXPECT_NE(JSONValue(JSONValue::Array{1}), JSONValue(JSONValue::Array{1, 1}));
    EXPECT_NE(JSONValue(JSONObject{{"a", 1}}), JSONValue(JSONObject{{"b", 1}}));
    EXPECT_NE(JSONValue(JSONObject{{"a", 1}}), JSONValue(JSONObject{{"a", 2}}));
    EXPECT_EQ(JSONValue(JSONObject{{"a", 1}, {"b", JSONValue::Array{}}}),
              JSONValue(JSONObject{{"b", JSONValue::Array{}}, {"a", 1}}));
}

TEST(JSONValueTest, HashAgreesWithEquality) {
    EXPECT_EQ(JSONValue(0.0).hash(), JSONValue(-0.0).hash());
    JSONObject forward;
    forward.set("a", 1);
    forward.set("b", JSONValue::Array{true, nullptr});
    JSONObject backward;
    backward.set("b", JSONValue::Array{true, nullptr});
    backward.set("a", 1);
    EXPECT_EQ(JSONValue(forward).hash(), JSONValue(backward).hash());
    EXPECT_NE(JSONValue(JSONValue::Array{1, 2}).hash(), JSONValue(JSONValue::Array{2, 1}).hash());
    EXPECT_NE(JSONValue(JSONValue::Array{JSONValue::Array{}, 1}).hash(),
              JSONValue(JSONValue::Array{JSONValue::Array{1}}).hash());
}

// --- Writing ---

struct WriteCase {
    std::string name;
    JSONValue value;
    std::string expected;
};

TEST(JSONValueTest, JSONTextIsCompactWithSortedKeys) {
    const std::vector<WriteCase> cases = {
        {"SortedKeys", JSONObject::fromMembers({{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})"},
        {"SolidusUnescaped", "a/b", R"("a/b")"},
        {"Escapes", "q\"b\\n\nt\tc\x01\x1f", R"("q\"b\\n\nt\tc\u0001\u001f")"},
        {"BackspaceFormFeed", "\b\f\r", R"("\b\f\r")"},
        {"NonASCIIAsUTF8", "Zoë 😀 \u2028", "\"Zoë 😀 \u2028\""},
        {"TopLevelString", "abc", R"("abc")"},
        {"TopLevelNumber", 2, "2"},
        {"Null", nullptr, "null"},
        {"Bools", JSONValue::Array{true, false}, "[true,false]"},
        {"IntegerLimit", 999999999999999.0, "999999999999999"},
        {"NegativeIntegerLimit", -999999999999999.0, "-999999999999999"},
        {"OneE15IsFloatingPoint", 1e15, "1e+15"},
        {"LargeWholeIsFloatingPoint", 1234567890123456.0, "1.234567890123456e+15"},
        {"Fraction", 2.5, "2.5"},
        {"NegativeZero", -0.0, "0"},
        {"Small", 0.00001, "1e-05"},
        {"Nested", JSONObject{{"k", JSONValue::Array{JSONObject{}, JSONValue::Array{}}}}, R"({"k":[{},[]]})"},
        {"KeysByCodePoint", JSONObject{{"é", 1}, {"z", 2}, {"Z", 3}}, R"({"Z":3,"z":2,"é":1})"},
        {"NaNGivesNull", JSONValue::Array{1, kNaN}, "null"},
        {"InfinityGivesNull", JSONObject{{"a", kInfinity}}, "null"},
        {"MalformedTextRepaired",
         std::string("a\xff"
                     "b"),
         "\"a\uFFFDb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.jsonText(), c.expected);
    }
}

TEST(JSONValueTest, EncodingANaNOrInfinityFails) {
    EXPECT_THROW((void)JSONValue(kNaN).encoded(), JSONEncodeError);
    EXPECT_THROW((void)JSONValue(JSONValue::Array{-kInfinity}).encoded(true), JSONEncodeError);
    std::string out = "keep";
    EXPECT_THROW(JSONValue(JSONValue::Array{1, kNaN}).appendJSON(out), JSONEncodeError);
    EXPECT_EQ(out, "keep");
}

TEST(JSONValueTest, PrettyTextPutsOneMemberPerLine) {
    const JSONValue value =
        JSONObject{{"b", JSONValue::Array{1, "x/y"}}, {"a", JSONObject{}}, {"c", JSONValue::Array{}}};
    EXPECT_EQ(value.encoded(true),
              "{\n  \"a\" : {},\n  \"b\" : [\n    1,\n    \"x/y\"\n  ],\n  \"c\" : []\n}");
    EXPECT_EQ(JSONValue::parse(value.encoded(true)), value);
}

// The text of `object` with an array member, written in place, must be the text of the value built
// with that member; an error must be the same error.
std::string textOrError(const std::function<std::string()>& write) {
    try {
        return write();
    } catch (const JSONEncodeError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(JSONValueTest, ObjectWithArrayIsWrittenAsTheBuiltValue) {
    const JSONObject step{{"id", "s1"},
                          {"properties", JSONObject{{"x", 1.5}, {"list", JSONValue::Array{1, "a"}}}}};
    JSONObject deep{{"leaf", 1}};
    for (int i = 0; i < kMaxJSONDepth - 3; ++i)
        deep = JSONObject{{"d", deep}};
    struct Case {
        std::string name;
        JSONObject object;
        std::vector<JSONObject> elements;
    };
    const std::vector<Case> cases = {
        {"EmptyObjectNoElements", {}, {}},
        {"KeySortsFirst", {{"b", 1}, {"c", "x"}}, {step}},
        {"KeySortsInTheMiddle", {{"a", true}, {"z", nullptr}}, {step, step}},
        {"KeySortsLast", {{"a", 1}, {"Z", 2}}, {step}},
        {"MemberOfTheKeyReplaced", {{"a", 1}, {"items", "old"}, {"j", 2}}, {step}},
        {"EmptyElements", {{"a", 1}}, {JSONObject{}, JSONObject{}}},
        {"InvalidTextRepaired", {{"a", std::string("\xff")}}, {JSONObject{{"t", std::string("b\xc3")}}}},
        {"NonFiniteNumberFails", {{"a", 1}}, {JSONObject{{"n", kNaN}}}},
        {"NestingAtTheLimit", {}, {deep}},
        {"NestingBeyondTheLimit", {}, {JSONObject{{"d", deep}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const JSONObject*> pointers;
        JSONValue::Array array;
        for (const JSONObject& element : c.elements) {
            pointers.push_back(&element);
            array.emplace_back(element);
        }
        JSONObject built = c.object;
        built.set("items", JSONValue(std::move(array)));
        for (const bool pretty : {false, true}) {
            EXPECT_EQ(textOrError([&] {
                          return JSONValue::encodedObjectWithArray(c.object, "items", pointers, pretty);
                      }),
                      textOrError([&] { return JSONValue(built).encoded(pretty); }));
        }
    }
}

TEST(JSONValueTest, WritingRefusesNestingBeyondTheLimit) {
    JSONValue value = JSONValue::Array{};
    for (int i = 1; i < kMaxJSONDepth; ++i)
        value = wrappedInArray(std::move(value));
    EXPECT_EQ(value.jsonText(), nested(kMaxJSONDepth, "[", "", "]"));
    value = wrappedInArray(std::move(value));
    EXPECT_THROW((void)value.encoded(), JSONEncodeError);
    EXPECT_EQ(value.jsonText(), "null");
}

TEST(JSONValueTest, VeryDeepValuesCompareHashAndReleaseWithoutRecursion) {
    // Far deeper than any parsed value may be: a recursive comparison, hash or destructor would
    // exhaust the stack.
    constexpr int kDepth = 1'000'000;
    JSONValue a = JSONValue::Array{};
    JSONValue b = JSONValue::Array{};
    for (int i = 0; i < kDepth; ++i) {
        a = wrappedInArray(std::move(a));
        b = wrappedInArray(std::move(b));
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
}

// --- Parsing ---

TEST(JSONValueTest, ParseReadsEveryKindOfValue) {
    EXPECT_EQ(JSONValue::parse("3"), JSONValue(3));
    EXPECT_TRUE(JSONValue::parse("3").isNumber());
    EXPECT_EQ(JSONValue::parse("\"x\""), JSONValue("x"));
    EXPECT_EQ(JSONValue::parse(" null "), JSONValue(nullptr));
    EXPECT_EQ(JSONValue::parse("true"), JSONValue(true));
    EXPECT_EQ(JSONValue::parse("\xEF\xBB\xBF{\"a\":1}"), JSONValue(JSONObject{{"a", 1}}));
    EXPECT_EQ(JSONValue::parse("[1e-400]"), JSONValue(JSONValue::Array{0}));
    EXPECT_EQ(JSONValue::parse("[ null , null ]"), JSONValue(JSONValue::Array{nullptr, nullptr}));
    EXPECT_EQ(JSONValue::parse("{\"a\" : null }"), JSONValue(JSONObject{{"a", nullptr}}));
    EXPECT_EQ(JSONValue::parse("false\n"), JSONValue(false));
    EXPECT_EQ(JSONValue::parse("-0.5e1"), JSONValue(-5));
    EXPECT_TRUE(JSONValue::parse("[0,1]").isArray());
    EXPECT_TRUE(JSONValue::parse("[0,1]").asArray()->at(1).isNumber());
    EXPECT_EQ(JSONValue::parse("12345678901234567890"), JSONValue(12345678901234567168.0));
    EXPECT_EQ(JSONValue::parse("123456789012345678901234567890.5e-10"),
              JSONValue(12345678901234567890.12345678905));
    EXPECT_EQ(JSONValue::parse(R"("\u00e9\ud83d\ude00\/\n")"), JSONValue("é😀/\n"));
    EXPECT_EQ(JSONValue::parse(R"({"b":[1,{"c":null}],"a":"x"})"),
              JSONValue(JSONObject{{"a", "x"}, {"b", JSONValue::Array{1, JSONObject{{"c", nullptr}}}}}));
}

TEST(JSONValueTest, ParseReadsNumbersTooSmallForADoubleAsZero) {
    // A number too small for a double reads as its nearest double, zero, however its exponent is
    // written; only one too large for a double is refused.
    const std::vector<std::pair<std::string, JSONValue>> cases = {
        {"[1e-400]", JSONValue::Array{0}},
        {"[-1e-400]", JSONValue::Array{0}},
        {"[1e-99999999999999999999]", JSONValue::Array{0}},
        {" -1e-99999999999999999999\n", 0},
        {R"({"a":1e-99999999999999999999 })", JSONObject{{"a", 0}}},
        {"[0e99999999999999999999]", JSONValue::Array{0}},
        {"[5e-324]", JSONValue::Array{5e-324}},
        {"[1.7976931348623157e308]", JSONValue::Array{1.7976931348623157e308}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JSONValue::parse(text), expected);
    }
}

TEST(JSONValueTest, ParseReadsLongFractionsBelowOneExactly) {
    // Twenty and more digits after "0." are read as the nearest double, as every other number is.
    const std::vector<std::pair<std::string, JSONValue>> cases = {
        {"0.95000000000000000000", 0.95},
        {"[0.1234567890123456789012e5]", JSONValue::Array{12345.678901234567}},
        {R"({"a":-0.23459012345678901234568e+29})", JSONObject{{"a", -2.34590123456789e+28}}},
        {"[0.0000000000000000000012345678901234567890123]", JSONValue::Array{1.2345678901234568e-21}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JSONValue::parse(text), expected);
    }
}

TEST(JSONValueTest, ParseKeepsTheLastOfRepeatedKeys) {
    EXPECT_EQ(JSONValue::parse(R"({"a":1,"b":2,"a":3})"), JSONValue(JSONObject{{"a", 3}, {"b", 2}}));
}

TEST(JSONValueTest, ParseAndWriteRoundTrip) {
    const std::vector<std::string> texts = {
        R"({"columns":["a","b"],"rows":[[1,"x"],[2.5,null],[true,{"k":[]}]]})",
        R"([-1,0,0.1,1e-05,1e+300,999999999999999,1e+15,"tab\there","\u0000"])",
        R"("Zoë 😀 a/b")",
        R"({})",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const JSONValue value = JSONValue::parse(text);
        EXPECT_EQ(value.jsonText(), text);
        EXPECT_EQ(JSONValue::parse(value.jsonText()), value);
        EXPECT_EQ(JSONValue::parse(value.encoded(true)), value);
    }
}

TEST(JSONValueTest, ParseRefusesInvalidJSON) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Empty", ""},
        {"Blank", " \n "},
        {"UnclosedObject", "{"},
        {"UnclosedArray", "[1,2"},
        {"TrailingComma", "[1,]"},
        {"MissingComma", "[1 2]"},
        {"MissingColon", R"({"a" 1})"},
        {"SingleQuotes", "{'a':1}"},
        {"UnquotedKey", "{a:1}"},
        {"LeadingZero", "01"},
        {"BareMinus", "-"},
        {"FractionWithoutDigits", "1."},
        {"LeadingPlus", "+1"},
        {"NaNWord", "NaN"},
        {"TruncatedTrue", "tru"},
        {"TruncatedNull", "nul"},
        {"Word", "x"},
        {"UnclosedString", R"("abc)"},
        {"BadEscape", R"("\x")"},
        {"LoneHighSurrogate", R"("\ud800")"},
        {"LoneLowSurrogate", R"("\udc00")"},
        {"HighSurrogateThenLetter", R"(["\ud800\u0041"])"},
        {"RawControlCharacter", "[\"a\x01\"]"},
        {"RawTabInString", "\"a\tb\""},
        {"InvalidUTF8", "[\"a\xff\"]"},
        {"OverlongUTF8", "\"\xc0\xaf\""},
        {"EncodedSurrogateUTF8", "\"\xed\xa0\x80\""},
        {"TrailingNumber", "1 2"},
        {"TrailingAfterArray", "[1] x"},
        {"TrailingBrace", R"({"a":1}})"},
        {"TrailingAfterString", R"("a" "b")"},
        {"TrailingAfterBool", "true false"},
        {"TrailingAfterNull", "null 1"},
        {"TrailingNUL", std::string("[1]\0", 4)},
        {"MismatchedBracket", "[1,2}"},
        {"MismatchedBrace", R"({"a":1])"},
        {"TrailingCommaInObject", R"({"a":1,})"},
        {"KeyWithoutValue", R"({"a"})"},
        {"FractionWithoutLeadingDigit", "[.5]"},
        {"TwoHighSurrogates", R"("\ud800\ud800")"},
        {"ShortUnicodeEscape", R"("\u12")"},
        {"BareCloser", "]"},
        {"NumberOutOfRange", "[1e400]"},
        {"RootNumberOutOfRange", "-1e400"},
        {"NumberJustBeyondTheDoubleRange", "[1.8e308]"},
        {"LongExponentOutOfRange", "[1e99999999999999999999]"},
        {"RootLongExponentOutOfRange", "1e99999999999999999999"},
        {"TrailingAfterLongExponent", "1e-99999999999999999999 x"},
        {"LettersAfterFalse", "falsex"},
        {"DigitAfterFalse", "false0"},
        {"LettersAfterTrue", "truex"},
        {"CommaAfterFalse", "false,"},
        {"WordsRunTogether", "truefalse"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)JSONValue::parse(text), JSONParseError);
    }
}

// What the reader says reaches the user as it is (opening a file that is not JSON), beside messages
// that are all sentences.
TEST(JSONValueTest, EveryParseErrorIsASentence) {
    const auto messageOf = [](std::string_view text) {
        try {
            (void)JSONValue::parse(text);
        } catch (const JSONParseError& error) {
            return std::string(error.what());
        }
        return std::string("(parsed)");
    };
    EXPECT_EQ(messageOf(""), "Empty: no JSON found.");
    EXPECT_EQ(messageOf(" \n"), "Empty: no JSON found.");
    for (const std::string_view text : {"\xff", "[1,", "-", "[01]", "tru", "{\"a\" 1}", "[1] x", "\"\\x\""}) {
        SCOPED_TRACE(text);
        const std::string message = messageOf(text);
        ASSERT_FALSE(message.empty());
        EXPECT_TRUE(message.ends_with('.')) << message;
        EXPECT_FALSE(message.ends_with(" .") || message.ends_with("..")) << message;
    }
}

TEST(JSONValueTest, ParseAcceptsNestingUpToTheLimitAndRefusesDeeper) {
    // The deepest values a text may hold read, copy, compare and write back.
    for (const std::string& text :
         {nested(kMaxJSONDepth, "[", "1", "]"), nested(kMaxJSONDepth, "{\"a\":", "1", "}")}) {
        const JSONValue deepest = JSONValue::parse(text);
        const JSONValue copy = deepest;
        EXPECT_EQ(copy, deepest);
        EXPECT_EQ(copy.hash(), deepest.hash());
        EXPECT_EQ(copy.jsonText(), text);
        EXPECT_EQ(JSONValue::parse(copy.encoded(true)), deepest);
    }
    try {
        (void)JSONValue::parse(nested(kMaxJSONDepth + 1, "[", "", "]"));
        FAIL() << "513 levels were accepted";
    } catch (const JSONParseError& error) {
        EXPECT_STREQ(error.what(), "The JSON text nests deeper than 512 levels.");
    }
    EXPECT_THROW((void)JSONValue::parse(nested(kMaxJSONDepth + 1, "{\"a\":", "1", "}")), JSONParseError);
    // Hostile depth far beyond the limit fails cleanly instead of exhausting the stack.
    EXPECT_THROW((void)JSONValue::parse(nested(100'000, "[", "", "]")), JSONParseError);
    EXPECT_THROW((void)JSONValue::parse(nested(100'000, "[", "", "")), JSONParseError);
}

// --- parseObject ---

TEST(JSONValueTest, ParseObjectReadsTrimmedObjectsAndEmptyText) {
    EXPECT_TRUE(JSONValue::parseObject("   ", "Headers").empty());
    EXPECT_TRUE(JSONValue::parseObject("", "Headers").empty());
    const JSONObject object = JSONValue::parseObject("  {\"a\": 1}\n", "Headers");
    ASSERT_EQ(object.size(), 1u);
    EXPECT_EQ(*object.find("a"), JSONValue(1));
}

TEST(JSONValueTest, ParseObjectFailsWithOneMessageForAnythingElse) {
    for (const std::string text : {"[1]", "{", "3", "\"{}\"", "null", "{} {}"}) {
        SCOPED_TRACE(text);
        try {
            (void)JSONValue::parseObject(text, "SQL parameters");
            FAIL() << "accepted";
        } catch (const StepFailure& failure) {
            EXPECT_EQ(failure.message(), "SQL parameters must be a JSON object.");
        }
    }
}

// --- plainText ---

TEST(JSONValueTest, PlainTextGivesEachCaseAsText) {
    EXPECT_EQ(plainText("a/b"), "a/b");
    EXPECT_EQ(plainText(3), "3");
    EXPECT_EQ(plainText(-0.0), "0");
    EXPECT_EQ(plainText(1e15), "1e+15");
    EXPECT_EQ(plainText(0.5), "0.5");
    EXPECT_EQ(plainText(true), "true");
    EXPECT_EQ(plainText(nullptr), "");
    EXPECT_EQ(plainText(JSONObject{{"b", 1}, {"a", "x"}}), R"({"a":"x","b":1})");
    EXPECT_EQ(plainText(JSONValue::Array{1, "x"}), R"([1,"x"])");
}

} // namespace
} // namespace vantrel
