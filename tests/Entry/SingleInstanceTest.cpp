// Tests of the one instance per data folder: the first claim holds the folder, a later one is refused
// and makes the first raise its window; another folder is free.
#include "Entry/SingleInstance.h"

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/FileBytes.h"
#include "TestSupport/TemporaryFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// A data folder reached through a link is the same folder: the same lock, and the same server, so a
// later start through the other spelling raises the first instead of saying it could not be asked.
TEST(SingleInstanceTest, ALaterClaimThroughALinkToTheFolderRaisesTheFirst) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    std::filesystem::create_directories(folder / "data");
    std::filesystem::create_directory_symlink(folder / "data", folder / "link");
    const testsupport::EnvironmentValue runtime("XDG_RUNTIME_DIR", folder.path());
    SingleInstance first(QString::fromStdString(folder / "data"));
    ASSERT_TRUE(first.claim());
    int raises = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raises; });

    for (const std::string& spelling : {folder / "link", folder / "link/", folder / "link/../data/."}) {
        SCOPED_TRACE(spelling);
        SingleInstance second(QString::fromStdString(spelling));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(second.claim());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(second.serverPath().toStdString(), first.serverPath().toStdString());
        const int before = raises;
        QElapsedTimer timer;
        timer.start();
        while (raises == before && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(raises, before + 1);
    }
}

// What is left of the time a holder may take to make its server after taking its lock.
TEST(SingleInstanceTest, AHolderIsWaitedForOnlyWhileItsLockIsFresh) {
    using std::chrono::milliseconds;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'714'555'800'000);
    struct Case {
        const char* name;
        QDateTime lockedAt;
        milliseconds wait;
    };
    const Case cases[] = {
        {"JustTaken", now, SingleInstance::kStarting},
        {"ASecondOld", now.addMSecs(-1000), milliseconds(4000)},
        {"JustStale", now.addMSecs(-5000), milliseconds(0)},
        {"AMinuteOld", now.addSecs(-60), milliseconds(0)},
        {"AYearOld", now.addYears(-1), milliseconds(0)},
        {"TakenAfterTheClockWasSetBack", now.addSecs(60), SingleInstance::kStarting},
        {"Unknown", QDateTime(), SingleInstance::kStarting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::startingWait(c.lockedAt, now), c.wait);
    }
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

namespace fs = std::filesystem;

// The socket's folder is one no other user can write in, so that none can take the socket's name first.
TEST(SingleInstanceTest, TheServerListensInTheRuntimeFolder) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "runtime");
    const testsupport::EnvironmentValue runtime("XDG_RUNTIME_DIR", folder / "runtime");
    SingleInstance instance(QString::fromStdString(folder / "data"));
    ASSERT_TRUE(instance.claim());
    const fs::path socket = instance.serverPath().toStdString();
    EXPECT_EQ(socket.parent_path(), fs::path(folder / "runtime"));
    EXPECT_TRUE(fs::is_socket(socket)) << socket;
}

// Without a runtime folder the socket goes into a folder of our own in the temporary folder, closed to
// other users; a name there that is no folder of ours (another user's link, say) is not used, and the
// instance says so and runs all the same.
TEST(SingleInstanceTest, WithoutARuntimeFolderTheServerListensInAPrivateFolderOfItsOwn) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "elsewhere");
    const testsupport::EnvironmentValue runtime("XDG_RUNTIME_DIR");
    testsupport::unsetEnvironment("XDG_RUNTIME_DIR");
    const testsupport::EnvironmentValue temporary("TMPDIR", folder.path());
    const fs::path own = folder / ("orvo-vantrel-" + std::to_string(::geteuid()));
    const auto mode = [&] {
        struct stat info {};
        EXPECT_EQ(::lstat(own.c_str(), &info), 0);
        return info.st_mode & 07777;
    };
    {
        SingleInstance instance(QString::fromStdString(folder / "data"));
        ASSERT_TRUE(instance.claim());
        EXPECT_EQ(fs::path(instance.serverPath().toStdString()).parent_path(), own);
        EXPECT_TRUE(fs::is_socket(instance.serverPath().toStdString()));
        EXPECT_EQ(mode(), 0700u);
    }
    {
        fs::permissions(own, fs::perms::all);
        SingleInstance instance(QString::fromStdString(folder / "data"));
        ASSERT_TRUE(instance.claim());
        EXPECT_TRUE(fs::is_socket(instance.serverPath().toStdString()));
        EXPECT_EQ(mode(), 0700u);
    }
    {
        fs::remove_all(own);
        fs::create_directory_symlink(folder / "elsewhere", own);
        SingleInstance instance(QString::fromStdString(folder / "data"));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(instance.claim());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(own.string() + " is not a folder of this user"), std::string::npos) << said;
        EXPECT_TRUE(instance.serverPath().isEmpty());
        EXPECT_TRUE(fs::is_empty(folder / "elsewhere"));
    }
}

// A server that cannot listen is said by the instance that holds the folder, and a later start says that
// it cannot reach that instance at once, instead of waiting for a server that is not coming and ending
// without a word.
TEST(SingleInstanceTest, AServerThatCannotListenIsSaidAndALaterStartSaysItCannotReachIt) {
    testsupport::TemporaryFolder folder("vantrel-instance-");
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "runtime");
    const testsupport::EnvironmentValue runtime("XDG_RUNTIME_DIR", folder / "runtime");
    const QString data = QString::fromStdString(folder / "data");
    std::string path;
    {
        SingleInstance probe(data);
        ASSERT_TRUE(probe.claim());
        path = probe.serverPath().toStdString();
    }
    // Something that is no socket, and that the instance does not remove, holds the name.
    fs::create_directories(path);

    SingleInstance first(data);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(first.claim());
    const std::string firstSaid = testing::internal::GetCapturedStderr();
    EXPECT_NE(firstSaid.find("cannot listen on " + path), std::string::npos) << firstSaid;

    // The first instance has run for a while: its server would long have been made.
    fs::last_write_time(folder / "data/.orvo-vantrel.lock",
                        fs::last_write_time(folder / "data/.orvo-vantrel.lock") - std::chrono::minutes(1));
    SingleInstance second(data);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(second.claim());
    const std::string secondSaid = testing::internal::GetCapturedStderr();
    // At once: the lock is long past the time a holder takes to make its server, so none was waited for.
    EXPECT_EQ(second.startingWait(), std::chrono::milliseconds(0));
    EXPECT_NE(secondSaid.find("another instance (process " + std::to_string(::getpid()) +
                              ") is using the data folder " + (folder / "data")),
              std::string::npos)
        << secondSaid;
}

} // namespace
} // namespace vantrel
