// tests/PlatformX11/LeakCheckX11Test.cpp: the desktop tests run under LeakSanitizer suppressions for what
// the desktop libraries keep until the process ends (tests/TestSupport/lsan-desktop.supp). Our code runs
// inside those libraries' frames (Qt's slots, GLib's callbacks) and calls the same libdbus functions as
// they do, so the check is that a leak of ours made there, or a pending call of ours left unreleased, is
// still reported, and that a plain Qt application on the display reports nothing of theirs.
#include "TestSupport/LeakChecked.h"
#include "TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <string>

namespace vantrel {
namespace {

// The leak checker's settings for the fixture: the desktop tests' own (the x11 test preset's, or
// tests/TestSupport/soak.sh's) when they name the suppressions, else the suppressions of this tree.
QString leakOptions() {
    const QString own = qEnvironmentVariable("LSAN_OPTIONS");
    if (own.contains(QLatin1String("lsan-desktop.supp"))) return own;
    // Quoted: the options end a value at a space or a colon, which the tree's path may hold. The
    // unwinding options are part of the suppressions (the file says why).
    return QStringLiteral("suppressions='%1/tests/TestSupport/lsan-desktop.supp':print_suppressions=0:"
                          "fast_unwind_on_malloc=0:malloc_context_size=7")
        .arg(QString::fromUtf8(testsupport::kSourceDir));
}

struct LeakCase {
    const char* mode;
    const char* leaker; // the function of the fixture that loses the memory; null: nothing is lost
    const char* stated; // what else the report must hold: the lost block's kind and size, or the
                        // library function that allocated it
};

TEST(LeakCheckX11Test, OurLeaksInsideTheDesktopLibrariesAreReportedAndTheirsAreNot) {
    if (!testsupport::kLeakChecked)
        GTEST_SKIP() << "the leak checker runs in the sanitizer build (the asan preset) only";
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs the X display of tests/TestSupport/desktop-session.sh";
    const LeakCase cases[] = {
        {"none", nullptr, nullptr},
        {"qt-slot", "loseInSlot", "Direct leak of 4242 byte(s)"},
        {"glib-callback", "loseInCallback", "Direct leak of 4343 byte(s)"},
        // A pending call of ours is made by the very libdbus function that AT-SPI's kept calls are.
        {"pending-call", "losePendingCall", "in _dbus_pending_call_new_unlocked"},
    };
    for (const LeakCase& leak : cases) {
        SCOPED_TRACE(leak.mode);
        QProcess fixture;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:exitcode=23");
        environment.insert("LSAN_OPTIONS", leakOptions());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        fixture.setProcessEnvironment(environment);
        fixture.start(QString::fromUtf8(testsupport::kLeakFixture), {QString::fromLatin1(leak.mode)});
        ASSERT_TRUE(fixture.waitForFinished(120'000)) << "the fixture did not end";
        const std::string report = fixture.readAllStandardError().toStdString();
        ASSERT_EQ(fixture.exitStatus(), QProcess::NormalExit) << report;
        if (leak.leaker == nullptr) {
            EXPECT_EQ(fixture.exitCode(), 0) << report;
            EXPECT_EQ(report.find("LeakSanitizer"), std::string::npos) << report;
            continue;
        }
        EXPECT_EQ(fixture.exitCode(), 23) << report;
        EXPECT_NE(report.find(leak.stated), std::string::npos) << report;
        EXPECT_NE(report.find(leak.leaker), std::string::npos) << report;
    }
}

} // namespace
} // namespace vantrel
