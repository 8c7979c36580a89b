// Tests of the one instance per data folder: the first claim holds the folder, a later one is refused
// and makes the first raise its window; another folder is free.
#include "Entry/SingleInstance.h"

#include "TestSupport/TemporaryFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace vantrel {
namespace {

TEST(SingleInstanceTest, ALaterClaimIsRefusedAndRaisesTheFirst) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    SingleInstance first(QString::fromStdString(folder / "a"));
    ASSERT_TRUE(first.claim());
    int raises = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raises; });

    SingleInstance other(QString::fromStdString(folder / "b"));
    EXPECT_TRUE(other.claim());

    SingleInstance second(QString::fromStdString(folder / "a"));
    EXPECT_FALSE(second.claim());
    QElapsedTimer timer;
    timer.start();
    while (raises == 0 && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(std::filesystem::exists(folder / "a/.orvo-vantrel.lock"), true);
}

} // namespace
} // namespace vantrel
