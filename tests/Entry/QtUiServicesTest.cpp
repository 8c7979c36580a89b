// Tests of the window-system services over Qt, offscreen: the alert's buttons in the order asked with
// the first the default and Cancel on Esc, and the main window put away and brought back.
#include "Entry/QtUiServices.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

/// Runs `answer` on the alert once it is shown (the alert's own event loop runs meanwhile). The poll
/// goes with the application if no alert ever shows.
void whenAlertShows(std::function<void(QMessageBox&)> answer) {
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(*box);
    });
    poll->start(10);
}

/// The titles of the box's buttons from left to right.
std::vector<std::string> buttonsLeftToRight(const QMessageBox& box) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* button : box.buttons())
        buttons.push_back(button);
    std::sort(buttons.begin(), buttons.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    std::vector<std::string> titles;
    for (const QAbstractButton* button : buttons)
        titles.push_back(button->text().toStdString());
    return titles;
}

TEST(QtUiServicesTest, AlertKeepsTheButtonOrderAndAnswersWithTheChosenIndex) {
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        std::optional<std::size_t> expected;
    };
    const AlertRequest request{
        "Missing variables", "The group uses “total”.", {"Create all", "Ignore", "Cancel"}};
    const std::vector<Case> cases = {
        {"Return takes the first", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
        {"A click on the second", [](QMessageBox& box) { box.buttons().at(1)->click(); }, 1},
        {"Esc is Cancel", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 2},
    };
    QMainWindow window;
    window.show();
    QtUiServices ui;
    ui.setMainWindow(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        std::string text;
        std::string informative;
        whenAlertShows([&](QMessageBox& box) {
            shown = buttonsLeftToRight(box);
            text = box.text().toStdString();
            informative = box.informativeText().toStdString();
            c.answer(box);
        });
        EXPECT_EQ(ui.showAlert(request), c.expected);
        EXPECT_EQ(shown, request.buttons);
        EXPECT_EQ(text, request.message);
        EXPECT_EQ(informative, request.informativeText);
    }
}

TEST(QtUiServicesTest, MainWindowIsPutAwayAndBroughtBack) {
    QMainWindow window;
    window.show();
    QtUiServices ui;
    ui.hideMainWindow(); // no window yet: nothing happens
    ui.setMainWindow(&window);
    ui.hideMainWindow();
    EXPECT_FALSE(window.isVisible());
    ui.showMainWindow();
    EXPECT_TRUE(window.isVisible());
    window.showMinimized();
    ui.showMainWindow();
    EXPECT_FALSE(window.isMinimized());
}

} // namespace
} // namespace vantrel
