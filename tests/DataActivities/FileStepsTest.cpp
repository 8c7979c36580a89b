// tests/DataActivities/FileStepsTest.cpp: read_file, write_file, list_files and file_operation on real files
// and folders in a temporary folder.
#include "TestSupport/FileBytes.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::writeBytes;

class FileStepsTest : public testing::Test {
protected:
    testsupport::RunHarness harness;
    testsupport::TemporaryFolder folder;

    std::string at(std::string_view name) const { return folder / name; }

    /// The text the step stored in R, or its failure message.
    std::string run(std::string_view type, JSONObject properties) {
        harness.scope().variables->remove("R");
        if (!properties.contains("saveToVariable")) properties.set("saveToVariable", "R");
        const std::string failure = harness.failure(type, std::move(properties));
        if (failure != "<no failure>") return failure;
        return harness.value("R").value_or("<nothing stored>");
    }
    std::string read(std::string_view path, std::string_view encoding = {}) {
        JSONObject properties{{"filePath", path}};
        if (!encoding.empty()) properties.set("encoding", encoding);
        return run("read_file", std::move(properties));
    }
};

// ---- read_file ----

struct ReadCase {
    std::string name;
    std::string bytes;
    std::string encoding; // empty: the default
    std::string expected; // the text read, or the message with <path> for the file's path
};

const ReadCase kReadCases[] = {
    {"UTF8", "h\xC3\xA9llo\n", "", "h\xC3\xA9llo\n"},
    {"UTF8MarkDropped", "\xEF\xBB\xBFhi", "utf-8", "hi"},
    {"UTF8OnlyOneMarkDropped", "\xEF\xBB\xBF\xEF\xBB\xBFhi", "utf-8", "\xEF\xBB\xBFhi"},
    {"UTF8Invalid", "a\xE9", "utf-8", "The file is not valid utf-8 text."},
    {"ASCII", "plain", "ascii", "plain"},
    {"ASCIIHighByte", "caf\xE9", "ascii", "The file is not valid ascii text."},
    {"UTF16WithMark", std::string("\xFF\xFEh\0\xE9\0", 6), "utf-16", "h\xC3\xA9"},
    {"UTF16WithoutMark", std::string("h\0i\0", 4), "utf-16", "hi"},
    {"UTF16SurrogatePair", std::string("\x3D\xD8\x00\xDE", 4), "utf-16", "\xF0\x9F\x98\x80"},
    {"UTF16OddLength", std::string("h\0i", 3), "utf-16", "The file is not valid utf-16 text."},
    {"UTF16LoneSurrogate", std::string("\x00\xDC", 2), "utf-16", "The file is not valid utf-16 text."},
    {"EncodingInCapitals", "x", "UTF-8", "Unsupported file encoding."},
    {"DefaultEncoding", "x", "", "x"},
};

