// tests/PlatformQt/EntryPanelTest.cpp: the entry panel offscreen: showing, replacing, closing, and the
// close button counting as Cancel.
#include "Platform/Qt/EntryPanel.h"

#include "Platform/Qt/RecordEntryView.h"
#include "Widgets/Controls/VantrelTextField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

namespace vantrel {
namespace {

// An entry panel and the reports of the forms shown in it.
class EntryPanelTest : public testing::Test {
protected:
    EntryPanel panel;
    std::vector<std::optional<RecordEntryResult>> reports;
    void showForm(const QString& title, bool variableMode) {
        panel.show(title, std::make_unique<RecordEntryView>(variableMode, std::vector<std::string>{},
                                                            [this](std::optional<RecordEntryResult> result) {
                                                                reports.push_back(std::move(result));
                                                                // As the application does on every answer.
                                                                panel.close();
                                                            }));
    }
};

TEST_F(EntryPanelTest, ShowsATitledFloatingPanelWithTheKeyboard) {
    EXPECT_FALSE(panel.isOpen());
    showForm(QStringLiteral("Variable"), true);
    ASSERT_TRUE(panel.isOpen());
    QWidget* window = panel.panel();
    EXPECT_EQ(window->windowTitle().toStdString(), "Variable");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    auto* form = window->findChild<RecordEntryView*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->nameField()->isAncestorOf(QApplication::focusWidget())) << "the user can type at once";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - screen.center().x()), 8)
        << "centred, give or take the frame";
}

TEST_F(EntryPanelTest, ASecondShowClosesTheFirstWithoutAResult) {
    showForm(QStringLiteral("Enter text"), false);
    QPointer<QWidget> first = panel.panel();
    showForm(QStringLiteral("Variable"), true);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_NE(panel.panel(), first.data());
    EXPECT_TRUE(reports.empty());
    panel.close();
    EXPECT_FALSE(panel.isOpen());
    EXPECT_TRUE(reports.empty()) << "close reports nothing";
}

TEST_F(EntryPanelTest, ClosingThePanelByItsCloseButtonIsCancel) {
    showForm(QStringLiteral("Enter text"), false);
    QPointer<QWidget> window = panel.panel();
    // What the window manager's close does: a close event on the window.
    window->close();
    EXPECT_FALSE(panel.isOpen()) << "the recording must not go on ignoring its entry requests";
    EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{std::nullopt}));
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // A form shown afterwards works as usual.
    showForm(QStringLiteral("Enter text"), false);
    EXPECT_TRUE(panel.isOpen());
}

TEST_F(EntryPanelTest, SubmittingThroughTheFormReportsOnce) {
    showForm(QStringLiteral("Enter text"), false);
    auto* form = panel.panel()->findChild<RecordEntryView*>();
    QTest::keyClicks(form->textField()->editor(), QStringLiteral("abc"));
    QTest::keyClick(form->textField()->editor(), Qt::Key_Return);
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(reports, (std::vector<std::optional<RecordEntryResult>>{RecordEntryText{"abc"}}));
}

} // namespace
} // namespace vantrel
