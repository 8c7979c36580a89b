// Tests of the settings dialog's pure rules: Save's validation in its order with its two messages,
// the zero-gap warning, what Save stores, and the version line.
#include "Views/Settings/SettingsLogic.h"

#include "App/Settings.h"
#include "TestSupport/ViewTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vantrel {
namespace {

constexpr const char* kGapMessage = "Minimum gap must be from 0 to 60000 ms.";
constexpr const char* kDepthMessage = "Group depth must be from 1 to 20.";

struct ValidationCase {
    const char* name;
    const char* gap;
    const char* depth;
    std::optional<std::int64_t> gapValue;   // when valid
    std::optional<std::int64_t> depthValue; // when valid
    const char* message;                    // when refused
};

TEST(SettingsLogicTest, SaveValidatesGapThenDepth) {
    const ValidationCase cases[] = {
        {"Defaults", "100", "3", 100, 3, nullptr},
        {"GapWithSpaces", " 250 ", "3", 250, 3, nullptr},
        {"GapWithTabAndNoBreakSpace", "\t250\u00A0", "3", 250, 3, nullptr},
        {"GapZero", "0", "3", 0, 3, nullptr},
        {"GapDoubleZero", "00", "3", 0, 3, nullptr},
        {"GapPlusZero", "+0", "3", 0, 3, nullptr},
        {"GapMinusZero", "-0", "3", 0, 3, nullptr},
        {"GapHighest", "60000", "3", 60000, 3, nullptr},
        {"GapLeadingPlus", "+500", "3", 500, 3, nullptr},
        {"GapEmpty", "", "3", {}, {}, kGapMessage},
        {"GapBlank", "   ", "3", {}, {}, kGapMessage},
        {"GapNegative", "-1", "3", {}, {}, kGapMessage},
        {"GapTooLarge", "60001", "3", {}, {}, kGapMessage},
        {"GapLetters", "12a", "3", {}, {}, kGapMessage},
        {"GapFraction", "1.5", "3", {}, {}, kGapMessage},
        {"GapInnerSpace", "1 0", "3", {}, {}, kGapMessage},
        {"GapLineBreak", "100\n", "3", {}, {}, kGapMessage},
        {"GapBeyond64Bits", "99999999999999999999", "3", {}, {}, kGapMessage},
        {"GapSignAlone", "+", "3", {}, {}, kGapMessage},
        {"DepthLowest", "100", "1", 100, 1, nullptr},
        {"DepthHighest", "100", "20", 100, 20, nullptr},
        {"DepthSpaces", "100", " 5 ", 100, 5, nullptr},
        {"DepthZero", "100", "0", {}, {}, kDepthMessage},
        {"DepthTwentyOne", "100", "21", {}, {}, kDepthMessage},
        {"DepthEmpty", "100", "", {}, {}, kDepthMessage},
        {"DepthLetters", "100", "three", {}, {}, kDepthMessage},
        {"BothWrongGivesTheGapMessage", "x", "0", {}, {}, kGapMessage},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsDrafts drafts;
        drafts.gap = c.gap;
        drafts.depth = c.depth;
        const auto result = validateDrafts(drafts);
        if (c.message) {
            ASSERT_TRUE(std::holds_alternative<SettingsError>(result));
            EXPECT_EQ(std::get<SettingsError>(result).message, c.message);
        } else {
            ASSERT_TRUE(std::holds_alternative<ValidatedSettings>(result));
            EXPECT_EQ(std::get<ValidatedSettings>(result).minimumStepGapMs, *c.gapValue);
            EXPECT_EQ(std::get<ValidatedSettings>(result).maxGroupDepth, *c.depthValue);
        }
    }
}

TEST(SettingsLogicTest, ZeroGapWarning) {
    struct Case {
        const char* gap;
        bool warns;
    };
    const Case cases[] = {{"0", true},   {" 0 ", true}, {"\t0", true}, {"00", false},
                          {"+0", false}, {"-0", false}, {"10", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(showsZeroGapWarning(c.gap), c.warns);
    }
}

TEST(SettingsLogicTest, DraftsStartFromTheStoredValuesAndSaveStoresEveryDraft) {
    testsupport::ViewTestKit kit;
    Settings& settings = kit.settings();
    EXPECT_EQ(draftsFromSettings(settings), SettingsDrafts{});
    settings.setMinimumStepGapMs(250);
    settings.setMaxGroupDepth(7);
    settings.setTheme("sage");
    SettingsDrafts drafts = draftsFromSettings(settings);
    EXPECT_EQ(drafts.gap, "250");
    EXPECT_EQ(drafts.depth, "7");
    EXPECT_EQ(drafts.theme, "sage");

    drafts.theme = "mist";
    const auto result = validateDrafts(drafts);
    ASSERT_TRUE(std::holds_alternative<ValidatedSettings>(result));
    storeSettings(settings, std::get<ValidatedSettings>(result));
    EXPECT_EQ(settings.theme(), "mist");
    EXPECT_EQ(settings.minimumStepGapMs(), 250);
    EXPECT_EQ(settings.maxGroupDepth(), 7);
    EXPECT_EQ(settings.defaultEditor(), "lite");
    EXPECT_TRUE(settings.showRecordingToolbar());
}

TEST(SettingsLogicTest, EditorChoicesInOrder) {
    ASSERT_EQ(editorChoices().size(), 3u);
    EXPECT_EQ(editorChoices()[0].title, "Lite");
    EXPECT_EQ(editorChoices()[0].value, "lite");
    EXPECT_EQ(editorChoices()[1].title, "Advanced");
    EXPECT_EQ(editorChoices()[1].value, "pro");
    EXPECT_EQ(editorChoices()[2].title, "Last used");
    EXPECT_EQ(editorChoices()[2].value, "last");
}

TEST(SettingsLogicTest, ThemeGridColumnsAreAtLeast130Wide) {
    EXPECT_EQ(themeGridColumns(412), 3); // the dialog's 460 less its padding
    EXPECT_EQ(themeGridColumns(130), 1);
    EXPECT_EQ(themeGridColumns(267), 1);
    EXPECT_EQ(themeGridColumns(268), 2);
    EXPECT_EQ(themeGridColumns(0), 1);
}

TEST(SettingsLogicTest, DialogHeightFitsTheWorkAreaBelowTheFrame) {
    struct Case {
        const char* name;
        int content, workArea, frame, minimum, height;
    };
    const Case cases[] = {
        {"ShortContentKeeps640", 500, 1080, 30, 300, 640},
        {"TallContentShownWhole", 720, 1080, 30, 300, 720},
        {"TallContentCutToTheWorkArea", 900, 800, 30, 300, 770},
        {"640CutToASmallScreen", 500, 600, 40, 300, 560},
        {"NeverBelowTheMinimum", 900, 300, 40, 320, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settingsDialogHeight(c.content, c.workArea, c.frame, c.minimum), c.height);
    }
}

TEST(SettingsLogicTest, VersionLine) {
    EXPECT_EQ(versionLine("1.4.2", "57"), "Orvo Vantrel 1.4.2 (57) \u00B7 Local workspace");
    EXPECT_EQ(versionLine("", ""), "Orvo Vantrel 0.1.0 (1) \u00B7 Local workspace");
    EXPECT_EQ(versionLine("", "9"), "Orvo Vantrel 0.1.0 (9) \u00B7 Local workspace");
    // This build: the project's version and the default build number.
    EXPECT_EQ(applicationVersionLine(), "Orvo Vantrel 0.1 (1) \u00B7 Local workspace");
}

} // namespace
} // namespace vantrel