class FileStepsReadTest : public FileStepsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(FileStepsReadTest, DecodesOrRefuses) {
    const ReadCase& c = GetParam();
    writeBytes(at("in.txt"), c.bytes);
    EXPECT_EQ(read(at("in.txt"), c.encoding), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FileSteps, FileStepsReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(FileStepsTest, AnEmptyEncodingPropertyIsRefused) {
    writeBytes(at("in.txt"), "x");
    EXPECT_EQ(run("read_file", {{"filePath", at("in.txt")}, {"encoding", ""}}), "Unsupported file encoding.");
    EXPECT_EQ(run("read_file", {{"encoding", "latin1"}}), "Unsupported file encoding."); // before the path
    EXPECT_EQ(run("read_file", {}), "read_file: filePath is required.");
}

// Only regular files are read: a folder, a FIFO without a writer and an endless device give the
// not-found failure instead of blocking the run or filling memory.
TEST_F(FileStepsTest, ReadsOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    for (const std::string& path : {at("missing.txt"), folder.path(), at("fifo"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read(path), "Could not find file '" + path + "'.");
    }
}

TEST_F(FileStepsTest, PathsAreExpandedAndStandardised) {
    const auto home = getEnvironment("HOME");
    ASSERT_TRUE(setEnvironment("HOME", folder.path()));
    writeBytes(at("y.txt"), "home file");
    EXPECT_EQ(read("~/x/../y.txt"), "home file");
    EXPECT_EQ(read("~/./missing/../z.txt"), "Could not find file '" + at("z.txt") + "'.");
    harness.set("dir", folder.path());
    EXPECT_EQ(read("{{dir}}//y.txt"), "home file");
    if (home) (void)setEnvironment("HOME", *home);
}

// ---- write_file ----

TEST_F(FileStepsTest, WritesReplacesAndAppends) {
    harness.set("who", "world");
    EXPECT_EQ(run("write_file", {{"filePath", at("out.txt")}, {"content", "hello {{who}}, longer text"}}),
              "<nothing stored>");
    EXPECT_EQ(readBytes(at("out.txt")), "hello world, longer text");
    (void)run("write_file", {{"filePath", at("out.txt")}, {"content", "short"}, {"mode", "overwrite"}});
    EXPECT_EQ(readBytes(at("out.txt")), "short");
    (void)run("write_file", {{"filePath", at("out.txt")}, {"content", "+more"}, {"mode", "append"}});
    EXPECT_EQ(readBytes(at("out.txt")), "short+more");
    (void)run("write_file", {{"filePath", at("new.txt")}, {"content", "made"}, {"mode", "append"}});
    EXPECT_EQ(readBytes(at("new.txt")), "made");
    (void)run("write_file", {{"filePath", at("empty.txt")}});
    EXPECT_TRUE(fs::exists(at("empty.txt")));
    EXPECT_EQ(fs::file_size(at("empty.txt")), 0u);
}

TEST_F(FileStepsTest, WriteFailures) {
    writeBytes(at("out.txt"), "old");
    EXPECT_EQ(run("write_file", {{"filePath", at("out.txt")}, {"content", "x"}, {"mode", "Append"}}),
              "Unknown file write mode.");
    EXPECT_EQ(readBytes(at("out.txt")), "old");
    EXPECT_EQ(run("write_file", {{"filePath", at("no/such/out.txt")}, {"content", "x"}}),
              "Could not write file '" + at("no/such/out.txt") + "': No such file or directory.");
    EXPECT_FALSE(fs::exists(at("no")));
    // A FIFO nobody reads fails at once instead of waiting for a reader.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(run("write_file", {{"filePath", at("fifo")}, {"content", "x"}}),
              "Could not write file '" + at("fifo") + "': No such device or address.");
}

// ---- list_files ----

class FileStepsListTest : public FileStepsTest {
protected:
    void SetUp() override {
        for (const char* name :
             {"a.txt", "B.txt", "README", ".hidden", "sub/c.txt", "sub/deeper/d.txt", "sub/e.md"}) {
            fs::create_directories(fs::path(at(name)).parent_path());
            writeBytes(at(name), name);
        }
        fs::create_directory(at("emptysub"));
        fs::create_symlink(at("sub"), at("linked"));
        fs::create_symlink(at("a.txt"), at("alias.txt"));
        fs::create_symlink(at("gone"), at("dangling.txt"));
    }
    std::string list(JSONObject properties) {
        if (!properties.contains("folderPath")) properties.set("folderPath", folder.path());
        return run("list_files", std::move(properties));
    }
    std::string paths(std::vector<std::string> names) const {
        JSONValue::Array array;
        for (const auto& name : names)
            array.emplace_back(at(name));
        return JSONValue(std::move(array)).jsonText();
    }
};

TEST_F(FileStepsListTest, ListsFilesOfOneFolderSortedWithFullPaths) {
    EXPECT_EQ(list({}), paths({".hidden", "B.txt", "README", "a.txt", "alias.txt"}));
    EXPECT_EQ(list({{"filter", "*.txt"}}), paths({"B.txt", "a.txt", "alias.txt"}));
    EXPECT_EQ(list({{"filter", "*.TXT"}}), "[]");
    EXPECT_EQ(list({{"filter", "?.txt"}}), paths({"B.txt", "a.txt"}));
    EXPECT_EQ(list({{"filter", "[aB]*"}}), paths({"B.txt", "a.txt", "alias.txt"}));
    EXPECT_EQ(list({{"filter", "*"}}), list({}));
    EXPECT_EQ(list({{"folderPath", at("emptysub")}}), "[]");
    EXPECT_EQ(list({{"folderPath", at("linked")}}), paths({"linked/c.txt", "linked/e.md"}));
}

TEST_F(FileStepsListTest, ListsEveryFolderBelowWhenRecursive) {
    EXPECT_EQ(list({{"recursive", true}, {"filter", "*.txt"}}),
              paths({"B.txt", "a.txt", "alias.txt", "sub/c.txt", "sub/deeper/d.txt"}));
    EXPECT_EQ(list({{"recursive", "TRUE"}, {"folderPath", at("sub")}, {"filter", "d*"}}),
              paths({"sub/deeper/d.txt"}));
    EXPECT_EQ(list({{"recursive", "yes"}, {"folderPath", at("sub")}, {"filter", "d*"}}),
              "[]"); // not a true flag
}

TEST_F(FileStepsListTest, AMissingFolderOrAFileIsRefused) {
    EXPECT_EQ(list({{"folderPath", at("nope")}}), "Could not find folder '" + at("nope") + "'.");
    EXPECT_EQ(list({{"folderPath", at("a.txt")}}), "Could not find folder '" + at("a.txt") + "'.");
}

// A question mark matches one letter and a bracket may hold one, also when the letter is not ASCII.
TEST_F(FileStepsTest, FiltersMatchLettersNotBytes) {
    for (const char* name : {"\xC3\xA9.txt", "ab.txt", "\xE2\x82\xAC\xC3\xA9.md"})
        writeBytes(at(name), "x");
    auto list = [&](const char* filter) {
        return run("list_files", {{"folderPath", folder.path()}, {"filter", filter}});
    };
    auto paths = [&](std::vector<std::string> names) {
        JSONValue::Array array;
        for (const auto& name : names)
            array.emplace_back(at(name));
        return JSONValue(std::move(array)).jsonText();
    };
    EXPECT_EQ(list("?.txt"), paths({"\xC3\xA9.txt"}));
    EXPECT_EQ(list("??.md"), paths({"\xE2\x82\xAC\xC3\xA9.md"}));
    EXPECT_EQ(list("[\xC3\xA9\xE2\x82\xAC]*"), paths({"\xC3\xA9.txt", "\xE2\x82\xAC\xC3\xA9.md"}));
    EXPECT_EQ(list("*[!\xC3\xA9].*"), paths({"ab.txt"}));
}

TEST_F(FileStepsListTest, ARecursiveListingStopsWithTheRun) {
    harness.runner.requestStop();
    EXPECT_THROW(harness.execute("list_files", {{"folderPath", folder.path()}, {"recursive", true}}),
                 Cancelled);
}

// ---- file_operation ----

TEST_F(FileStepsTest, CreatesFoldersWithTheirParents) {
    const std::string deep = at("one/two/three");
    EXPECT_EQ(run("file_operation", {{"sourcePath", deep}, {"operation", "create_folder"}}),
              "<nothing stored>");
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(run("file_operation", {{"sourcePath", deep}, {"operation", "create_folder"}}),
              "<nothing stored>");
    writeBytes(at("file"), "x");
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("file/inner")}, {"operation", "create_folder"}}),
              "Could not create folder '" + at("file/inner") + "': Not a directory.");
}

