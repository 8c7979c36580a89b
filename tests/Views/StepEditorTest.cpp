// Tests of the step editor widget, offscreen, over a real application model: the form refreshing in
// place while the user types, patches from an editor showing an older copy, rebuilds when the rows
// change, pickers, the target block and the pick action.
#include "Views/Editor/StepEditor.h"

#include "App/ActivityCatalog.h"
#include "App/AppModelFixture.h"
#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Recording/ElementSnapshot.h"
#include "VantrelCore/Recording/RecordingAssembler.h"
#include "Views/Editor/ElementDescriptionLabel.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelNumberField.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

const char* const kSteps = R"(
    {"id":"log","type":"log","name":"Note","properties":{"message":"hello","level":"info"}},
    {"id":"clip","type":"clipboard","name":"Clip","properties":{"saveToVariable":"kept"}},
    {"id":"wait","type":"fixture_wait","name":"Wait","properties":{"timeout":5}},
    {"id":"click","type":"click","name":"Click"},
    {"id":"scroll","type":"scroll","name":"Scroll","properties":{"macPixelDelta":null,"amount":9}})";

// A catalog whose "fixture_wait" has one number field, shown as typed number text.
const ActivityCatalog& fixtureCatalog() {
    static const ActivityCatalog catalog = ActivityCatalog::fromJSONText(
        R"([{"type":"fixture_wait","name":"W","icon":"Timer","color":"#000000","category":"C","categoryOrder":0,
             "fields":[{"key":"timeout","label":"Timeout"}]}])");
    return catalog;
}

class StepEditorTest : public apptest::AppModelFixture {
protected:
    void SetUp() override {
        writeProject("P", apptest::workflowJSON("P", kSteps), 1'000);
        makeModel();
        taskId = idOf("P");
    }

    [[nodiscard]] Activity stored(const std::string& stepId) const {
        const std::optional<Activity> step = findStep(task(taskId).workflow.activities, stepId);
        if (!step) throw std::runtime_error("no step " + stepId);
        return *step;
    }

    // An editor as a host makes it: writing through the model and shown again with every published copy.
    std::unique_ptr<StepEditor> hostedEditor(const std::string& stepId, StepEditor::PickAction pick = {}) {
        auto editor = std::make_unique<StepEditor>(stored(stepId), paletteNamed("dark"),
                                                   StepEditor::modelWriter(*model, taskId), std::move(pick),
                                                   &fixtureCatalog());
        StepEditor* shown = editor.get();
        QObject::connect(&model->store(), &TaskStore::tasksChanged, shown,
                         [this, shown, stepId] { shown->setStep(stored(stepId)); });
        editor->resize(360, 600);
        editor->show();
        return editor;
    }

    template <typename Widget> Widget* control(const StepEditor& editor, const char* name) {
        return editor.findChild<Widget*>(QString::fromLatin1(name));
    }

    std::string taskId;
};

TEST_F(StepEditorTest, TypingKeepsTheCursorAndTheFieldAndMakesOneUndoStep) {
    auto editor = hostedEditor("log");
    QPointer<QLineEdit> line = control<VantrelTextField>(*editor, "message")->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("hello"));

    line->setCursorPosition(2);
    for (const char* key : {"X", "Y", "Z"}) {
        line->insert(QString::fromLatin1(key));
        advance(0.2);
    }
    EXPECT_EQ(stored("log").property("message")->stringValue(), "heXYZllo");
    ASSERT_TRUE(line) << "the field was rebuilt";
    EXPECT_EQ(line->text(), QStringLiteral("heXYZllo"));
    EXPECT_EQ(line->cursorPosition(), 5);
    EXPECT_EQ(editor->formBuilds(), 1);
    EXPECT_EQ(model->undoDepth(taskId), 1u);
}

