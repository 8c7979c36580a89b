// tests/PlatformQt/RecordEntryViewTest.cpp: the entry form offscreen: texts, enablement, the warning,
// quick choices, Return and Esc, and the mode switch.
#include "Platform/Qt/RecordEntryView.h"

#include "TestSupport/ViewTestKit.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testsupport::grabScreen;

// A form whose reports are recorded.
class RecordEntryViewTest : public testing::Test {
protected:
    std::vector<std::optional<RecordEntryResult>> reports;
    std::unique_ptr<RecordEntryView> make(bool variableMode, std::vector<std::string> known = {}) {
        auto form = std::make_unique<RecordEntryView>(
            variableMode, std::move(known),
            [this](std::optional<RecordEntryResult> result) { reports.push_back(std::move(result)); });
        form->show();
        return form;
    }
    static void type(VantrelTextField& field, const QString& text) {
        field.editor()->setFocus();
        QTest::keyClicks(field.editor(), text);
    }
};

TEST_F(RecordEntryViewTest, TextModeSubmitsTheTextAsTypedOnReturn) {
    auto form = make(false);
    EXPECT_EQ(form->title().toStdString(), "Record one text step");
    EXPECT_EQ(form->submitButton()->text().toStdString(), "Use this text");
    EXPECT_FALSE(form->submitButton()->isEnabled());
    EXPECT_EQ(form->width(), 460);
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    EXPECT_TRUE(reports.empty()) << "Return does nothing while the submit button is disabled";
    type(*form->textField(), QStringLiteral("  hi "));
    EXPECT_TRUE(form->submitButton()->isEnabled());
    grabScreen(*form, "record-entry-text");
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::optional<RecordEntryResult>(RecordEntryText{"  hi "}));
}

TEST_F(RecordEntryViewTest, VariableModeWarnsOnlyForAnInvalidName) {
    auto form = make(true);
    EXPECT_EQ(form->title().toStdString(), "Record a variable");
    EXPECT_EQ(form->submitButton()->text().toStdString(), "Use this variable");
    EXPECT_TRUE(form->nameWarning()->isHidden()) << "an empty name shows no warning";
    EXPECT_FALSE(form->submitButton()->isEnabled());
    type(*form->nameField(), QStringLiteral("1abc"));
    EXPECT_FALSE(form->nameWarning()->isHidden());
    EXPECT_EQ(form->nameWarning()->text().toStdString(),
              "Use letters, numbers and underscores, starting with a letter.");
    EXPECT_FALSE(form->submitButton()->isEnabled());
    grabScreen(*form, "record-entry-variable-warning");
    form->nameField()->setText(QString());
    type(*form->nameField(), QStringLiteral(" total "));
    EXPECT_TRUE(form->nameWarning()->isHidden());
    type(*form->valueField(), QStringLiteral("42"));
    QTest::keyClick(form->valueField()->editor(), Qt::Key_Return);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::optional<RecordEntryResult>(RecordEntryVariable{"total", "42"}));
}

TEST_F(RecordEntryViewTest, OnlySixQuickChoicesAndEachFillsTheName) {
    auto form = make(true, {"a", "b", "c", "d", "e", "f", "g"});
    const auto& choices = form->quickChoiceButtons();
    ASSERT_EQ(choices.size(), 6u);
    EXPECT_EQ(choices[5]->text().toStdString(), "f");
    EXPECT_EQ(choices[0]->kind(), ButtonKind::secondary);
    EXPECT_EQ(choices[0]->buttonSize(), ButtonSize::compact);
    QTest::mouseClick(choices[2], Qt::LeftButton);
    EXPECT_EQ(form->form().name, "c");
    EXPECT_TRUE(form->submitButton()->isEnabled());
    EXPECT_TRUE(make(true)->quickChoiceButtons().empty());
}

TEST_F(RecordEntryViewTest, EscAndCancelReportNothing) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Esc" : "Cancel");
        reports.clear();
        auto form = make(true);
        type(*form->nameField(), QStringLiteral("total"));
        if (byKey)
            QTest::keyClick(form->nameField()->editor(), Qt::Key_Escape);
        else
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{std::nullopt}));
    }
}

TEST_F(RecordEntryViewTest, AnswersOnceEvenWhenLeftOpen) {
    auto form = make(false);
    type(*form->textField(), QStringLiteral("once"));
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    QTest::keyClick(form->textField()->editor(), Qt::Key_Escape);
    EXPECT_TRUE(form->hasAnswered());
    EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{RecordEntryText{"once"}}));
}

TEST_F(RecordEntryViewTest, SwitchingToTextReportsTheTextWhateverTheVariableFieldsHold) {
    auto form = make(true);
    type(*form->nameField(), QStringLiteral("total"));
    type(*form->valueField(), QStringLiteral("42"));
    form->setVariableMode(false);
    EXPECT_FALSE(form->submitButton()->isEnabled()) << "the text is still empty";
    type(*form->textField(), QStringLiteral("hello"));
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::optional<RecordEntryResult>(RecordEntryText{"hello"}));
}

TEST_F(RecordEntryViewTest, ShiftReturnStartsANewLineInTheText) {
    auto form = make(false);
    type(*form->textField(), QStringLiteral("one"));
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form->textField()->editor(), QStringLiteral("two"));
    EXPECT_TRUE(reports.empty());
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::optional<RecordEntryResult>(RecordEntryText{"one\ntwo"}));
}

} // namespace
} // namespace vantrel