TEST_F(FileStepsTest, DeletesFilesButNeverFolders) {
    writeBytes(at("f.txt"), "x");
    fs::create_directory(at("dir"));
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("f.txt")}, {"operation", "delete"}}),
              "<nothing stored>");
    EXPECT_FALSE(fs::exists(at("f.txt")));
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("dir")}, {"operation", "delete"}}),
              "Source file does not exist.");
    EXPECT_TRUE(fs::is_directory(at("dir")));
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("f.txt")}, {"operation", "delete"}}),
              "Source file does not exist.");
}

TEST_F(FileStepsTest, MovesAndRenamesFilesAndFolders) {
    writeBytes(at("f.txt"), "content");
    fs::create_directories(at("dir/inner"));
    writeBytes(at("dir/inner/g.txt"), "g");
    EXPECT_EQ(run("file_operation",
                  {{"sourcePath", at("f.txt")}, {"operation", "rename"}, {"destPath", at("h.txt")}}),
              "<nothing stored>");
    EXPECT_FALSE(fs::exists(at("f.txt")));
    EXPECT_EQ(readBytes(at("h.txt")), "content");
    EXPECT_EQ(
        run("file_operation", {{"sourcePath", at("dir")}, {"operation", "move"}, {"destPath", at("moved")}}),
        "<nothing stored>");
    EXPECT_EQ(readBytes(at("moved/inner/g.txt")), "g");
    EXPECT_FALSE(fs::exists(at("dir")));
    EXPECT_EQ(
        run("file_operation", {{"sourcePath", at("gone")}, {"operation", "move"}, {"destPath", at("x")}}),
        "Could not move '" + at("gone") + "': No such file or directory.");
    EXPECT_EQ(run("file_operation",
                  {{"sourcePath", at("moved")}, {"operation", "move"}, {"destPath", at("moved/in")}}),
              "Cannot move folder '" + at("moved") + "' into itself.");
}

