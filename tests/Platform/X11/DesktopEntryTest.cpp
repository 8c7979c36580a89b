// tests/Platform/X11/DesktopEntryTest.cpp: desktop-entry files and their Exec lines as argv, never a shell.
#include "Platform/X11/DesktopEntry.h"

#include "Platform/X11/X11Workspace.h"
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
    EXPECT_EQ(entry->genericName, "");
    EXPECT_FALSE(entry->terminal);
    EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n", "x", "/x"));
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nExec=x\n", "x", "/x"));
}

// An entry file is read whole up to 1 MiB; a bigger one is no entry, never the part of it that fits.
TEST(DesktopEntryTest, AFileBeyondTheCapIsNoEntry) {
    testsupport::TemporaryFolder folder;
    const std::string text = "[Desktop Entry]\nName=Pad\nExec=pad\n#";
    struct Case {
        std::string name;
        std::size_t size;
        bool read;
    };
    const std::vector<Case> cases = {
        {"AtTheCap", 1 << 20, true},
        {"OneByteBeyond", (1 << 20) + 1, false},
        {"FarBeyond", 3 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (c.name + ".desktop");
        writeFileAtomically(path, text + std::string(c.size - text.size(), 'x'));
        const auto entry = DesktopEntry::read(path, "pad");
        EXPECT_EQ(entry.has_value(), c.read);
        if (entry) {
            EXPECT_EQ(entry->name, "Pad");
        }
    }
}

TEST(DesktopEntryTest, KindTerminalAndHiddenEntries) {
    const auto editor = DesktopEntry::parse(
        "[Desktop Entry]\nName=Pad\nGenericName=Text Editor\nGenericName[de]=Texteditor\nTerminal=false\n",
        "pad", "/pad.desktop");
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->genericName, "Text Editor");
    EXPECT_FALSE(editor->terminal);
    const auto console =
        DesktopEntry::parse("[Desktop Entry]\nName=Vi\nTerminal=true\n", "vi", "/vi.desktop");
    ASSERT_TRUE(console);
    EXPECT_TRUE(console->terminal);
    // A hidden entry is one the user deleted: it does not exist.
    EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nName=Gone\nHidden=true\n", "gone", "/gone.desktop"));
    EXPECT_TRUE(DesktopEntry::parse("[Desktop Entry]\nName=Here\nHidden=false\n", "here", "/here.desktop"));
}

TEST(DesktopEntryTest, AnApplicationIsFoundByItsNameThenByItsKind) {
    const auto entry = [](std::string id, std::string name, std::string kind, bool terminal = false) {
        DesktopEntry made;
        made.id = id;
        made.path = "/apps/" + id + ".desktop";
        made.name = std::move(name);
        made.genericName = std::move(kind);
        made.terminal = terminal;
        return made;
    };
    const std::vector<DesktopEntry> entries = {
        entry("console-editor", "Vi", "Text Editor", true),
        entry("pad", "Pad", "Text Editor"),
        entry("notes", "Notes", "Text Editor"),
        entry("writer", "Writer", "Word Processor"),
        entry("gnome-editor", "Text Editor", "Word Processor"),
        entry("viewer", "Viewer", ""),
        entry("editeur", "\u00C9diteur", ""),
    };
    struct Case {
        std::string name;
        std::string asked;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"NameWinsOverKind", "Text Editor", "gnome-editor"},
        {"OwnName", "Notes", "notes"},
        {"NameIgnoresCase", "notes", "notes"},
        {"NameIgnoresCaseBeyondASCII", "\u00C9DITEUR", "editeur"},
        {"KindIgnoresCase", "word PROCESSOR", "writer"},
        {"NameIgnoringCaseWinsOverKind", "text editor", "gnome-editor"},
        {"TerminalEntryPassedOver", "Vi", std::nullopt},
        {"NoEmptyKindMatch", "", std::nullopt},
        {"Unknown", "Spreadsheet", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopEntry* found = entryNamed(entries, c.asked);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.expected);
    }
    // Without an entry of that name, the first of that kind that opens a window.
    const std::vector<DesktopEntry> editors(entries.begin(), entries.begin() + 3);
    const DesktopEntry* editor = entryNamed(editors, "Text Editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->id, "pad");
    const DesktopEntry* processor = entryNamed(entries, "Word Processor");
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->id, "writer");
}

// The data folders as a desktop has them: the user's first, then the system's; the workspace finds an
// application by name or kind through them.
TEST(DesktopEntryTest, InstalledEntriesFollowTheDataFoldersThenTheirIds) {
    testsupport::TemporaryFolder folder;
    const auto install = [&](const std::string& data, const std::string& file, const std::string& body) {
        const std::filesystem::path path = folder.path() + "/" + data + "/applications/" + file;
        std::filesystem::create_directories(path.parent_path());
        writeFileAtomically(path.string(), "[Desktop Entry]\nType=Application\n" + body);
        return path.string();
    };
    // Listed in whatever order the folder keeps; the ids decide.
    const std::string zed = install("system", "zed.desktop", "Name=Zed\nGenericName=Text Editor\nExec=zed\n");
    install("system", "org.example.pad.desktop", "Name=Pad\nGenericName=Text Editor\nExec=pad\n");
    install("system", "aaa-console.desktop", "Name=Vi\nGenericName=Text Editor\nTerminal=true\nExec=vi\n");
    install("system", "calc.desktop", "Name=Calculator\nExec=calc\n");
    const std::string draw = install("system", "draw.desktop", "Name=Draw\nGenericName=Drawing\nExec=draw\n");
    // The user deleted the system's pad, and has a drawing program of their own.
    install("user", "org.example.pad.desktop", "Name=Pad\nHidden=true\n");
    const std::string sketch =
        install("user", "zz-sketch.desktop", "Name=Sketch\nGenericName=Drawing\nExec=sketch\n");
    const testsupport::EnvironmentValue home("XDG_DATA_HOME", folder.path() + "/user");
    const testsupport::EnvironmentValue system("XDG_DATA_DIRS", folder.path() + "/system");

    std::vector<std::string> ids;
    for (const DesktopEntry& entry : installedDesktopEntries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"zz-sketch", "aaa-console", "calc", "draw", "zed"}));

    X11Workspace workspace(nullptr, static_cast<std::int32_t>(::getpid()));
    EXPECT_EQ(workspace.applicationLocationNamed("Text Editor"), zed);
    EXPECT_EQ(workspace.applicationLocationNamed("text editor"), zed);
    EXPECT_EQ(workspace.applicationLocationNamed("CALCULATOR"),
              folder.path() + "/system/applications/calc.desktop");
    EXPECT_EQ(workspace.applicationLocationNamed("Drawing"), sketch);
    EXPECT_EQ(workspace.applicationLocationNamed("Draw"), draw);
    EXPECT_EQ(workspace.applicationLocationNamed("Pad"), std::nullopt);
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
