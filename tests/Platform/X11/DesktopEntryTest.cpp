// tests/Platform/X11/DesktopEntryTest.cpp: desktop-entry files and their Exec lines as argv, never a shell.
#include "Platform/X11/DesktopEntry.h"

#include "VantrelCore/DataActivities/ProcessTools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using Argv = std::vector<std::string>;

TEST(DesktopEntryTest, ParsesTheMainGroupOnly) {
    const std::string text =
        "# comment\n[Desktop Entry]\nType=Application\nName = Text Editor\nName[de]=Texteditor\n"
        "Exec=editor --new\\swindow %U\nIcon=editor\nStartupWMClass=Editor\n"
        "[Desktop Action new]\nName=New Window\nExec=other\n";
    const auto entry = DesktopEntry::parse(text, "org.example.Editor", "/apps/org.example.Editor.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Text Editor");
    EXPECT_EQ(entry->exec, "editor --new window %U");
    EXPECT_EQ(entry->icon, "editor");
    EXPECT_EQ(entry->startupWMClass, "Editor");
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n", "x", "/x"));
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nExec=x\n", "x", "/x"));
}

TEST(DesktopEntryTest, ExecBecomesArgvWithoutAShell) {
    struct Case {
        std::string name;
        std::string exec;
        Argv arguments;
        std::optional<Argv> expected;
    };
    const std::vector<Case> cases = {
        {"FileCodesRemovedArgumentsAppended",
         "editor %U --x",
         {"a b", "c"},
         Argv{"editor", "--x", "a b", "c"}},
        {"QuotedProgram", "\"/opt/My App/run\" %f", {}, Argv{"/opt/My App/run"}},
        {"EscapesInQuotes",
         "echo \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"",
         {},
         Argv{"echo", "say \"hi\" $HOME \\ `x`"}},
        {"ShellCharactersArePlain",
         "tool; rm -rf $HOME | cat",
         {},
         Argv{"tool;", "rm", "-rf", "$HOME", "|", "cat"}},
        {"Percent", "printf 100%%", {}, Argv{"printf", "100%"}},
        {"IconNameLocation",
         "viewer %i %c %k",
         {},
         Argv{"viewer", "--icon", "viewer-icon", "Viewer", "/apps/v.desktop"}},
        {"EmptyQuotedArgumentKept", "tool \"\" x", {}, Argv{"tool", "", "x"}},
        {"UnknownCode", "tool %z", {}, std::nullopt},
        {"UnfinishedQuote", "tool \"abc", {}, std::nullopt},
        {"Empty", "  ", {"x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopEntry entry;
        entry.name = "Viewer";
        entry.icon = "viewer-icon";
        entry.path = "/apps/v.desktop";
        entry.exec = c.exec;
        EXPECT_EQ(entry.launchArguments(c.arguments), c.expected);
    }
}

TEST(DesktopEntryTest, ApplicationIdentity) {
    const auto sleepProgram = ProcessTools::find("sleep");
    ASSERT_TRUE(sleepProgram);
    DesktopEntry byClass;
    byClass.id = "org.example.Editor";
    byClass.name = "Text Editor";
    byClass.exec = "editor %U";
    byClass.startupWMClass = "Editor";
    DesktopEntry byExec;
    byExec.id = "org.example.Sleeper";
    byExec.name = "Sleeper";
    byExec.exec = "sleep 5";
    const std::vector<DesktopEntry> entries = {byExec, byClass};
    struct Case {
        std::string name;
        std::string wmClass;
        std::string executable;
        std::optional<std::string> accessibilityName;
        ApplicationIdentity expected;
    };
    const std::vector<Case> cases = {
        {"ClassBeforeExec", "Editor", *sleepProgram, std::nullopt, {"org.example.Editor", "Text Editor"}},
        {"ExecProgram", "sleep", *sleepProgram, "ignored", {"org.example.Sleeper", "Sleeper"}},
        {"NoEntryAccessibilityName",
         "Viewer",
         "/opt/viewer/bin/viewer",
         "Image Viewer",
         {"Viewer", "Image Viewer"}},
        {"NoEntryExecutableName", "Viewer", "/opt/viewer/bin/viewer", "", {"Viewer", "viewer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applicationIdentity(entries, c.wmClass, c.executable, c.accessibilityName), c.expected);
    }
}

} // namespace
} // namespace vantrel