TEST_F(StepEditorTest, FieldsFollowChangesMadeElsewhere) {
    auto editor = hostedEditor("log");
    model->update(taskId, [](Workflow& workflow) {
        modifyStep(workflow.activities, "log", [](Activity& step) {
            step.setName("Renamed");
            step.setProperty("message", JSONValue("from elsewhere"));
            step.setProperty("continueOnError", JSONValue(true));
        });
    });
    EXPECT_EQ(control<VantrelTextField>(*editor, "name")->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(control<VantrelTextField>(*editor, "message")->text(), QStringLiteral("from elsewhere"));
    EXPECT_TRUE(control<QCheckBox>(*editor, "continueOnError")->isChecked());
    EXPECT_EQ(editor->formBuilds(), 1);
}

TEST_F(StepEditorTest, NumberTextBeingTypedIsNotRewritten) {
    auto editor = hostedEditor("wait");
    auto* line = control<VantrelTextField>(*editor, "timeout")->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    line->setText(QStringLiteral("1."));
    EXPECT_EQ(*stored("wait").property("timeout"), JSONValue(1.0));
    EXPECT_EQ(line->text(), QStringLiteral("1.")) << "the stored 1 must not replace what is being typed";
    line->setText(QStringLiteral("1.5"));
    EXPECT_EQ(*stored("wait").property("timeout"), JSONValue(1.5));
    line->setText(QStringLiteral("nan"));
    EXPECT_EQ(*stored("wait").property("timeout"), JSONValue("nan"));
    EXPECT_NO_THROW((void)task(taskId).workflow.encoded());
}

TEST_F(StepEditorTest, AnEditorShowingAnOlderCopyChangesOnlyItsOwnKey) {
    // The same step open twice (the inspector and an expanded card): the card never saw the rename.
    auto inspector = hostedEditor("log");
    StepEditor card(stored("log"), paletteNamed("dark"), StepEditor::modelWriter(*model, taskId), {},
                    &fixtureCatalog());
    control<VantrelTextField>(*inspector, "name")
        ->findChild<QLineEdit*>()
        ->setText(QStringLiteral("Renamed"));
    model->update(taskId, [](Workflow& workflow) {
        modifyStep(workflow.activities, "log",
                   [](Activity& step) { step.setProperty("level", JSONValue("warning")); });
    });
    control<VantrelTextField>(card, "message")
        ->findChild<QLineEdit*>()
        ->setText(QStringLiteral("from the card"));

    const Activity after = stored("log");
    EXPECT_EQ(after.name(), "Renamed");
    EXPECT_EQ(after.property("level")->stringValue(), "warning");
    EXPECT_EQ(after.property("message")->stringValue(), "from the card");
}

TEST_F(StepEditorTest, PickingAnotherClipboardActionRebuildsTheRows) {
    auto editor = hostedEditor("clip");
    auto* action = control<QComboBox>(*editor, "action");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->currentText(), QStringLiteral("Read clipboard")) << "the default is shown";
    EXPECT_EQ(stored("clip").property("action"), nullptr) << "and not stored";
    ASSERT_TRUE(control<VantrelTextField>(*editor, "saveToVariable"));

    action->setCurrentIndex(0);
    Q_EMIT action->activated(0);
    EXPECT_EQ(stored("clip").property("action")->stringValue(), "set");
    EXPECT_EQ(editor->formBuilds(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(control<VantrelTextField>(*editor, "saveToVariable"), nullptr);
    ASSERT_TRUE(control<VantrelTextField>(*editor, "text"));
    EXPECT_EQ(stored("clip").property("saveToVariable")->stringValue(), "kept");
}

TEST_F(StepEditorTest, AStoredValueOutsideTheOptionsShowsNoItemAndStays) {
    model->update(taskId, [](Workflow& workflow) {
        modifyStep(workflow.activities, "clip",
                   [](Activity& step) { step.setProperty("action", JSONValue("SET")); });
    });
    auto editor = hostedEditor("clip");
    EXPECT_EQ(control<QComboBox>(*editor, "action")->currentIndex(), -1);
    ASSERT_TRUE(control<VantrelTextField>(*editor, "saveToVariable"));
    control<VantrelTextField>(*editor, "name")->findChild<QLineEdit*>()->setText(QStringLiteral("Other"));
    EXPECT_EQ(stored("clip").property("action")->stringValue(), "SET");
}

TEST_F(StepEditorTest, TargetBlockSwitchesWhenATargetIsPicked) {
    int picks = 0;
    auto editor = hostedEditor("click", [&] { ++picks; });
    auto* pick = control<VantrelButton>(*editor, "pickTarget");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->text(), QStringLiteral("Pick target"));
    EXPECT_EQ(pick->icon(), iconForSymbol("scope"));
    EXPECT_EQ(pick->toolTip(),
              QStringLiteral("Point at the element on screen and press Space. Nothing is clicked."));
    EXPECT_TRUE(control<VantrelNumberField>(*editor, "x"));
    pick->click();
    EXPECT_EQ(picks, 1);

    // The host stores the picked element; the editor shows the recorded-element rows.
    ElementSnapshot element;
    element.bundleId = "org.example.editor";
    element.appName = "Text Editor";
    element.role = "AXButton";
    element.title = "A button whose title is long enough to need more than two lines in a narrow form";
    model->update(taskId, [&](Workflow& workflow) {
        modifyStep(workflow.activities, "click", [&](Activity& step) { element.apply(step); });
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(control<VantrelButton>(*editor, "pickTarget")->text(), QStringLiteral("Pick again"));
    EXPECT_EQ(control<VantrelNumberField>(*editor, "x"), nullptr);
    auto* description = control<ElementDescriptionLabel>(*editor, "elementDescription");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->description().toStdString(), RecordingAssembler::describe(element));
    EXPECT_EQ(description->shownLines(120).size(), 2);
    EXPECT_TRUE(description->shownLines(120).back().endsWith(QChar(0x2026)));
    QPalette background = editor->palette();
    background.setColor(QPalette::Window, paletteNamed("dark").surface);
    editor->setPalette(background);
    editor->setAutoFillBackground(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    testsupport::grabScreen(*editor, "step-editor-recorded-click");

    // A timeout typed into the wait field is stored as a number.
    auto* wait = control<VantrelNumberField>(*editor, "timeout");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->value(), 0);
    wait->editor()->setText(QStringLiteral("2500"));
    Q_EMIT wait->editor()->returnPressed();
    EXPECT_EQ(*stored("click").property("timeout"), JSONValue(2500.0));
}

TEST_F(StepEditorTest, ScrollDistanceStoresTheDeltaAndLinesInOneEdit) {
    auto editor = hostedEditor("scroll");
    auto* distance = control<VantrelNumberField>(*editor, "macPixelDelta");
    ASSERT_TRUE(distance);
    EXPECT_EQ(control<VantrelNumberField>(*editor, "amount"), nullptr);
    apptest::SignalCount saves(&model->store(), &TaskStore::tasksChanged);
    distance->editor()->setText(QStringLiteral("45"));
    Q_EMIT distance->editor()->returnPressed();
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(*stored("scroll").property("macPixelDelta"), JSONValue(45.0));
    EXPECT_EQ(*stored("scroll").property("amount"), JSONValue(5.0));
    EXPECT_EQ(model->undoDepth(taskId), 1u);
}

TEST_F(StepEditorTest, ClosingWithAFocusedNumberFieldWritesNothingAfterwards) {
    int writes = 0;
    auto editor = std::make_unique<StepEditor>(stored("click"), paletteNamed("dark"),
                                               [&writes](const std::string&, const StepPatch&) { ++writes; });
    editor->show();
    QApplication::setActiveWindow(editor.get());
    auto* x = control<VantrelNumberField>(*editor, "x");
    x->editor()->setFocus();
    ASSERT_TRUE(x->editor()->hasFocus());
    x->editor()->setText(QStringLiteral("12"));
    editor.reset();
    EXPECT_EQ(writes, 0);
}

TEST_F(StepEditorTest, WithoutAPickActionThereIsNoButton) {
    auto editor = hostedEditor("click");
    EXPECT_EQ(control<VantrelButton>(*editor, "pickTarget"), nullptr);
    EXPECT_TRUE(control<VantrelNumberField>(*editor, "y"));
}

TEST_F(StepEditorTest, NothingIsWrittenWhileBusy) {
    auto editor = hostedEditor("log");
    model->setRunState(true, taskId, "", std::nullopt);
    control<VantrelTextField>(*editor, "message")
        ->findChild<QLineEdit*>()
        ->setText(QStringLiteral("during run"));
    EXPECT_EQ(stored("log").property("message")->stringValue(), "hello");
}

} // namespace
} // namespace vantrel
