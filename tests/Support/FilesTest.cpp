// Tests of bounded regular-file reads and atomic whole-file writes, on real files in a temp folder, and
// of file name patterns.
#include "VantrelCore/Support/Files.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vantrel {
namespace {

class FilesTest : public testing::Test {
protected:
    std::string make(const std::string& name, const std::string& content) {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    [[nodiscard]] std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TemporaryFolder m_temporary{"vantrel-files-"};
    std::filesystem::path m_folder = m_temporary.path();
};

TEST_F(FilesTest, ReadsRegularFileWithinTheBound) {
    struct Case {
        std::string name;
        std::string content;
        std::size_t maxBytes;
        std::string expected;
    };
    const Case cases[] = {
        {"Whole", "0123456789", 100, "0123456789"},
        {"Exact", "0123456789", 10, "0123456789"},
        {"OneOverShowsOverSize", "0123456789", 4, "01234"},
        {"Empty", "", 10, ""},
        {"ZeroBound", "abc", 0, "a"},
        {"BinaryBytes", std::string("a\0b\xff", 4), 10, std::string("a\0b\xff", 4)},
        {"UnlimitedBound", "abc", SIZE_MAX, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRegularFile(make(c.name, c.content), c.maxBytes), c.expected);
    }
}

TEST_F(FilesTest, ReadsThroughALink) {
    const std::string target = make("target", "linked");
    const auto link = m_folder / "link";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(readRegularFile(link.string(), 100), "linked");
}

TEST_F(FilesTest, ReadsFileWhoseSizeIsNotKnownAhead) {
    const auto status = readRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST_F(FilesTest, OtherKindsGiveNothing) {
    const auto fifo = m_folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would block a plain open; it must give nothing at once.
    EXPECT_EQ(readRegularFile(fifo.string(), 10), std::nullopt);
    EXPECT_EQ(readRegularFile(m_folder.string(), 10), std::nullopt);
    EXPECT_EQ(readRegularFile("/dev/null", 10), std::nullopt);
    EXPECT_EQ(readRegularFile((m_folder / "missing").string(), 10), std::nullopt);
    EXPECT_EQ(readRegularFile("", 10), std::nullopt);
    EXPECT_EQ(readRegularFile(std::string("/etc/hostname\0x", 15), 10), std::nullopt);
}

TEST_F(FilesTest, WriteCreatesAndReplaces) {
    const std::string path = (m_folder / "out.json").string();
    writeFileAtomically(path, "first");
    EXPECT_EQ(read(path), "first");
    writeFileAtomically(path, std::string("sec\0ond", 7));
    EXPECT_EQ(read(path), std::string("sec\0ond", 7));
    writeFileAtomically(path, "");
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.json"});
}

TEST_F(FilesTest, WriteKeepsTheModeOfTheTarget) {
    const std::string path = make("mode", "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    writeFileAtomically(path, "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read(path), "new");
}

TEST_F(FilesTest, WriteThroughALinkKeepsTheLink) {
    const std::string target = make("target", "old");
    const auto link = m_folder / "link";
    std::filesystem::create_symlink(target, link);
    writeFileAtomically(link.string(), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read(target), "new");
}

TEST_F(FilesTest, WriteRelativePath) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    writeFileAtomically("relative.txt", "here");
    std::filesystem::current_path(previous);
    EXPECT_EQ(read((m_folder / "relative.txt").string()), "here");
}

TEST_F(FilesTest, WriteTargetWithTheLongestNameAFolderAllows) {
    // The temporary file beside it must still have a name the folder accepts.
    const std::string name(255, 'w');
    const std::string path = (m_folder / name).string();
    writeFileAtomically(path, "long");
    EXPECT_EQ(read(path), "long");
    writeFileAtomically(path, "again");
    EXPECT_EQ(read(path), "again");
    EXPECT_EQ(entries(), std::vector<std::string>{name});
}

TEST_F(FilesTest, FailedWriteThrowsAndLeavesNoTemporaryFile) {
    std::filesystem::create_directory(m_folder / "folder");
    // Renaming a file over a folder fails after the temporary file was written.
    EXPECT_THROW(writeFileAtomically((m_folder / "folder").string(), "x"), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "folder"));
    EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
    EXPECT_THROW(writeFileAtomically((m_folder / "missing" / "x").string(), "x"), std::system_error);
    EXPECT_THROW(writeFileAtomically("", "x"), std::system_error);
    EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

// Patterns read characters, not bytes, and the caller's locale is back in place after each match.
TEST(FileNameMatchesTest, MatchesCharactersInTheCallersLocale) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"?.txt", "\xC3\xA9.txt", true},
        {"??.md", "\xE2\x82\xAC\xC3\xA9.md", true},
        {"?.txt", "ab.txt", false},
        {"[\xC3\xA9\xE2\x82\xAC]*", "\xE2\x82\xAC.md", true},
        {"*[!\xC3\xA9].*", "\xC3\xA9.txt", false},
        {"*", ".hidden", true},
        {"*.TXT", "a.txt", false},
        {"a/*", "a/b", true},
    };
    const locale_t before = ::uselocale(locale_t{});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(fileNameMatches(c.pattern, c.name), c.matches);
        EXPECT_EQ(::uselocale(locale_t{}), before);
    }
}

} // namespace
} // namespace vantrel
