// Tests of the step list, its cards and frames offscreen: runs drawn as frames and cards, cards kept
// across edits, selection with modifiers, expansion, run states, Lite cards, branches, drag and drop.
#include "App/ActivityCatalog.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/ActivityPicker.h"
#include "Views/Editor/ActivityPickerModel.h"
#include "Views/Editor/GroupFrame.h"
#include "Views/Editor/StepEditor.h"
#include "Widgets/Controls/VantrelTextField.h"

#include "StepListViewFixture.h"
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolTip>

namespace vantrel::viewtest {
namespace {

// Top level: A in G, B plain, a loop in G holding L1, C in G, D in H.
constexpr std::string_view kFlow = R"({"name":"Flow","activities":[
  {"id":"A","type":"log","name":"Step A","visualGroupId":"G"},
  {"id":"B","type":"log","name":"Step B"},
  {"id":"LOOP","type":"loop","name":"Repeat","visualGroupId":"G","activities":[{"id":"L1","type":"log","name":"Inner"}]},
  {"id":"C","type":"log","name":"Step C","visualGroupId":"G"},
  {"id":"D","type":"log","name":"Step D","visualGroupId":"H"}],
 "visualGroups":[{"id":"G","name":"Login","color":"#A855F7"},{"id":"H","name":"Report","color":"#3B82F6"}]})";

using StepListViewTest = StepListViewFixture;

QModelIndex rowOf(const ActivityPicker& picker, const std::string& type) {
    const ActivityPickerModel& rows = picker.rows();
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.index(row).data(ActivityPickerModel::typeRole).toString().toStdString() == type)
            return rows.index(row);
    return {};
}

TEST_F(StepListViewTest, RunsBecomeFramesAroundCardsAndPlainCards) {
    open(kFlow);
    const std::vector<QWidget*> rows = list->rows();
    ASSERT_EQ(rows.size(), 4U);
    auto* first = qobject_cast<GroupFrame*>(rows[0]);
    auto* plain = qobject_cast<StepCard*>(rows[1]);
    auto* again = qobject_cast<GroupFrame*>(rows[2]);
    auto* other = qobject_cast<GroupFrame*>(rows[3]);
    ASSERT_TRUE(first && plain && again && other);
    EXPECT_EQ(first->title(), "Login");
    EXPECT_EQ(plain->step().id(), "B");
    EXPECT_EQ(again->title(), "Login · continued");
    EXPECT_EQ(other->title(), "Report");
    EXPECT_EQ(again->content().rows().size(), 2U) << "the loop and C";
    EXPECT_NE(list->cardOf("L1"), nullptr) << "the loop's branch shows its step";

    model->setStepState("A", StepRunState::done());
    model->setStepState("B", StepRunState::failed("Nothing to click."));
    model->setRunState(false, taskId, "", std::nullopt);
    settle();
    testsupport::grabScreen(*list, "step-list");
}

TEST_F(StepListViewTest, OneStepEditRepaintsThatCardAndKeepsTheOthers) {
    open(kFlow);
    std::map<std::string, StepCard*> before;
    for (const char* id : {"A", "B", "LOOP", "L1", "C", "D"})
        before[id] = &card(id);
    const std::vector<QWidget*> rows = list->rows();

    model->update(taskId, [](Workflow& w) {
        modifyStep(w.activities, "C", [](Activity& s) { s.setName("Renamed"); });
    });

    for (const auto& [id, widget] : before)
        EXPECT_EQ(&card(id), widget) << id;
    EXPECT_EQ(list->rows(), rows);
    EXPECT_EQ(card("C").look().title, "Renamed");
    EXPECT_EQ(card("A").look().title, "Step A");
}

TEST_F(StepListViewTest, FindingsMarkTheirCardsWithoutNewCards) {
    open(kFlow);
    StepCard* before = &card("B");
    issues = {{"B", "First finding", true}, {"B", "Second finding", false}, {"L1", "Inner finding", false}};
    refresh();
    EXPECT_EQ(&card("B"), before);
    ASSERT_TRUE(card("B").look().finding.has_value());
    EXPECT_EQ(card("B").look().finding->message, "First finding");
    EXPECT_EQ(card("L1").look().finding->message, "Inner finding");
    issues.clear();
    refresh();
    EXPECT_FALSE(card("B").look().finding.has_value());
}

