// Tests of the shell's and headers' pure rules: which screen shows, the notice bars, the theme memory
// and the sun/moon choice, the pill, the editor header's enabled controls, names and the switch.
#include "Views/Shell/ShellLogic.h"

#include "App/Settings.h"
#include "TestSupport/ViewTestKit.h"
#include "Views/Shell/HeaderLogic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel {
namespace {

TEST(ShellLogicTest, EditorShowsOnlyInAWorkspaceWithASelectedProject) {
    struct Case {
        const char* name;
        VantrelMode mode;
        bool hasTask;
        bool editor;
    };
    const Case cases[] = {
        {"HomeWithTask", VantrelMode::home, true, false},
        {"HomeWithoutTask", VantrelMode::home, false, false},
        {"LiteWithoutTask", VantrelMode::lite, false, false},
        {"ProWithoutTask", VantrelMode::pro, false, false},
        {"LiteWithTask", VantrelMode::lite, true, true},
        {"ProWithTask", VantrelMode::pro, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(showsEditor(c.mode, c.hasTask), c.editor);
    }
}

TEST(ShellLogicTest, WindowSizesAreCutToTheScreen) {
    EXPECT_EQ(defaultWindowSize(QSize(1920, 1080)), QSize(1400, 900));
    EXPECT_EQ(defaultWindowSize(QSize(1280, 1024)), QSize(1280, 900));
    EXPECT_EQ(defaultWindowSize(QSize(1024, 700)), QSize(1024, 700));
    EXPECT_EQ(minimumWindowSize(QSize(1920, 1080)), QSize(980, 600));
    EXPECT_EQ(minimumWindowSize(QSize(800, 500)), QSize(800, 500));
}

TEST(ShellLogicTest, TheWindowInItsFrameFitsTheWorkArea) {
    const struct {
        const char* name;
        QSize available;
        QMargins frame;
        QSize size;
    } cases[] = {
        {"RoomToSpare", QSize(1920, 1048), QMargins(1, 24, 1, 1), QSize(1400, 900)},
        // A 1280 × 800 screen: the title bar and borders come off the window, not off the screen's edge.
        {"SmallScreen", QSize(1280, 800), QMargins(1, 24, 1, 1), QSize(1278, 775)},
        {"ExactFit", QSize(1402, 925), QMargins(1, 24, 1, 1), QSize(1400, 900)},
        {"TinyScreen", QSize(800, 500), QMargins(4, 30, 4, 4), QSize(792, 466)},
        {"FrameLargerThanScreen", QSize(20, 20), QMargins(15, 15, 15, 15), QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultWindowSize(c.available, c.frame), c.size);
    }
}

TEST(ShellLogicTest, NoticeBarsPutTheNoticeAboveTheStoreError) {
    EXPECT_TRUE(noticeBars(std::nullopt, std::nullopt).empty());
    const std::vector<NoticeBarContent> both = noticeBars("Moved.", "Could not save “A”: disk full");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], (NoticeBarContent{"Moved.", false}));
    EXPECT_EQ(both[1], (NoticeBarContent{"Could not save “A”: disk full", true}));
    EXPECT_EQ(noticeBars(std::nullopt, "E"), (std::vector<NoticeBarContent>{{"E", true}}));
}

TEST(ShellLogicTest, ThemeIsRememberedUnderItsLightness) {
    struct Case {
        const char* theme;
        SettingKey key;
    };
    // A key that names no theme (letter case counts) draws the dark palette and is remembered as dark.
    const Case cases[] = {{"midnight", SettingKey::darkTheme}, {"mist", SettingKey::lightTheme},
                          {"dark", SettingKey::darkTheme},     {"light", SettingKey::lightTheme},
                          {"Light", SettingKey::darkTheme},    {"", SettingKey::darkTheme}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(rememberedThemeSetting(c.theme), c.key);
    }
    testsupport::ViewTestKit kit;
    rememberTheme(kit.settings(), "mist");
    rememberTheme(kit.settings(), "midnight");
    EXPECT_EQ(kit.settings().lightTheme(), "mist");
    EXPECT_EQ(kit.settings().darkTheme(), "midnight");
}

