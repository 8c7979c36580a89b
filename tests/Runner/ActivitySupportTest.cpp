// tests/Runner/ActivitySupportTest.cpp: the supported step types and the findings over nested steps.
#include "VantrelCore/Runner/ActivitySupport.h"

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/ProgramSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// A step as stored in a workflow file; `extra` members go to the top level of the step.
JSONValue step(std::string id, std::string type, JSONObject properties = {}, JSONObject extra = {}) {
    JSONObject object = std::move(extra);
    object.set("id", id);
    object.set("type", type);
    object.set("properties", std::move(properties));
    return object;
}

Workflow workflowOf(const std::vector<JSONValue>& steps) {
    std::vector<Activity> activities;
    for (const JSONValue& s : steps)
        activities.emplace_back(*s.asObject());
    return Workflow("Checked", std::move(activities));
}

JSONObject withBody(std::string_view key, std::vector<JSONValue> steps) {
    JSONObject object;
    object.set(key, JSONValue(JSONValue::Array(std::move(steps))));
    return object;
}

const std::string kLabelBreak = "\u201Cbreak\u201D";

TEST(ActivitySupportTest, SupportedHoldsTheEightySixTypesOnce) {
    const auto& types = ActivitySupport::supported();
    EXPECT_EQ(types.size(), 86u);
    EXPECT_EQ(std::set<std::string_view>(types.begin(), types.end()).size(), 86u);
    EXPECT_EQ(types.front(), "app");
    EXPECT_EQ(types.back(), "wait_download");
    EXPECT_TRUE(ActivitySupport::isSupported("invoke_workflow"));
    EXPECT_FALSE(ActivitySupport::isSupported("Click"));
    EXPECT_FALSE(ActivitySupport::isSupported(""));
}

TEST(ActivitySupportTest, StepLabelQuotesNameOrType) {
    EXPECT_EQ(ActivitySupport::stepLabel(Activity("write_file", "Save file", {})), "\u201CSave file\u201D");
    EXPECT_EQ(ActivitySupport::stepLabel(Activity("click", "", {})), "\u201Cclick\u201D");
}

struct IssueCase {
    std::string name;
    std::vector<JSONValue> steps;
    std::vector<RunIssue> expected;
};