TEST_F(StepListViewTest, ClickSelectsWithTheModifiersHeld) {
    open(
        R"({"name":"Flow","activities":[{"id":"A","type":"log"},{"id":"B","type":"log"},{"id":"C","type":"log"}]})");
    click(card("A"), titlePoint(card("A")));
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"A"}));
    EXPECT_TRUE(card("A").look().selected);

    click(card("C"), titlePoint(card("C")), Qt::ControlModifier);
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"A", "C"}));

    click(card("A"), titlePoint(card("A")));
    click(card("C"), titlePoint(card("C")), Qt::ShiftModifier);
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(card("B").look().selected);

    click(card("B"), titlePoint(card("B")));
    EXPECT_EQ(model->selectedStepIDs(), (std::set<std::string>{"B"}));
    EXPECT_FALSE(card("A").look().selected);
}

TEST_F(StepListViewTest, ExpandedCardEditsItsStepThroughPatches) {
    open(R"({"name":"Flow","activities":[{"id":"LOOP","type":"loop","activities":[
      {"id":"L1","type":"log","name":"Inner","properties":{"message":"hello","level":"info"}}]}]})");
    StepCard& inner = card("L1");
    click(inner, inner.headerLayout().expand.center());
    EXPECT_EQ(list->expandedSteps(), (std::set<std::string>{"L1"})) << "nested lists share the set";
    ASSERT_NE(inner.editor(), nullptr);
    EXPECT_TRUE(inner.editor()->isVisibleTo(&inner));
    EXPECT_EQ(inner.editor()->stepId(), "L1");
    EXPECT_TRUE(model->selectedStepIDs().empty()) << "the button takes its own click";

    QPointer<QLineEdit> line =
        inner.editor()->findChild<VantrelTextField*>("message")->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    line->setCursorPosition(5);
    line->insert(QStringLiteral(" world"));
    EXPECT_EQ(findStep(workflow().activities, "L1")->property("message")->stringValue(), "hello world");
    EXPECT_EQ(&card("L1"), &inner) << "the edit keeps the card";
    ASSERT_TRUE(line) << "and the field being typed in";
    EXPECT_EQ(line->cursorPosition(), 11);

    settle();
    testsupport::grabScreen(*list, "step-list-expanded");
    model->setRunState(true, taskId, "", std::nullopt);
    EXPECT_FALSE(inner.editor()->isEnabled());
    model->setRunState(false, std::nullopt, "", std::nullopt);

    click(inner, inner.headerLayout().expand.center());
    EXPECT_TRUE(list->expandedSteps().empty());
    EXPECT_FALSE(inner.editor()->isVisibleTo(&inner));
}

TEST_F(StepListViewTest, HeaderTooltipsAndHoverHelp) {
    open(
        R"({"name":"Flow","activities":[{"id":"A","type":"log","name":"Note","properties":{"breakpoint":true}}]})");
    issues = {{"A", "Message is empty.", false}};
    refresh();
    StepCard& note = card("A");
    const StepCardLayout parts = note.headerLayout();
    const auto tooltipAt = [&](const QRectF& part) { return note.tooltipAt(part.center()); };
    EXPECT_EQ(tooltipAt(parts.handle), "Drag to move");
    EXPECT_EQ(tooltipAt(parts.expand), "Expand activity details");
    EXPECT_EQ(tooltipAt(parts.dot), "Breakpoint: the run pauses before this step");
    EXPECT_EQ(tooltipAt(parts.finding), "Message is empty.");
    EXPECT_EQ(tooltipAt(parts.glyph), "") << "the glyph's help waits for hover help";
    context->setHoverHelp(true);
    const CatalogEntry* entry = ActivityCatalog::shared().find("log");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(tooltipAt(parts.glyph).toStdString(), glyphHelpText(entry, "log"));
    EXPECT_EQ(tooltipAt(parts.title), "");

    QHelpEvent shown(QEvent::ToolTip, parts.handle.center().toPoint(),
                     note.mapToGlobal(parts.handle.center().toPoint()));
    QCoreApplication::sendEvent(&note, &shown);
    EXPECT_EQ(QToolTip::text(), "Drag to move") << "the card shows it as the platform's tooltip";
    QToolTip::hideText();
}

