// tests/Support/TemporaryFileTest.cpp: private temporary files named orvo- with a UUID, removed by their
// owner.
#include "VantrelCore/Support/TemporaryFile.h"

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vantrel {
namespace {

TEST(TemporaryFileTest, TemporaryFolderIsAnAbsoluteTMPDIRElseTmp) {
    const testsupport::TemporaryFolder folder("orvo-tempfile-test-");
    {
        const testsupport::EnvironmentValue tmpdir("TMPDIR", folder.path() + "/./");
        EXPECT_EQ(temporaryFolder(), folder.path());
    }
    for (const std::string given : {"", "relative/folder"}) {
        SCOPED_TRACE(given);
        const testsupport::EnvironmentValue tmpdir("TMPDIR", given);
        EXPECT_EQ(temporaryFolder(), "/tmp");
    }
}

TEST(TemporaryFileTest, PrivateFileWithTheContentsGoneWithItsOwner) {
    const testsupport::TemporaryFolder folder("orvo-tempfile-test-");
    const testsupport::EnvironmentValue tmpdir("TMPDIR", folder.path());
    std::string path;
    {
        const TemporaryFile file("script-", ".py", "print(1)\n", "script file");
        path = file.path();
        const std::string name = std::filesystem::path(path).filename();
        EXPECT_EQ(std::filesystem::path(path).parent_path(), folder.path());
        // "orvo-script-", 36 upper-case UUID characters, ".py".
        EXPECT_TRUE(name.starts_with("orvo-script-")) << name;
        EXPECT_TRUE(name.ends_with(".py")) << name;
        EXPECT_EQ(name.size(), 12u + 36u + 3u) << name;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        std::stringstream read;
        read << std::ifstream(path).rdbuf();
        EXPECT_EQ(read.str(), "print(1)\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TemporaryFileTest, AFolderThatCannotTakeItNamesThePathAndTheReason) {
    const testsupport::TemporaryFolder folder("orvo-tempfile-test-");
    const testsupport::EnvironmentValue tmpdir("TMPDIR", folder.path() + "/missing");
    try {
        const TemporaryFile file("mail-", ".conf", "x", "mail settings file");
        ADD_FAILURE() << "no failure";
    } catch (const StepFailure& failure) {
        const std::string prefix =
            "Could not write the mail settings file '" + folder.path() + "/missing/orvo-mail-";
        EXPECT_TRUE(failure.message().starts_with(prefix)) << failure.message();
        EXPECT_TRUE(failure.message().ends_with(".conf': No such file or directory.")) << failure.message();
    }
}

} // namespace
} // namespace vantrel