std::vector<IssueCase> issueCases() {
    const JSONValue breakStep = step("b", "break");
    return {
        {"Empty", {}, {}},
        {"DisabledUnsupported", {step("x", "vba_run", {}, {{"isDisabled", true}})}, {}},
        {"EnabledYesIsOn",
         {step("x", "vba_run", {}, {{"enabled", "Yes"}})},
         {{"x", "\u201Cvba_run\u201D (vba_run) is not a Vantrel activity. Turn it off to run the rest.",
           true}}},
        {"EnabledOnIsOff", {step("x", "vba_run", {}, {{"enabled", "on"}})}, {}},
        {"EnabledNullIsOn",
         {step("x", "vba_run", {}, {{"enabled", nullptr}})},
         {{"x", "\u201Cvba_run\u201D (vba_run) is not a Vantrel activity. Turn it off to run the rest.",
           true}}},
        {"UnsupportedNamed",
         {step("x", "vba_run", {}, {{"name", "Run macro"}})},
         {{"x", "\u201CRun macro\u201D (vba_run) is not a Vantrel activity. Turn it off to run the rest.",
           true}}},
        {"UnsupportedChildrenNotWalked",
         {step("l", "loop", {},
               withBody("activities", {step("x", "vba_run", {}, withBody("activities", {breakStep}))}))},
         {{"x", "\u201Cvba_run\u201D (vba_run) is not a Vantrel activity. Turn it off to run the rest.",
           true}}},
        {"BreakAtTop", {breakStep}, {{"b", kLabelBreak + " must be inside a loop.", true}}},
        {"ContinueAtTop",
         {step("c", "continue")},
         {{"c", "\u201Ccontinue\u201D must be inside a loop.", true}}},
        {"BreakInLoop", {step("l", "loop", {}, withBody("activities", {breakStep}))}, {}},
        {"BreakInLoopChildrenKey", {step("l", "loop", {}, withBody("children", {breakStep}))}, {}},
        {"BreakInForEachRow", {step("f", "for_each_row", {}, withBody("activities", {breakStep}))}, {}},
        {"BreakInTryInsideLoop",
         {step("l", "loop", {},
               withBody("activities", {step("t", "try_catch", {}, withBody("tryBlock", {breakStep}))}))},
         {}},
        {"BreakInThenAtTop",
         {step("i", "if", {}, withBody("thenBranch", {breakStep}))},
         {{"b", kLabelBreak + " must be inside a loop.", true}}},
        {"BranchNonObjectsDropped",
         {step("i", "if", {}, {{"thenBranch", JSONValue(JSONValue::Array{1, "x", nullptr})}})},
         {}},
        {"FindElementsAtTop",
         {step("f", "find_elements")},
         {{"f", "\u201Cfind_elements\u201D must be inside Open Browser.", true}}},
        {"FindElementsInOpenBrowser",
         {step("o", "open_browser", {}, withBody("activities", {step("f", "find_elements")}))},
         {}},
        {"AppScopeResetsBrowser",
         {step("o", "open_browser", {},
               withBody("activities",
                        {step("a", "app_scope", {}, withBody("activities", {step("f", "find_elements")}))}))},
         {{"f", "\u201Cfind_elements\u201D must be inside Open Browser.", true}}},
        {"BrowserEngineOutsideBrowser",
         {step("r", "read_text", {{"selectorEngine", "Browser"}})},
         {{"r", "\u201Cread_text\u201D must be inside Open Browser.", true}}},
        {"ClickWithoutTarget",
         {step("k", "click")},
         {{"k",
           "\u201Cclick\u201D has no desktop target. Pick the target or record it again on this computer.",
           true}}},
        {"HoverWithoutTargetNotBlocking",
         {step("h", "hover")},
         {{"h",
           "\u201Chover\u201D has no desktop target. Pick the target or record it again on this computer.",
           false}}},
        {"ClickWithZeroCoordinates",
         {step("k", "click", {{"x", 0}, {"y", "0"}})},
         {{"k",
           "\u201Cclick\u201D has no desktop target. Pick the target or record it again on this computer.",
           true}}},
        {"ClickWithCoordinates",
         {step("k", "click", {{"x", 100}, {"y", 200}})},
         {{"k", "\u201Cclick\u201D was recorded on Windows and will use screen coordinates.", false}}},
        {"ScrollWithOneCoordinateText",
         {step("s", "scroll", {{"y", "12"}})},
         {{"s", "\u201Cscroll\u201D was recorded on Windows and will use screen coordinates.", false}}},
        {"ClickOnThisPlatform", {step("k", "click", {{"platform", "macos"}})}, {}},
        {"ClickWithOCR", {step("k", "click", {{"selectorEngine", "OCR"}})}, {}},
        {"ClickInsideBrowser",
         {step("o", "open_browser", {}, withBody("activities", {step("k", "click")}))},
         {}},
        {"ClickWithRecordedElement",
         {step("k", "click",
               {{"selectorParts", JSONValue(JSONValue::Array{JSONObject{
                                      {"key", "role"}, {"value", "AXButton"}, {"enabled", true}}})}})},
         {}},
        {"ClickWithUnanchoredElement",
         {step("k", "click",
               {{"selectorParts", JSONValue(JSONValue::Array{JSONObject{
                                      {"key", "title"}, {"value", "Save"}, {"enabled", true}}})}})},
         {{"k",
           "\u201Cclick\u201D has no desktop target. Pick the target or record it again on this computer.",
           true}}},
        {"SecureTypeWithoutText",
         {step("t", "type", {{"sensitive", "TRUE"}})},
         {{"t",
           "\u201Ctype\u201D is a secure field; its text was not recorded. Enter it or keep the step off.",
           true}}},
        {"SecureTypeEmptyText",
         {step("t", "type", {{"sensitive", true}, {"text", ""}})},
         {{"t",
           "\u201Ctype\u201D is a secure field; its text was not recorded. Enter it or keep the step off.",
           true}}},
        {"SensitiveZero", {step("t", "type", {{"sensitive", 0}})}, {}},
        {"SecureTypeWithText", {step("t", "type", {{"sensitive", true}, {"text", "x"}})}, {}},
        {"Expression",
         {step("v", "set_variable", {{"valueType", "expression"}})},
         {{"v",
           "\u201Cset_variable\u201D: expressions are not supported. Use a value with {{variables}} or Math.",
           true}}},
        {"ExpressionCapitalised", {step("v", "set_variable", {{"valueType", "Expression"}})}, {}},
        {"DatabaseWithoutProvider", {step("d", "database_query")}, {}},
        {"DatabasePostgres",
         {step("d", "database_query", {{"provider", "postgres"}}, {{"name", "Query"}})},
         {{"d", "\u201CQuery\u201D: Only SQLite databases are supported (same as Windows).", true}}},
        {"VBScript",
         {step("s", "run_script", {{"language", "vbscript"}})},
         {{"s",
           "\u201Crun_script\u201D: VBScript runs only on Windows. Choose Python, JavaScript, AppleScript or "
           "Shell.",
           true}}},
        {"PropertyAtTopLevel",
         {step("v", "set_variable", {}, {{"valueType", "expression"}})},
         {{"v",
           "\u201Cset_variable\u201D: expressions are not supported. Use a value with {{variables}} or Math.",
           true}}},
        {"OrderOwnThenBodyThenBranches",
         {step("t", "try_catch", {{"selectorEngine", "browser"}},
               {{"activities", JSONValue(JSONValue::Array{step("c1", "continue")})},
                {"catchBlock", JSONValue(JSONValue::Array{step("c3", "continue")})},
                {"tryBlock", JSONValue(JSONValue::Array{step("c2", "continue")})}})},
         {{"t", "\u201Ctry_catch\u201D must be inside Open Browser.", true},
          {"c1", "\u201Ccontinue\u201D must be inside a loop.", true},
          {"c2", "\u201Ccontinue\u201D must be inside a loop.", true},
          {"c3", "\u201Ccontinue\u201D must be inside a loop.", true}}},
        {"SeveralChecksOnOneStep",
         {step("k", "click", {{"selectorEngine", "browser"}})},
         {{"k", "\u201Cclick\u201D must be inside Open Browser.", true}}},
    };
}

