// Tests of the inspector's rows for the focused step.
#include "Views/Editor/InspectorLogic.h"

#include "App/ActivityCatalog.h"
#include "VantrelCore/Document/Workflow.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

const char* const kCatalog = R"([
  {"type":"log","name":"Log","icon":"file-text","color":"#000000","category":"Flow","categoryOrder":1,
   "helpInput":"A message","helpOutput":"A log line"},
  {"type":"comment","name":"Comment","icon":"file-text","color":"#000000","category":"Flow",
   "categoryOrder":1,"helpInput":"Any text"},
  {"type":"legacy_thing","name":"Legacy","icon":"file-text","color":"#000000","category":"Flow",
   "categoryOrder":1}])";

const char* const kWorkflow = R"({"format":"orvo-vantrel-workflow","version":1,"name":"W","activities":[
  {"id":"log","type":"log","name":"Say hello"},
  {"id":"unnamed","type":"comment","name":""},
  {"id":"legacy","type":"legacy_thing","name":"Old"},
  {"id":"unknown","type":"mystery","name":"?"},
  {"id":"nocatalog","type":"delay","name":"Wait"},
  {"id":"vbs","type":"run_script","name":"Script","properties":{"language":"vbscript"}},
  {"id":"loop","type":"loop","name":"Loop","activities":[{"id":"inner","type":"log","name":"Inside"}]}]})";

TEST(InspectorLogicTest, RowsForTheFocusedStep) {
    const ActivityCatalog catalog = ActivityCatalog::fromJSONText(kCatalog);
    ASSERT_EQ(catalog.all().size(), 3u);
    const Workflow workflow = Workflow::decode(kWorkflow);
    struct Case {
        std::string name;
        std::string id;
        std::string title;
        std::optional<StepHelpTexts> help;
        bool editable;
    };
    const Case cases[] = {
        {"NamedWithFullHelp", "log", "Say hello", StepHelpTexts{"Input: A message", "Output: A log line"},
         true},
        {"EmptyNameShowsType", "unnamed", "comment", StepHelpTexts{"Input: Any text", "Output: —"}, true},
        {"UnsupportedTypeTheCatalogKnows", "legacy", "Old", StepHelpTexts{"Input: —", "Output: —"}, false},
        {"UnknownType", "unknown", "?", std::nullopt, false},
        {"SupportedTypeOutsideTheCatalog", "nocatalog", "Wait", std::nullopt, true},
        {"InsideABranch", "inner", "Inside", StepHelpTexts{"Input: A message", "Output: A log line"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = inspectorRows(workflow, c.id, catalog);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->step.id(), c.id);
        EXPECT_EQ(rows->title, c.title);
        EXPECT_EQ(rows->help, c.help);
        EXPECT_EQ(rows->editable, c.editable);
        EXPECT_EQ(rows->warning, std::nullopt);
    }
}

TEST(InspectorLogicTest, WindowsOnlyStepCarriesItsReason) {
    const Workflow workflow = Workflow::decode(kWorkflow);
    const auto rows = inspectorRows(workflow, "vbs", ActivityCatalog{});
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->warning);
    EXPECT_NE(rows->warning->find("VBScript"), std::string::npos) << *rows->warning;
}

TEST(InspectorLogicTest, NoSelectionOrAVanishedStepShowsTheEmptyState) {
    const Workflow workflow = Workflow::decode(kWorkflow);
    EXPECT_EQ(inspectorRows(workflow, std::nullopt, ActivityCatalog{}), std::nullopt);
    EXPECT_EQ(inspectorRows(workflow, "deleted", ActivityCatalog{}), std::nullopt);
}

} // namespace
} // namespace vantrel
