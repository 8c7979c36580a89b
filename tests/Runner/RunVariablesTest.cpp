// tests/Runner/RunVariablesTest.cpp: the variable store and placeholder resolution, checked against ICU.
#include "VantrelCore/Runner/RunVariables.h"

#include "TestSupport/PiecesForm.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <memory>
#include <thread>

namespace vantrel {
namespace {

using Values = std::map<std::string, std::string>;

// Replaces every placeholder with "[name]" using ICU's own engine: the reference for the scanner.
std::string markWithICU(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(u"\\{\\{\\s*([\\w.-]+)\\s*\\}\\}|\\$\\{\\s*([\\w.-]+)\\s*\\}");
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, 0, status));
    EXPECT_TRUE(U_SUCCESS(status));
    const icu::UnicodeString input = toICU(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    icu::UnicodeString result;
    int32_t last = 0;
    while (matcher->find(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        result.append(input, last, start - last);
        icu::UnicodeString name = matcher->group(1, status);
        if (matcher->start(1, status) < 0) name = matcher->group(2, status);
        result.append(u"[").append(name).append(u"]");
        last = end;
    }
    result.append(input, last, input.length() - last);
    return fromICU(result);
}

std::string markWithScanner(std::string_view text) {
    std::string result;
    std::size_t position = 0;
    while (const auto placeholder = RunVariables::findPlaceholder(text, position)) {
        result.append(text.substr(position, placeholder->begin - position));
        result += "[" + std::string(placeholder->name) + "]";
        position = placeholder->end;
    }
    result.append(text.substr(position));
    return result;
}

TEST(RunVariablesTest, ScannerMatchesICUOnTable) {
    const std::vector<std::string> inputs = {
        "",
        "plain",
        "{{x}}",
        "{{ x }}",
        "${x}",
        "${ x }",
        "{{x}",
        "${x}}",
        "${a}{{b}}",
        "{{{x}}}",
        "{{ a b }}",
        "{{row.Name}}",
        "${file-path}",
        "{{ .-_ }}",
        "{{}}",
        "${}",
        "{{ }}",
        "$${x}",
        "{${x}}",
        "{{x}}}}",
        "{{\tx\n}}",
        "{{\u00a0x\u2003}}",
        "{{\u0085x}}",
        "{{\u000bx}}",
        "{{\u200bx}}",
        "{{caf\u00e9}}",
        "{{\u65e5\u672c}}",
        "{{a\u0301}}",
        "{{\u0661\u0662}}",
        "{{a\u203fb}}",
        "{{a\u200cb}}",
        "{{\u2160}}",
        "{{x}} and ${y} and {{z",
        "${{x}}",
        "{{${x}}}",
        "x{{",
        "x${",
        "{{x}}${",
        "{{\U0001F600}}",
        "{{\U0001D400}}",
        "{{a}}{{b}}{{c}}",
        "text {{ name }} tail",
        "{{a$b}}",
        "${a}b}",
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EQ(markWithScanner(input), markWithICU(input));
    }
}

TEST(RunVariablesTest, ScannerMatchesICUForEveryCodePoint) {
    // Each code point sits before and after a name: a white-space character leaves the name "x", a word
    // character joins it, anything else breaks the placeholder.
    std::string text;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        text += "{{";
        appendUTF8(text, c);
        text += 'x';
        appendUTF8(text, c);
        text += "}} ";
    }
    EXPECT_EQ(markWithScanner(text), markWithICU(text));
}

TEST(RunVariablesTest, ResolvesByKeyIgnoringCase) {
    RunVariables variables(Values{{"name", "Ada"}});
    EXPECT_EQ(variables.resolve("{{Name}}, {{ name }}, ${NAME}"), "Ada, Ada, Ada");
}

TEST(RunVariablesTest, ResolutionRules) {
    RunVariables variables(
        Values{{"x", "1"}, {"a", "A"}, {"b", "B"}, {"other", "O"}, {"row.Name", "R"}, {"file-path", "/p"}});
    variables.set("indirect", "{{other}}");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Hello {{who}}", "Hello {{who}}"},
        {"{{ a b }}", "{{ a b }}"},
        {"{{x}", "{{x}"},
        {"${x}}", "1}"},
        {"${a}{{b}}", "AB"},
        {"{{indirect}}", "{{other}}"},
        {"{{row.Name}} ${file-path}", "R /p"},
        {"{{ unknown }}", "{{ unknown }}"},
        {"a { lone brace and $ sign", "a { lone brace and $ sign"},
        {"{{X}}{{x}}", "11"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(variables.resolve(input), expected);
    }
}

TEST(RunVariablesTest, NonASCIINamesUseUnicodeLowerCase) {
    RunVariables variables;
    variables.set("ÄRGER", "1");
    EXPECT_EQ(variables.get("ärger"), "1");
    EXPECT_EQ(variables.resolve("{{Ärger}}"), "1");
    variables.set("ΣΟΦΙΑ", "2");
    EXPECT_EQ(variables.get("σοφια"), "2");
}

TEST(RunVariablesTest, DisplayNameIsFirstSpelling) {
    RunVariables variables;
    variables.set("Total", "1");
    variables.set("TOTAL", "2");
    EXPECT_EQ(variables.all(), (std::vector<std::pair<std::string, std::string>>{{"Total", "2"}}));
    variables.remove("total");
    EXPECT_FALSE(variables.contains("Total"));
    variables.set("total", "3");
    EXPECT_EQ(variables.all(), (std::vector<std::pair<std::string, std::string>>{{"total", "3"}}));
}

TEST(RunVariablesTest, SensitiveMarkOutlivesRemoval) {
    RunVariables variables;
    variables.markSensitive("Secret");
    EXPECT_TRUE(variables.isSensitive("SECRET"));
    EXPECT_TRUE(variables.sensitiveValues().empty());
    variables.set("secret", "pw");
    variables.remove("Secret");
    variables.set("SECRET", "pw2");
    EXPECT_TRUE(variables.isSensitive("secret"));
    EXPECT_EQ(variables.sensitiveValues(), std::vector<std::string>{"pw2"});
    variables.set("secret", "");
    EXPECT_TRUE(variables.sensitiveValues().empty()); // an empty value masks nothing
}

TEST(RunVariablesTest, AllIsSortedByKey) {
    RunVariables variables(Values{{"banana", "1"}, {"Apple", "2"}, {"cherry", "3"}});
    EXPECT_EQ(variables.all(), (std::vector<std::pair<std::string, std::string>>{
                                   {"Apple", "2"}, {"banana", "1"}, {"cherry", "3"}}));
}

TEST(RunVariablesTest, AKeptFormTravelsWithItsValueOnly) {
    RunVariables variables;
    const auto form = std::make_shared<const testsupport::PiecesForm>(std::vector<std::string>{"[", "1]"});
    variables.set("table", VariableValue::kept(form));
    auto stored = variables.value("TABLE");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text(), "[1]");
    EXPECT_EQ(stored->form(), form);
    variables.set("table", "[2]");
    stored = variables.value("table");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text(), "[2]");
    EXPECT_EQ(stored->form(), nullptr);
    EXPECT_FALSE(variables.value("missing").has_value());
}

