// Tests of the variables dock widget: rows, add, rename, value, delete with undo, collapse and busy.
#include "Views/Editor/VariablesDock.h"

#include "TestSupport/ViewTestKit.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelTextField.h"

#include "EditorFixture.h"
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace vantrel::viewtest {
namespace {

class VariablesDockTest : public EditorFixture {
protected:
    VariablesDock& makeDock(std::string_view variables) {
        writeProject("p", projectJSON("P", "", variables));
        makeModel();
        taskId = firstTaskId();
        dock = std::make_unique<VariablesDock>(*context, *model, taskId);
        return *dock;
    }

    // Types into a field's line edit as a user would, one character at a time.
    static void typeInto(VantrelTextField& field, const QString& text) {
        auto* line = static_cast<QLineEdit*>(field.editor());
        for (QChar c : text)
            line->insert(QString(c));
    }

    std::vector<WorkflowVariable> variables() const { return workflow(taskId).variables(); }

    std::string taskId;
    std::unique_ptr<VariablesDock> dock;
};

TEST_F(VariablesDockTest, EmptyDockShowsCountZeroAndTheHintThenAdds) {
    VariablesDock& view = makeDock("");
    EXPECT_EQ(view.heading()->countLabel()->text(), "0");
    EXPECT_FALSE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.emptyHint()->text(),
              "No variables yet. Use Variable on the recording bar, or add one here.");

    view.toggleExpanded();
    EXPECT_FALSE(view.isExpanded());
    view.addButton()->click();
    EXPECT_TRUE(view.isExpanded());
    ASSERT_EQ(variables().size(), 1u);
    EXPECT_EQ(variables()[0].name, "variable1");
    EXPECT_EQ(variables()[0].value, "");
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.heading()->countLabel()->text(), "1");
    EXPECT_TRUE(view.emptyHint()->isHidden());
    EXPECT_EQ(view.nameField(0)->text(), "variable1");
}

// The heading sits inside the collapse button; its title keeps the text colour all the same.
TEST_F(VariablesDockTest, HeadingInsideTheButtonShowsInTheTextColour) {
    VariablesDock& view = makeDock("");
    // On the pane's background, as in the editor.
    QWidget pane;
    pane.setAutoFillBackground(true);
    QPalette colours = pane.palette();
    colours.setColor(QPalette::Window, context->palette().background);
    pane.setPalette(colours);
    view.setParent(&pane);
    pane.resize(400, 80);
    view.resize(400, 80);
    const QImage image = testsupport::grabScreen(pane, "variables-dock-empty");
    QLabel* title = nullptr;
    for (QLabel* label : view.heading()->findChildren<QLabel*>())
        if (label->text() == "Variables") title = label;
    ASSERT_NE(title, nullptr);
    const QRect area(title->mapTo(&view, QPoint(0, 0)), title->size());
    bool textColour = false;
    for (int x = area.left(); x <= area.right() && !textColour; ++x)
        for (int y = area.top(); y <= area.bottom() && !textColour; ++y)
            textColour = testsupport::closeColors(image.pixelColor(x, y), context->palette().text, 24);
    EXPECT_TRUE(textColour) << "no pixel of the title is drawn in the text colour";
    view.setParent(nullptr);
}

TEST_F(VariablesDockTest, RenameFiltersEveryKeystrokeAndValueIsStoredAsTyped) {
    VariablesDock& view = makeDock(R"({"id":"a1","name":"x","value":"1"})");
    view.nameField(0)->setText(QString());
    EXPECT_EQ(variables()[0].name, "");
    typeInto(*view.nameField(0), "my var-2");
    EXPECT_EQ(variables()[0].name, "myvar2");
    EXPECT_EQ(view.nameField(0)->text(), "myvar2");
    typeInto(*view.valueField(0), " a b");
    EXPECT_EQ(variables()[0].value, "1 a b");
    EXPECT_EQ(variables()[0].id, "a1");
}

TEST_F(VariablesDockTest, DeleteThenUndoBringsTheVariableBack) {
    VariablesDock& view =
        makeDock(R"({"id":"a1","name":"first","value":"1"},{"id":"a2","name":"second","value":"2"})");
    view.deleteButton(0)->click();
    EXPECT_EQ(variables(), (std::vector<WorkflowVariable>{{"a2", "second", "2"}}));
    EXPECT_EQ(view.rowCount(), 1);
    EXPECT_EQ(view.nameField(0)->text(), "second");
    model->undo(taskId);
    EXPECT_EQ(variables(), (std::vector<WorkflowVariable>{{"a1", "first", "1"}, {"a2", "second", "2"}}));
    EXPECT_EQ(view.rowCount(), 2);
    EXPECT_EQ(view.nameField(0)->text(), "first");
}

TEST_F(VariablesDockTest, DuplicateNamesStillEditTheirOwnVariable) {
    VariablesDock& view =
        makeDock(R"({"id":"a1","name":"n","value":"1"},{"id":"a2","name":"n","value":"2"})");
    typeInto(*view.valueField(1), "!");
    EXPECT_EQ(variables()[0].value, "1");
    EXPECT_EQ(variables()[1].value, "2!");
}

// Two variables without a stored id with the same name: each row still reaches its own entry, one
// keystroke after another, and undo of a deletion restores both.
TEST_F(VariablesDockTest, VariablesWithoutIdAreToldApartByTheirPlace) {
    VariablesDock& view = makeDock(R"({"name":"twin","value":"1"},{"name":"twin","value":"2"})");
    typeInto(*view.nameField(1), "ab");
    EXPECT_EQ(variables()[0].name, "twin");
    EXPECT_EQ(variables()[1].name, "twinab");
    EXPECT_EQ(variables()[1].value, "2");
    EXPECT_EQ(variables()[0].id, "twin") << "the other entry keeps having no id";

    view.deleteButton(1)->click();
    ASSERT_EQ(variables().size(), 1u);
    EXPECT_EQ(variables()[0].value, "1");
    model->undo(taskId);
    EXPECT_EQ(variables().size(), 2u);
}

TEST_F(VariablesDockTest, DeletingOneOfTwoUnidentifiedNamesakesKeepsTheOther) {
    VariablesDock& view = makeDock(R"({"name":"twin","value":"1"},{"name":"twin","value":"2"})");
    view.deleteButton(0)->click();
    ASSERT_EQ(variables().size(), 1u);
    EXPECT_EQ(variables()[0].value, "2");
}

TEST_F(VariablesDockTest, BusyDisablesAddAndRowsButNotCollapsing) {
    VariablesDock& view = makeDock(R"({"id":"a1","name":"x","value":"1"})");
    model->setRunState(true, taskId, "step", std::nullopt);
    EXPECT_FALSE(view.addButton()->isEnabled());
    EXPECT_FALSE(view.row(0)->isEnabled());
    view.addVariable();
    EXPECT_EQ(variables().size(), 1u);
    view.headerButton()->click();
    EXPECT_FALSE(view.isExpanded());
    model->setRunState(false, std::nullopt, "", std::nullopt);
    EXPECT_TRUE(view.addButton()->isEnabled());
    EXPECT_TRUE(view.row(0)->isEnabled());
}

} // namespace
} // namespace vantrel::viewtest
