// tests/PlatformX11/WindowActivationX11Test.cpp: activating one of two windows of the same program (two
// zenity entry dialogs) and typing: the keys reach the window that was named, every time.
#include "Platform/MacDriver.h"

#include "FixtureApplication.h"
#include "X11TestDesktop.h"
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <string>

namespace vantrel {
namespace {

using testsupport::eventually;

// A zenity entry dialog with its own title; it prints the entry's text when Enter is pressed. It is
// killed when the test ends, however it ends.
class EntryDialog {
public:
    explicit EntryDialog(const QString& title) {
        m_process.start("zenity", {"--entry", "--title", title, "--text", title});
    }
    EntryDialog(const EntryDialog&) = delete;
    EntryDialog& operator=(const EntryDialog&) = delete;
    ~EntryDialog() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // What it printed once it ended (at most ten seconds from now).
    std::string printed() {
        if (!m_process.waitForFinished(10000)) return "(still running)";
        return m_process.readAllStandardOutput().toStdString();
    }

private:
    QProcess m_process;
};

TEST(WindowActivationX11Test, TypingAfterActivatingAWindowGoesToThatWindow) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    ASSERT_FALSE(QStandardPaths::findExecutable("zenity").isEmpty()) << "zenity is not installed";
    testsupport::X11TestDesktop desktop;
    MacDriver driver(desktop.desktop());
    std::stop_source stop;
    EntryDialog first("First entry");
    EntryDialog second("Second entry");
    ASSERT_TRUE(eventually([&] {
        return driver.windowExists("First entry", "exact", stop.get_token()) &&
               driver.windowExists("Second entry", "exact", stop.get_token());
    }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.activateWindow("First entry", "exact", stop.get_token()));
        driver.type("a", 0, stop.get_token());
        ASSERT_TRUE(driver.activateWindow("Second entry", "exact", stop.get_token()));
        driver.type("b", 0, stop.get_token());
    }
    ASSERT_TRUE(driver.activateWindow("First entry", "exact", stop.get_token()));
    driver.press(KeyChord({}, "enter"), stop.get_token());
    ASSERT_TRUE(driver.activateWindow("Second entry", "exact", stop.get_token()));
    driver.press(KeyChord({}, "enter"), stop.get_token());
    EXPECT_EQ(first.printed(), "aaa\n");
    EXPECT_EQ(second.printed(), "bbb\n");
}

} // namespace
} // namespace vantrel
