// Tests of the inspector pane widget: empty state, the rows of a focused step, the editor per step id
// and the disabled editor while busy.
#include "Views/Editor/InspectorPane.h"

#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/StepEditor.h"

#include "EditorFixture.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace vantrel::viewtest {
namespace {

const char* const kCatalog = R"([
  {"type":"log","name":"Log","icon":"file-text","color":"#000000","category":"Flow","categoryOrder":1,
   "helpInput":"A message"},
  {"type":"legacy_thing","name":"Legacy","icon":"file-text","color":"#000000","category":"Flow","categoryOrder":1}])";

class InspectorPaneTest : public EditorFixture {
protected:
    void SetUp() override {
        writeProject("p", projectJSON("P", R"(
          {"id":"log","type":"log","name":"Say"},
          {"id":"legacy","type":"legacy_thing","name":""},
          {"id":"vbs","type":"run_script","name":"Script","properties":{"language":"vbscript"}},
          {"id":"loop","type":"loop","name":"Loop","activities":[{"id":"inner","type":"log","name":"Inner"}]})"));
        makeModel();
        taskId = firstTaskId();
        pane = std::make_unique<InspectorPane>(*context, *model, taskId, catalog);
        pane->resize(320, 600);
    }

    ActivityCatalog catalog = ActivityCatalog::fromJSONText(kCatalog);
    std::string taskId;
    std::unique_ptr<InspectorPane> pane;
};

TEST_F(InspectorPaneTest, EmptyStateForNoSelectionOrAVanishedStep) {
    EXPECT_FALSE(pane->emptyState()->isHidden());
    EXPECT_EQ(pane->stepRows(), nullptr);
    model->setSelectedStepID("gone");
    EXPECT_FALSE(pane->emptyState()->isHidden());
    EXPECT_EQ(pane->stepRows(), nullptr);
    testsupport::grabScreen(*pane, "inspector-empty");
}

TEST_F(InspectorPaneTest, RowsOfTheFocusedStepWithHelpThatStaysOpen) {
    model->setSelectedStepID("inner");
    ASSERT_NE(pane->stepRows(), nullptr);
    EXPECT_TRUE(pane->emptyState()->isHidden());
    EXPECT_EQ(pane->titleLabel()->text(), "Inner");
    ASSERT_NE(pane->helpToggle(), nullptr);
    EXPECT_EQ(pane->helpToggle()->text(), "Input && output") << "an ampersand shown as itself";
    EXPECT_TRUE(pane->helpTexts()->isHidden());
    pane->helpToggle()->click();
    EXPECT_FALSE(pane->helpTexts()->isHidden());
    const auto texts = pane->helpTexts()->findChildren<QLabel*>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->text(), "Input: A message");
    EXPECT_EQ(texts[1]->text(), "Output: —");
    ASSERT_NE(pane->editor(), nullptr);
    EXPECT_EQ(pane->noticeLabel(), nullptr);

    // Another step with a catalog entry opens with the help still shown.
    model->setSelectedStepID("log");
    EXPECT_EQ(pane->titleLabel()->text(), "Say");
    EXPECT_FALSE(pane->helpTexts()->isHidden());
    testsupport::grabScreen(*pane, "inspector-step");
}

TEST_F(InspectorPaneTest, UnsupportedTypeShowsTheNoticeAndWindowsOnlyTheWarning) {
    model->setSelectedStepID("legacy");
    EXPECT_EQ(pane->titleLabel()->text(), "legacy_thing");
    EXPECT_NE(pane->helpToggle(), nullptr);
    ASSERT_NE(pane->noticeLabel(), nullptr);
    EXPECT_EQ(pane->noticeLabel()->text(), "This step type is not part of the Vantrel catalog. It is kept in "
                                           "the file; turn it off to run the rest.");
    EXPECT_EQ(pane->editor(), nullptr);
    EXPECT_TRUE(pane->warningLabel()->parentWidget()->isHidden());

    model->setSelectedStepID("vbs");
    EXPECT_EQ(pane->helpToggle(), nullptr);
    EXPECT_FALSE(pane->warningLabel()->parentWidget()->isHidden());
    EXPECT_TRUE(pane->warningLabel()->text().contains("VBScript"));
    EXPECT_NE(pane->editor(), nullptr);
}

TEST_F(InspectorPaneTest, EditorIsKeptForTheSameStepRenewedForAnotherAndDisabledWhileBusy) {
    model->setSelectedStepID("log");
    QWidget* editor = pane->editor();
    model->update(taskId, [](Workflow& w) {
        modifyStep(w.activities, "log", [](Activity& s) { s.setName("Renamed"); });
    });
    EXPECT_EQ(pane->titleLabel()->text(), "Renamed");
    EXPECT_EQ(pane->editor(), editor);

    model->setRunState(true, taskId, "x", std::nullopt);
    EXPECT_FALSE(pane->editor()->isEnabled());
    model->setRunState(false, std::nullopt, "", std::nullopt);
    EXPECT_TRUE(pane->editor()->isEnabled());

    model->setSelectedStepID("inner");
    ASSERT_NE(pane->editor(), nullptr);
    EXPECT_EQ(pane->editor()->stepId(), "inner");
}

} // namespace
} // namespace vantrel::viewtest