TEST_F(StepListViewTest, RunStatesShowOnlyOnTheRunningProject) {
    open(kFlow);
    model->setStepState("A", StepRunState::done());
    model->setStepState("B", StepRunState::failed("Nothing to click."));
    model->setRunState(true, std::string("another project"), "Step A", std::nullopt);
    EXPECT_EQ(card("A").look().state, std::nullopt);
    EXPECT_EQ(card("B").failureLabel(), nullptr);

    model->setRunState(true, taskId, "Step A", std::nullopt);
    EXPECT_EQ(card("A").look().state, StepRunState::done());
    EXPECT_EQ(runStateIcon(card("B").look().state), RunStateIcon::failed);
    ASSERT_NE(card("B").failureLabel(), nullptr);
    EXPECT_EQ(card("B").failureLabel()->text(), "Nothing to click.");
    EXPECT_TRUE(card("B").failureLabel()->isVisibleTo(&card("B")));

    model->setStepState("B", StepRunState::running());
    EXPECT_FALSE(card("B").failureLabel()->isVisibleTo(&card("B")));
    EXPECT_EQ(runStateIcon(card("B").look().state), RunStateIcon::spinner);
}

TEST_F(StepListViewTest, LiteReducesCardsItDoesNotEdit) {
    open(R"({"name":"Flow","activities":[
      {"id":"LOOP","type":"loop","name":"Repeat","activities":[{"id":"L1","type":"log"}]},
      {"id":"W","type":"delay","name":"Pause","properties":{"duration":500}}]})",
         VantrelMode::lite);
    EXPECT_EQ(card("LOOP").look().title, "Advanced steps");
    EXPECT_EQ(card("LOOP").look().summary, std::nullopt);
    EXPECT_EQ(card("LOOP").branchList("children"), nullptr);
    EXPECT_EQ(list->cardOf("L1"), nullptr);
    EXPECT_EQ(card("W").look().title, "Pause");
    EXPECT_EQ(card("W").look().summary, "500ms");

    click(card("LOOP"), card("LOOP").headerLayout().expand.center());
    ASSERT_NE(card("LOOP").editor(), nullptr) << "a reduced card still opens its editor";

    model->setMode(VantrelMode::pro);
    EXPECT_EQ(card("LOOP").look().title, "Repeat");
    EXPECT_NE(list->cardOf("L1"), nullptr);
}

TEST_F(StepListViewTest, AddStepHereAppendsToThatBranchAndSelectsIt) {
    open(R"({"name":"Flow","activities":[{"id":"IF","type":"if","name":"Check",
      "thenBranch":[{"id":"T1","type":"log"}]}]})");
    StepCard& container = card("IF");
    ASSERT_NE(container.addButton("elseBranch"), nullptr) << "an empty if shows its else branch";
    click(*container.addButton("elseBranch"), QPointF(5, 5));
    EXPECT_EQ(container.pickerBranch(), "elseBranch");
    ActivityPicker* picker = container.picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->window()->size(), QSize(320, 420));

    const QModelIndex row = rowOf(*picker, "delay");
    ASSERT_TRUE(row.isValid());
    picker->list()->scrollTo(row);
    const QPointF at = picker->list()->visualRect(row).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, picker->list()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(picker->list()->viewport(), &event);
    }
    EXPECT_EQ(container.pickerBranch(), std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(container.picker(), nullptr) << "the pick closes the popup";
    const Activity step = *findStep(workflow().activities, "IF");
    const std::vector<Activity> added = step.children("elseBranch");
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0].type(), "delay");
    EXPECT_EQ(ids(step.children("thenBranch")), std::vector<std::string>{"T1"});
    EXPECT_EQ(model->selectedStepID(), added[0].id());
    EXPECT_NE(list->cardOf(added[0].id()), nullptr);

    model->setRecording(true, 0);
    EXPECT_FALSE(card("IF").addButton("elseBranch")->isEnabled());
    card("IF").openPicker("thenBranch");
    EXPECT_EQ(card("IF").pickerBranch(), std::nullopt);
}

