// Tests of where the data folder is and of the private folders the stores create.
#include "App/VantrelPaths.h"

#include "App/Settings.h"

#include "AppTestHome.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using apptest::AppTestHome;

// Runs the rest of the test from another folder, so a path taken from the current folder shows.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
        : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_old); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_old;
};

TEST(VantrelPathsTest, TheDataFolderFollowsTheSettingThenTheXDGRule) {
    const AppTestHome home;
    std::filesystem::create_directories(home / "elsewhere");
    const CurrentFolder elsewhere(home / "elsewhere");
    struct Case {
        std::string name;
        std::optional<std::string> dataFolder; // the setting as written by hand
        std::optional<std::string> xdgDataHome;
        std::string expected;
    };
    const std::string standard = home.home() + "/.local/share/Orvo Vantrel";
    const std::vector<Case> cases = {
        {"XDGFolder", std::nullopt, home / "data", home / "data/Orvo Vantrel"},
        {"XDGUnset", std::nullopt, std::nullopt, standard},
        {"XDGEmpty", std::nullopt, std::string(), standard},
        {"XDGRelative", std::nullopt, std::string("data"), standard},
        {"SettingWithTilde", std::string("~/Automation"), home / "data", home.home() + "/Automation"},
        {"SettingAbsolute", std::string("/srv/orvo"), home / "data", "/srv/orvo"},
        {"SettingRelativeIsFromHome", std::string("Work/Robots"), home / "data",
         home.home() + "/Work/Robots"},
        {"SettingEmpty", std::string(), home / "data", home / "data/Orvo Vantrel"},
        {"SettingBlanksCountAsUnset", std::string("  \t "), home / "data", home / "data/Orvo Vantrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::EnvironmentValue xdg("XDG_DATA_HOME");
        if (c.xdgDataHome) {
            setEnvironment("XDG_DATA_HOME", *c.xdgDataHome);
        } else {
            testsupport::unsetEnvironment("XDG_DATA_HOME");
        }
        auto store = home.settingsStore();
        store->clear();
        if (c.dataFolder) {
            const std::string_view key = Settings::name(SettingKey::dataFolder);
            store->setValue(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                            QString::fromStdString(*c.dataFolder));
        }
        const Settings settings(std::move(store));
        EXPECT_EQ(VantrelPaths::root(settings), c.expected);
    }
}

TEST(VantrelPathsTest, MissingFoldersAreMadePrivateAndExistingOnesKeepTheirMode) {
    const AppTestHome home;
    const apptest::UmaskGuard umask(022);
    std::filesystem::create_directories(home / "shared");
    std::filesystem::permissions(home / "shared", std::filesystem::perms(0755));

    EXPECT_TRUE(VantrelPaths::makeFolders(home / "shared/one/two/three"));
    EXPECT_EQ(apptest::modeOf(home / "shared"), 0755);
    for (const char* made : {"shared/one", "shared/one/two", "shared/one/two/three"}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(apptest::modeOf(home / made), 0700);
    }
    EXPECT_TRUE(VantrelPaths::makeFolders(home / "shared/one/two/three")); // already there
}

TEST(VantrelPathsTest, AFolderCannotBeMadeBelowAFile) {
    const AppTestHome home;
    apptest::writeText(home / "plain", "not a folder");
    EXPECT_FALSE(VantrelPaths::makeFolders(home / "plain/inside"));
    EXPECT_FALSE(VantrelPaths::makeFolders(home / "plain"));
}

} // namespace
} // namespace vantrel
