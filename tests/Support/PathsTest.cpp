// tests/Support/PathsTest.cpp: tilde expansion and lexical path rules.
#include "VantrelCore/Support/Paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(PathsTest, StandardizedPathIsLexical) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/../a", "/a"},
        {"/a/../..", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/./", "/"},
        {"a/./b/", "a/b"},
        {"a/../b", "b"},
        {"../a/../b", "../b"},
        {"a/..", "."},
        {"", ""},
        {"/a/b/c/../../d", "/a/d"},
        {"/a/.../b", "/a/.../b"},
        {"/a/..b", "/a/..b"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(standardizedPath(path), expected);
    }
}

TEST(PathsTest, TildeExpandsToHomeFolders) {
    const std::string home = homeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(expandTilde("~"), home);
    EXPECT_EQ(expandTilde("~/notes.txt"), (home == "/" ? "" : home) + "/notes.txt");
    EXPECT_EQ(expandTilde("/tmp/~/x"), "/tmp/~/x");
    EXPECT_EQ(expandTilde("a~"), "a~");
    EXPECT_EQ(expandTilde("~no-such-user-here/x"), "~no-such-user-here/x");

    const passwd* root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(expandTilde("~root/file"), std::string(root->pw_dir) + "/file");
    EXPECT_EQ(expandTilde("~root"), root->pw_dir);
}

TEST(PathsTest, ResolvedPathIsAbsoluteAndStandardised) {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    const std::string cwd = buffer;
    EXPECT_EQ(resolvedPath("a/./b/../c.txt"), standardizedPath(cwd + "/a/c.txt"));
    EXPECT_EQ(resolvedPath("/x//y/"), "/x/y");
    EXPECT_EQ(resolvedPath("~/../"), parentPath(homeFolder()));
    EXPECT_EQ(resolvedPath(""), standardizedPath(cwd));
}

TEST(PathsTest, ComponentsOfAPath) {
    EXPECT_EQ(lastPathComponent("/a/b.txt"), "b.txt");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("b"), "b");
    EXPECT_EQ(lastPathComponent("/"), "");
    EXPECT_EQ(parentPath("/a/b.txt"), "/a");
    EXPECT_EQ(parentPath("/a"), "/");
    EXPECT_EQ(parentPath("/"), "/");
    EXPECT_EQ(parentPath("/a//b/../c/d/"), "/a/c");
    EXPECT_EQ(parentPath("a/b"), "a");
}

} // namespace
} // namespace vantrel