class ActivitySupportIssuesTest : public testing::TestWithParam<IssueCase> {};

TEST_P(ActivitySupportIssuesTest, FindsIssuesInWalkOrder) {
    EXPECT_EQ(ActivitySupport::issues(workflowOf(GetParam().steps)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ActivitySupport, ActivitySupportIssuesTest, testing::ValuesIn(issueCases()),
                         [](const auto& info) { return info.param.name; });

TEST(ActivitySupportTest, WalkStartsFromGivenDepths) {
    std::vector<RunIssue> issues;
    ActivitySupport::walk({Activity(*step("b", "break").asObject())}, 1, 0, issues);
    EXPECT_TRUE(issues.empty());
    ActivitySupport::walk({Activity(*step("f", "find_elements").asObject())}, 0, 1, issues);
    EXPECT_TRUE(issues.empty());
}

TEST(ActivitySupportTest, WindowsOnlyReasons) {
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("run_script", "", {})), std::nullopt);
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("run_script", "", {{"language", "VBScript"}})),
              std::nullopt);
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("database_query", "", {{"provider", "sqlite"}})),
              std::nullopt);
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("click", "", {{"provider", "postgres"}})),
              std::nullopt);
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("run_command", "", {{"shell", "zsh"}})),
              std::nullopt);
    const bool hasPowerShell = findProgram("pwsh").has_value();
    EXPECT_EQ(ActivitySupport::windowsOnlyReason(Activity("run_command", "", {{"shell", "powershell"}})),
              hasPowerShell
                  ? std::nullopt
                  : std::optional<std::string>(
                        "PowerShell is not installed on this computer. Install PowerShell or choose zsh."));
}

} // namespace
} // namespace vantrel