TEST(HeaderLogicTest, ThemeToggleGoesToTheRememberedOtherTheme) {
    EXPECT_EQ(themeToggle("light", "dark", "light"), (ThemeToggle{"moon", "Switch to dark theme", "dark"}));
    EXPECT_EQ(themeToggle("mist", "midnight", "mist"),
              (ThemeToggle{"moon", "Switch to dark theme", "midnight"}));
    EXPECT_EQ(themeToggle("dark", "dark", "light"),
              (ThemeToggle{"sun.max", "Switch to light theme", "light"}));
    EXPECT_EQ(themeToggle("midnight", "midnight", "mist"),
              (ThemeToggle{"sun.max", "Switch to light theme", "mist"}));
    EXPECT_EQ(themeToggle("nonsense", "dark", "light").nextTheme, "light");
}

TEST(HeaderLogicTest, ReadinessPillTexts) {
    EXPECT_EQ(readinessPill(true),
              (ReadinessText{"Vantrel is ready", "Recording and running are allowed.", false}));
    EXPECT_EQ(
        readinessPill(false),
        (ReadinessText{"Permissions needed", "Allow Accessibility and Input Monitoring in Settings.", true}));
}

TEST(HeaderLogicTest, EditorHeaderControlsFollowBusyAndHistory) {
    struct Case {
        const char* name;
        EditorHeaderInput input;
        EditorHeaderControls expected;
    };
    // Fields: home, record, undo, redo, switch, menu, showsStop, run.
    const Case cases[] = {
        {"IdleWithHistoryAndSteps",
         {false, false, true, true, true},
         {true, true, true, true, true, true, false, true}},
        {"IdleNoUndoNoRedo",
         {false, false, false, false, true},
         {true, true, false, false, true, true, false, true}},
        {"IdleWithoutSteps",
         {false, false, true, false, false},
         {true, true, true, false, true, true, false, false}},
        {"Running", {true, true, true, true, true}, {false, false, false, false, false, false, true, false}},
        {"Recording",
         {true, false, true, true, true},
         {false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editorHeaderControls(c.input), c.expected);
    }
}

TEST(HeaderLogicTest, CommittedNameTrimsSpacesAndTabsAndRefusesEmptyOrUnchanged) {
    struct Case {
        const char* name;
        const char* draft;
        const char* stored;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Plain", "Invoices", "Old", "Invoices"},
        {"SurroundingSpaces", "  Invoices  ", "Old", "Invoices"},
        {"Tabs", "\tInvoices\t", "Old", "Invoices"},
        {"NoBreakSpace", "\u00A0Invoices", "Old", "Invoices"},
        {"InnerSpacesKept", " A  B ", "Old", "A  B"},
        {"LineBreakKept", "Invoices\n", "Old", "Invoices\n"},
        {"Empty", "", "Old", std::nullopt},
        {"Blank", " \t ", "Old", std::nullopt},
        {"Unchanged", "Old", "Old", std::nullopt},
        {"UnchangedAfterTrim", " Old ", "Old", std::nullopt},
        {"CaseChangeIsARename", "old", "Old", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(committedName(c.draft, c.stored), c.expected);
    }
}

TEST(HeaderLogicTest, WorkspaceSwitchAndItsKnob) {
    EXPECT_EQ(workspaceSwitchLook(true), (WorkspaceSwitchLook{VantrelMode::lite, "Switch to Lite"}));
    EXPECT_EQ(workspaceSwitchLook(false), (WorkspaceSwitchLook{VantrelMode::pro, "Switch to Advanced"}));
    const QRectF capsule(10, 20, 32, 18);
    EXPECT_EQ(workspaceKnobRect(capsule, 0), QRectF(13, 23, 12, 12));
    EXPECT_EQ(workspaceKnobRect(capsule, 1), QRectF(27, 23, 12, 12));
    EXPECT_EQ(workspaceKnobRect(capsule, 0.5), QRectF(20, 23, 12, 12));
    EXPECT_EQ(workspaceKnobRect(capsule, 2), workspaceKnobRect(capsule, 1));
    EXPECT_EQ(workspaceKnobRect(capsule, -1), workspaceKnobRect(capsule, 0));
}

} // namespace
} // namespace vantrel
