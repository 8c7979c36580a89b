// Tests of the stored settings: defaults, immediate writes, values that do not read as their type, and
// where the settings file lives.
#include "App/Settings.h"

#include "AppTestHome.h"
#include <QtCore/QSettings>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {
namespace {

using apptest::AppTestHome;

using Value = std::variant<std::string, std::int64_t, bool>;

// One key as the rest of the application sees it: its reader, its writer and its default.
struct KeyCase {
    std::string name;
    SettingKey key;
    Value defaultValue;
    Value other;
    std::function<Value(const Settings&)> read;
    std::function<void(Settings&, const Value&)> write;
};

template <class T> std::function<void(Settings&, const Value&)> writer(void (Settings::*set)(T)) {
    return [set](Settings& settings, const Value& value) {
        if constexpr (std::is_same_v<T, std::string_view>) {
            (settings.*set)(std::get<std::string>(value));
        } else {
            (settings.*set)(std::get<std::remove_cvref_t<T>>(value));
        }
    };
}

std::vector<KeyCase> keyCases() {
    using S = Settings;
    return {
        {"theme", SettingKey::theme, std::string("dark"), std::string("solarized"),
         [](const S& s) { return Value(s.theme()); }, writer(&S::setTheme)},
        {"darkTheme", SettingKey::darkTheme, std::string("dark"), std::string("midnight"),
         [](const S& s) { return Value(s.darkTheme()); }, writer(&S::setDarkTheme)},
        {"lightTheme", SettingKey::lightTheme, std::string("light"), std::string("paper"),
         [](const S& s) { return Value(s.lightTheme()); }, writer(&S::setLightTheme)},
        {"hoverHelp", SettingKey::hoverHelp, false, true, [](const S& s) { return Value(s.hoverHelp()); },
         writer(&S::setHoverHelp)},
        {"defaultEditor", SettingKey::defaultEditor, std::string("lite"), std::string("last"),
         [](const S& s) { return Value(s.defaultEditor()); }, writer(&S::setDefaultEditor)},
        {"editorView", SettingKey::editorView, std::string("lite"), std::string("pro"),
         [](const S& s) { return Value(s.editorView()); }, writer(&S::setEditorView)},
        {"minimumStepGapMs", SettingKey::minimumStepGapMs, std::int64_t{100}, std::int64_t{0},
         [](const S& s) { return Value(s.minimumStepGapMs()); }, writer(&S::setMinimumStepGapMs)},
        {"maxGroupDepth", SettingKey::maxGroupDepth, std::int64_t{3}, std::int64_t{20},
         [](const S& s) { return Value(s.maxGroupDepth()); }, writer(&S::setMaxGroupDepth)},
        {"showRecordingToolbar", SettingKey::showRecordingToolbar, true, false,
         [](const S& s) { return Value(s.showRecordingToolbar()); }, writer(&S::setShowRecordingToolbar)},
        // Favourites are joined by commas, which the INI format would otherwise split into a list.
        {"favoriteActivities", SettingKey::favoriteActivities, std::string(""), std::string("click,if,log"),
         [](const S& s) { return Value(s.favoriteActivities()); }, writer(&S::setFavoriteActivities)},
    };
}

TEST(SettingsTest, EveryKeyHasOneStoredName) {
    const std::vector<std::pair<SettingKey, std::string>> expected = {
        {SettingKey::theme, "theme"},
        {SettingKey::darkTheme, "darkTheme"},
        {SettingKey::lightTheme, "lightTheme"},
        {SettingKey::hoverHelp, "hoverHelp"},
        {SettingKey::defaultEditor, "defaultEditor"},
        {SettingKey::editorView, "editorView"},
        {SettingKey::minimumStepGapMs, "minimumStepGapMs"},
        {SettingKey::maxGroupDepth, "maxGroupDepth"},
        {SettingKey::showRecordingToolbar, "showRecordingToolbar"},
        {SettingKey::favoriteActivities, "favoriteActivities"},
        {SettingKey::dataFolder, "dataFolder"},
    };
    for (const auto& [key, name] : expected)
        EXPECT_EQ(Settings::name(key), name);
}

TEST(SettingsTest, AbsentKeysReadTheirDefaultsAndWritesReachTheFileAtOnce) {
    const AppTestHome home;
    for (const KeyCase& c : keyCases()) {
        SCOPED_TRACE(c.name);
        Settings settings(home.settingsStore());
        EXPECT_EQ(c.read(settings), c.defaultValue);
        c.write(settings, c.other);
        EXPECT_EQ(c.read(settings), c.other);
        // A second store on the file (another writer, or the next start) reads the written value.
        const Settings again(home.settingsStore());
        EXPECT_EQ(c.read(again), c.other);
        EXPECT_NE(apptest::readText(home.settingsFile()).find(std::string(Settings::name(c.key)) + "="),
                  std::string::npos);
    }
    const Settings settings(home.settingsStore());
    EXPECT_EQ(settings.dataFolder(), std::nullopt);
}

TEST(SettingsTest, AWriteThroughOneObjectIsSeenByAnotherAtItsNextRead) {
    const AppTestHome home;
    Settings sheet(home.settingsStore());
    const Settings model(home.settingsStore());
    EXPECT_EQ(model.maxGroupDepth(), 3);
    sheet.setMaxGroupDepth(7);
    EXPECT_EQ(model.maxGroupDepth(), 7);
}

// Hand-edited files: a value that does not read as the key's type, or lies outside the key's range,
// reads as the default.
struct StoredCase {
    std::string name;
    std::string line;
    std::function<Value(const Settings&)> read;
    Value expected;
};

TEST(SettingsTest, StoredTextThatIsNotOfTheKeysTypeCountsAsAbsent) {
    const auto depth = [](const Settings& s) { return Value(s.maxGroupDepth()); };
    const auto gap = [](const Settings& s) { return Value(s.minimumStepGapMs()); };
    const auto help = [](const Settings& s) { return Value(s.hoverHelp()); };
    const auto toolbar = [](const Settings& s) { return Value(s.showRecordingToolbar()); };
    const auto favorites = [](const Settings& s) { return Value(s.favoriteActivities()); };
    const auto theme = [](const Settings& s) { return Value(s.theme()); };
    const std::string depthKey(Settings::name(SettingKey::maxGroupDepth));
    const std::string gapKey(Settings::name(SettingKey::minimumStepGapMs));
    const std::string helpKey(Settings::name(SettingKey::hoverHelp));
    const std::string toolbarKey(Settings::name(SettingKey::showRecordingToolbar));
    const std::string favoritesKey(Settings::name(SettingKey::favoriteActivities));
    const std::string themeKey(Settings::name(SettingKey::theme));
    const std::vector<StoredCase> cases = {
        {"DepthWord", depthKey + "=abc", depth, std::int64_t{3}},
        {"DepthEmpty", depthKey + "=", depth, std::int64_t{3}},
        {"DepthFraction", depthKey + "=2.5", depth, std::int64_t{3}},
        {"DepthZeroBelowRange", depthKey + "=0", depth, std::int64_t{3}},
        {"DepthAboveRange", depthKey + "=21", depth, std::int64_t{3}},
        {"DepthLowest", depthKey + "=1", depth, std::int64_t{1}},
        {"DepthWithSpaces", depthKey + "= 5 ", depth, std::int64_t{5}},
        {"GapNegative", gapKey + "=-1", gap, std::int64_t{100}},
        {"GapHighest", gapKey + "=60000", gap, std::int64_t{60000}},
        {"GapAboveRange", gapKey + "=60001", gap, std::int64_t{100}},
        {"GapExponent", gapKey + "=1e3", gap, std::int64_t{100}},
        {"HelpWord", helpKey + "=maybe", help, false},
        {"HelpCapitals", helpKey + "=TRUE", help, true},
        {"ToolbarOff", toolbarKey + "=false", toolbar, false},
        {"ToolbarNumber", toolbarKey + "=0", toolbar, false},
        {"ToolbarWord", toolbarKey + "=off", toolbar, true},
        {"FavoritesUnquotedCommas", favoritesKey + "=click,type", favorites, std::string("click,type")},
        {"ThemeAsList", themeKey + "=a,b", theme, std::string("a,b")},
        {"ThemeAsNumber", themeKey + "=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)", theme, std::string("dark")},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const AppTestHome home;
        apptest::writeText(home.settingsFile(), "[General]\n" + c.line + "\n");
        const Settings settings(home.settingsStore());
        EXPECT_EQ(c.read(settings), c.expected);
    }
}

TEST(SettingsTest, DataFolderIsReadAsWrittenByHand) {
    const AppTestHome home;
    apptest::writeText(home.settingsFile(), "[General]\n" +
                                                std::string(Settings::name(SettingKey::dataFolder)) +
                                                "=~/Automation\n");
    const Settings settings(home.settingsStore());
    EXPECT_EQ(settings.dataFolder(), "~/Automation");
}

TEST(SettingsTest, TheUserFileFollowsTheXDGRule) {
    const AppTestHome home;
    struct Case {
        std::string name;
        std::optional<std::string> variable;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Absolute", home / "config", home / "config/Orvo Vantrel/settings.ini"},
        {"Unset", std::nullopt, home.home() + "/.config/Orvo Vantrel/settings.ini"},
        {"Empty", std::string(), home.home() + "/.config/Orvo Vantrel/settings.ini"},
        {"Relative", std::string("config"), home.home() + "/.config/Orvo Vantrel/settings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::EnvironmentValue variable("XDG_CONFIG_HOME");
        if (c.variable) {
            setEnvironment("XDG_CONFIG_HOME", *c.variable);
        } else {
            testsupport::unsetEnvironment("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(Settings::userFilePath(), c.expected);
        EXPECT_EQ(Settings::openUserStore()->fileName().toStdString(), c.expected);
    }
}

TEST(SettingsTest, TheUserStoreIsAnINIFileWrittenAtOnce) {
    const AppTestHome home;
    Settings settings(Settings::openUserStore());
    settings.setEditorView("pro");
    const std::string line = std::string(Settings::name(SettingKey::editorView)) + "=pro";
    EXPECT_NE(apptest::readText(home / "config/Orvo Vantrel/settings.ini").find(line), std::string::npos);
}

} // namespace
} // namespace vantrel