TEST_F(StepListViewTest, CardGoesWithItsPickerOpen) {
    open(R"({"name":"Flow","activities":[{"id":"IF","type":"if","name":"Check"}]})");
    card("IF").openPicker("thenBranch");
    QPointer<ActivityPicker> picker = card("IF").picker();
    ASSERT_TRUE(picker);
    model->update(taskId, [](Workflow& w) { w.activities.clear(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker) << "the popup went with its card";
    EXPECT_TRUE(list->rows().empty());
}

TEST_F(StepListViewTest, StepCommandsActOnTheStepOrTheSelection) {
    open(
        R"({"name":"Flow","activities":[{"id":"A","type":"log"},{"id":"B","type":"log"},{"id":"C","type":"log"}]})");
    card("A").perform(StepCommand::moveUp);
    EXPECT_EQ(model->undoDepth(taskId), 0U) << "the first step does not move";

    card("A").perform(StepCommand::toggleBreakpoint);
    EXPECT_TRUE(card("A").look().breakpoint);
    card("A").perform(StepCommand::toggleBreakpoint);
    EXPECT_FALSE(card("A").look().breakpoint);

    click(card("A"), titlePoint(card("A")));
    click(card("B"), titlePoint(card("B")), Qt::ControlModifier);
    card("A").perform(StepCommand::remove);
    EXPECT_EQ(ids(workflow().activities), std::vector<std::string>{"C"});

    click(card("C"), titlePoint(card("C")));
    card("C").perform(StepCommand::remove);
    EXPECT_TRUE(workflow().activities.empty());
    EXPECT_EQ(model->selectedStepID(), std::nullopt);
    EXPECT_TRUE(list->rows().empty());
}

TEST_F(StepListViewTest, DropMovesTheStepBeforeTheCardIntoItsGroup) {
    open(kFlow);
    const auto payload = textPayload("B");
    ASSERT_TRUE(dragEnter(card("D"), *payload));
    ASSERT_TRUE(drop(card("D"), *payload));
    EXPECT_EQ(ids(workflow().activities), (std::vector<std::string>{"A", "LOOP", "C", "B", "D"}));
    EXPECT_EQ(findStep(workflow().activities, "B")->visualGroupId(), "H");

    const auto intoLoop = textPayload("D");
    ASSERT_TRUE(drop(card("L1"), *intoLoop));
    EXPECT_EQ(ids(findStep(workflow().activities, "LOOP")->children("activities")),
              (std::vector<std::string>{"D", "L1"}));
    EXPECT_EQ(findStep(workflow().activities, "D")->visualGroupId(), std::nullopt);
}

TEST_F(StepListViewTest, RefusedDropsChangeNothing) {
    open(kFlow);
    const auto onItself = textPayload("B");
    EXPECT_FALSE(drop(card("B"), *onItself));
    const auto intoOwnBranch = textPayload("LOOP");
    EXPECT_FALSE(drop(card("L1"), *intoOwnBranch));
    model->setRunState(true, taskId, "", std::nullopt);
    const auto busy = textPayload("B");
    EXPECT_FALSE(drop(card("D"), *busy));
    model->setRunState(false, std::nullopt, "", std::nullopt);
    const auto unknown = textPayload("no such step");
    EXPECT_TRUE(drop(card("D"), *unknown));
    EXPECT_EQ(model->undoDepth(taskId), 0U);
}

TEST_F(StepListViewTest, IndicatorFollowsClaimsAndADropClearsIt) {
    open(
        R"({"name":"Flow","activities":[{"id":"X","type":"log"},{"id":"Y","type":"log"},{"id":"Z","type":"log"}]})");
    const auto payload = textPayload("Z");
    dragEnter(card("X"), *payload);
    EXPECT_EQ(list->dropTarget(), "X");
    ASSERT_TRUE(list->dropIndicator()->isVisible());
    EXPECT_EQ(list->dropIndicator()->geometry(), QRect(card("X").x(), 0, card("X").width(), 2))
        << "the first card's bar stays inside the list";

    dragEnter(card("Y"), *payload);
    dragLeave(card("X"));
    EXPECT_EQ(list->dropTarget(), "Y") << "the neighbour keeps the indicator it claimed";
    EXPECT_EQ(list->dropIndicator()->geometry(),
              QRect(card("Y").x(), card("Y").y() - 3, card("Y").width(), 2))
        << "in the 4-point gap above the card";

    drop(card("Y"), *payload);
    EXPECT_EQ(list->dropTarget(), std::nullopt);
    EXPECT_FALSE(list->dropIndicator()->isVisible());
    EXPECT_EQ(ids(workflow().activities), (std::vector<std::string>{"X", "Z", "Y"}));
}

} // namespace
} // namespace vantrel::viewtest
