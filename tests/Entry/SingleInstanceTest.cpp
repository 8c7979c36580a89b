// Tests of the one instance per data folder: the first claim holds the folder, a later one is refused
// and makes the first raise its window; another folder is free.
#include "Entry/SingleInstance.h"

#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

TEST(SingleInstanceTest, TheLockOfAProcessThatIsGoneIsTakenOver) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    // A process that has ended (and been reaped), as one that crashed with the lock held.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    testsupport::writeBytes(folder / ".orvo-vantrel.lock",
                            std::to_string(gone) + "\norvo-vantrel\n" + std::string(host) + "\n");
    SingleInstance instance(QString::fromStdString(folder.path()));
    EXPECT_TRUE(instance.claim());
}

} // namespace
} // namespace vantrel
