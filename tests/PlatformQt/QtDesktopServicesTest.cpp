// tests/PlatformQt/QtDesktopServicesTest.cpp: the driver's dialogs as real Qt dialogs, answered from a timer
// through Qt Test while the driver waits on a worker thread; the clipboard and screens through the GUI
// thread.
#include "Platform/Qt/QtDesktopServices.h"

#include "Platform/Fake/FakeDesktop.h"
#include "Platform/MacDriver.h"
#include "VantrelCore/Support/Cancellation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

/// What one shown dialog held.
struct Shown {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::string field; // the line's text or the pop-up's current text
    bool secure = false;
    std::vector<std::string> items;
};

using Answer = std::function<void(QDialog&)>;

Answer press(std::string title) {
    return [title = std::move(title)](QDialog& dialog) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text().toStdString() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << title;
    };
}

Answer typeThenPress(std::string text, std::string title) {
    return [text = std::move(text), title = std::move(title)](QDialog& dialog) {
        auto* line = dialog.findChild<QLineEdit*>("alertField");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(dialog.focusWidget(), line);
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(text));
        press(title)(dialog);
    };
}

class QtDesktopServicesTest : public testing::Test {
protected:
    Desktop desktop() {
        const Desktop d = fake.desktop();
        return Desktop{d.accessibility, d.workspace,       d.clipboard, d.screens,     d.input, d.inputSource,
                       d.capture,       d.textRecognition, d.secrets,   d.permissions, d.clock, services};
    }

    /// Runs the call on a worker thread while this (the GUI) thread answers each dialog that shows up
    /// with the next answer; records what each dialog held.
    void run(const std::function<void()>& call, std::vector<Answer> answers) {
        std::atomic<bool> done = false;
        std::exception_ptr error;
        std::thread worker([&] {
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        });
        QEventLoop loop;
        QTimer timer;
        std::size_t next = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (done) {
                loop.quit();
                return;
            }
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || dialog->property("answered").toBool() || !dialog->isVisible()) return;
            dialog->setProperty("answered", true);
            shown.push_back(read(*dialog));
            if (next < answers.size()) answers[next++](*dialog);
        });
        timer.start(5);
        loop.exec();
        worker.join();
        // Let closed dialogs finish closing before the next look.
        QApplication::processEvents();
        if (error) std::rethrow_exception(error);
    }

    static Shown read(QDialog& dialog) {
        Shown seen;
        seen.title = dialog.findChild<QLabel*>("alertTitle")->text().toStdString();
        seen.message = dialog.findChild<QLabel*>("alertMessage")->text().toStdString();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            seen.buttons.push_back(button->text().toStdString());
        if (auto* line = dialog.findChild<QLineEdit*>("alertField")) {
            seen.field = line->text().toStdString();
            seen.secure = line->echoMode() == QLineEdit::Password;
        }
        if (auto* popUp = dialog.findChild<QComboBox*>("alertField")) {
            seen.field = popUp->currentText().toStdString();
            for (int i = 0; i < popUp->count(); ++i)
                seen.items.push_back(popUp->itemText(i).toStdString());
        }
        return seen;
    }

    static DialogRequest request(std::string kind) {
        DialogRequest request;
        request.title = "Question";
        request.message = "Go on?";
        request.kind = std::move(kind);
        return request;
    }

    FakeDesktop fake;
    QtDesktopServices services;
    std::vector<Shown> shown;
};

TEST_F(QtDesktopServicesTest, MessageButtonsInOrder) {
    MacDriver driver(desktop());
    DialogRequest message = request("message");
    message.buttons = {"yes", "no", "cancel"};
    std::optional<std::string> answer;
    run([&] { answer = driver.prompt(message, {}); }, {press("No")});
    EXPECT_EQ(answer, "no");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Question");
    EXPECT_EQ(shown[0].message, "Go on?");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
}

TEST_F(QtDesktopServicesTest, FieldsAnswer) {
    MacDriver driver(desktop());
    DialogRequest password = request("password");
    password.defaultValue = "old";
    std::optional<std::string> answer;
    run([&] { answer = driver.prompt(password, {}); }, {typeThenPress("s3cret", "Submit")});
    EXPECT_EQ(answer, "s3cret");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].secure);
    EXPECT_EQ(shown[0].field, "old");
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Submit", "Stop run"}));

    DialogRequest dropdown = request("dropdown");
    dropdown.options = {"red", "green", "blue"};
    dropdown.defaultValue = "green";
    run([&] { answer = driver.prompt(dropdown, {}); }, {[](QDialog& dialog) {
            dialog.findChild<QComboBox*>("alertField")->setCurrentIndex(2);
            press("Submit")(dialog);
        }});
    EXPECT_EQ(answer, "blue");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].items, dropdown.options);
    EXPECT_EQ(shown[1].field, "green");

    run([&] { answer = driver.prompt(request("text"), {}); }, {press("Stop run")});
    EXPECT_EQ(answer, std::nullopt);
}

TEST_F(QtDesktopServicesTest, NumberIsAskedAgain) {
    MacDriver driver(desktop());
    std::optional<std::string> answer;
    run([&] { answer = driver.prompt(request("number"), {}); },
        {typeThenPress("abc", "Submit"), typeThenPress("x1", "Submit"), typeThenPress("1e3", "Submit")});
    EXPECT_EQ(answer, "1e3");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].message, "Go on?\n\nEnter a number.");
    EXPECT_EQ(shown[1].field, "abc");
    EXPECT_EQ(shown[2].message, "Go on?\n\nEnter a number.");
}

TEST_F(QtDesktopServicesTest, PauseAndMessage) {
    MacDriver driver(desktop());
    bool goOn = false;
    run(
        [&] {
            goOn = driver.pause("Save", "Breakpoint before this step.", {{"name", "Ada"}}, {});
        },
        {press("Continue")});
    EXPECT_TRUE(goOn);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Paused: Save");
    EXPECT_EQ(shown[0].message, "Breakpoint before this step.\n\nVariables:\nname = Ada");
    run([&] { goOn = driver.pause("Save", "Breakpoint before this step.", {}, {}); }, {press("Stop run")});
    EXPECT_FALSE(goOn);
    run([&] { driver.showMessage("Done", "Copied.", {}); }, {press("OK")});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].buttons, (std::vector<std::string>{"OK"}));
}

TEST_F(QtDesktopServicesTest, AStopClosesTheDialog) {
    MacDriver driver(desktop());
    for (const bool isPause : {false, true}) {
        SCOPED_TRACE(isPause);
        std::stop_source stop;
        bool cancelled = false;
        run(
            [&] {
                try {
                    if (isPause) {
                        (void)driver.pause("A", "Breakpoint before this step.", {}, stop.get_token());
                    } else {
                        (void)driver.prompt(request("text"), stop.get_token());
                    }
                } catch (const Cancelled&) {
                    cancelled = true;
                }
            },
            {[&](QDialog&) { stop.request_stop(); }});
        EXPECT_TRUE(cancelled);
        for (int i = 0; i < 100 && QApplication::activeModalWidget() != nullptr; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(QtDesktopServicesTest, ClipboardAndScreensFromAWorker) {
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::vector<ScreenInfo> screens;
    run(
        [&] {
            services.setText("h\u00e9llo");
            after = services.text();
            services.setText("");
            before = services.text();
            screens = services.screens();
        },
        {});
    EXPECT_EQ(after, "h\u00e9llo");
    EXPECT_EQ(before, "");
    EXPECT_FALSE(screens.empty());
}

} // namespace
} // namespace vantrel