TEST_F(FileStepsTest, CopiesFilesAndWholeFolders) {
    fs::create_directories(at("dir/inner"));
    writeBytes(at("dir/inner/g.txt"), "g");
    writeBytes(at("dir/top.txt"), "top");
    fs::create_symlink("top.txt", at("dir/link"));
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("dir")}, {"destPath", at("copy")}}),
              "<nothing stored>");
    EXPECT_EQ(readBytes(at("copy/inner/g.txt")), "g");
    EXPECT_EQ(readBytes(at("copy/top.txt")), "top");
    EXPECT_EQ(fs::read_symlink(at("copy/link")), "top.txt"); // a link is copied as a link
    EXPECT_EQ(readBytes(at("dir/top.txt")), "top");          // the source stays
    EXPECT_EQ(run("file_operation",
                  {{"sourcePath", at("dir/top.txt")}, {"operation", "copy"}, {"destPath", at("t2")}}),
              "<nothing stored>");
    EXPECT_EQ(readBytes(at("t2")), "top");
}

TEST_F(FileStepsTest, CopyingAFolderIntoItselfIsRefused) {
    fs::create_directories(at("dir/inner"));
    for (const std::string& destination : {at("dir/inner/copy"), at("dir/../dir/copy")}) {
        SCOPED_TRACE(destination);
        EXPECT_EQ(run("file_operation",
                      {{"sourcePath", at("dir")}, {"operation", "copy"}, {"destPath", destination}}),
                  "Cannot copy folder '" + at("dir") + "' into itself.");
    }
    EXPECT_FALSE(fs::exists(at("dir/inner/copy")));
    EXPECT_FALSE(fs::exists(at("dir/copy")));
}

// Whatever is at the destination, a dangling link included, is never replaced.
TEST_F(FileStepsTest, AnExistingDestinationIsNeverReplaced) {
    writeBytes(at("src.txt"), "source");
    writeBytes(at("dest.txt"), "dest");
    fs::create_symlink(at("nowhere"), at("dangling"));
    for (const char* operation : {"move", "rename", "copy"}) {
        for (const std::string& destination : {at("dest.txt"), at("dangling")}) {
            SCOPED_TRACE(std::string(operation) + " " + destination);
            EXPECT_EQ(
                run("file_operation",
                    {{"sourcePath", at("src.txt")}, {"operation", operation}, {"destPath", destination}}),
                "Destination already exists.");
        }
    }
    EXPECT_EQ(readBytes(at("src.txt")), "source");
    EXPECT_EQ(readBytes(at("dest.txt")), "dest");
    EXPECT_TRUE(fs::is_symlink(at("dangling")));
    EXPECT_FALSE(fs::exists(at("nowhere")));
}

TEST_F(FileStepsTest, OperationFailures) {
    writeBytes(at("src.txt"), "source");
    EXPECT_EQ(
        run("file_operation", {{"sourcePath", at("src.txt")}, {"operation", "Copy"}, {"destPath", at("d")}}),
        "Unknown file operation.");
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("src.txt")}}),
              "file_operation: destPath is required.");
    EXPECT_EQ(run("file_operation", {{"sourcePath", at("src.txt")}, {"destPath", at("no/d")}}),
              "Could not copy to '" + at("no/d") + "': No such file or directory.");
    EXPECT_FALSE(fs::exists(at("no")));
    EXPECT_EQ(run("file_operation", {{"operation", "delete"}}), "file_operation: sourcePath is required.");
}

// A move to another file system copies and then removes the source.
TEST_F(FileStepsTest, MovesAcrossFileSystems) {
    if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no second file system at /dev/shm";
    const testsupport::TemporaryFolder other("vantrel-move-", "/dev/shm");
    struct stat here {};
    struct stat there {};
    if (::stat(folder.path().c_str(), &here) != 0 || ::stat(other.path().c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::create_directories(at("dir/inner"));
    writeBytes(at("dir/inner/g.txt"), "g");
    writeBytes(at("f.txt"), "f");
    EXPECT_EQ(run("file_operation",
                  {{"sourcePath", at("dir")}, {"operation", "move"}, {"destPath", other / "dir"}}),
              "<nothing stored>");
    EXPECT_EQ(run("file_operation",
                  {{"sourcePath", at("f.txt")}, {"operation", "move"}, {"destPath", other / "f"}}),
              "<nothing stored>");
    EXPECT_EQ(readBytes(other / "dir/inner/g.txt"), "g");
    EXPECT_EQ(readBytes(other / "f"), "f");
    EXPECT_FALSE(fs::exists(at("dir")));
    EXPECT_FALSE(fs::exists(at("f.txt")));
}

TEST_F(FileStepsTest, OtherTypesAreNotFileSteps) {
    try {
        executeFileData(harness.runner, Activity("file_copy", "Step", {}), harness.scope());
        FAIL() << "no failure";
    } catch (const StepFailure& failure) {
        EXPECT_EQ(failure.message(), "Unknown file/data activity.");
    }
}

} // namespace
} // namespace vantrel
