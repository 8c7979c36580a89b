// Tests that SIGTERM and SIGINT become one quit request each on the GUI thread instead of ending the
// process.
#include "Entry/QuitSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace vantrel {
namespace {

TEST(QuitSignalsTest, EachSignalBecomesOneQuitRequest) {
    QuitSignals signals_;
    int requests = 0;
    QObject::connect(&signals_, &QuitSignals::quitRequested, [&] { ++requests; });
    ASSERT_EQ(::raise(SIGTERM), 0); // without the handler this would end the test program
    ASSERT_EQ(::raise(SIGINT), 0);
    QElapsedTimer timer;
    timer.start();
    while (requests < 2 && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(requests, 2);
}

} // namespace
} // namespace vantrel