TEST(RunVariablesTest, AKeptFormFollowsTheCurrentValue) {
    RunVariables variables;
    const auto form = std::make_shared<const testsupport::PiecesForm>(std::string("[1]"));
    EXPECT_FALSE(variables.value("table").has_value());
    variables.set("Table", VariableValue::kept(form));
    EXPECT_EQ(variables.value("TABLE")->form(), form);
    variables.set("table", "[1]"); // the same text written without its parsed form
    EXPECT_EQ(variables.value("table")->form(), nullptr);
    variables.set("table", VariableValue::kept(form));
    variables.remove("table");
    EXPECT_FALSE(variables.value("table").has_value());
    variables.set("table", VariableValue::kept(form));
    variables.set("other", "x");
    EXPECT_EQ(variables.value("table")->form(), form);
}

// Every way of reading a variable gives a kept form's text, exactly as if the text had been stored.
TEST(RunVariablesTest, EveryReaderSeesTheTextOfAKeptForm) {
    RunVariables variables;
    variables.set("Table", VariableValue::kept(std::make_shared<const testsupport::PiecesForm>(
                               std::vector<std::string>{"{\"a\":", "1}"})));
    variables.set("pin",
                  VariableValue::kept(std::make_shared<const testsupport::PiecesForm>(std::string("42"))));
    variables.markSensitive("pin");
    EXPECT_EQ(variables.get("table"), R"({"a":1})");
    EXPECT_EQ(variables.resolve("t={{ table }}!"), R"(t={"a":1}!)");
    EXPECT_EQ(variables.all(),
              (std::vector<std::pair<std::string, std::string>>{{"pin", "42"}, {"Table", R"({"a":1})"}}));
    EXPECT_EQ(variables.sensitiveValues(), std::vector<std::string>{"42"});
}

TEST(RunVariablesTest, ConcurrentWritersAndResolvers) {
    RunVariables variables(Values{{"n", "0"}});
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            variables.set("n" + std::to_string(i % 50), std::to_string(i));
    });
    for (int i = 0; i < 2000; ++i) {
        const std::string resolved = variables.resolve("{{n}}-{{n1}}");
        EXPECT_EQ(resolved.substr(0, 2), "0-");
    }
    writer.join();
    EXPECT_EQ(variables.all().size(), 51u);
}

} // namespace
} // namespace vantrel
