// tests/WebDriver/BrowserProfileTest.cpp: the platform's browser answers: driver choice and fallback, the
// capabilities of each browser, and the user's download folder.
#include "VantrelCore/WebDriver/BrowserProfile.h"

#include "VantrelCore/Support/Paths.h"

#include "WebDriver/WebDriverTestSupport.h"
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace vantrel {
namespace {

using webdrivertest::Folder;
using webdrivertest::writeFile;

TEST(BrowserProfileTest, DriverChoiceAndFallback) {
    const Folder folder("orvo-profile-test-");
    const std::string executable = folder / "driver";
    const std::string plain = folder / "plain";
    writeFile(executable, "#!/bin/sh\n", 0755);
    writeFile(plain, "#!/bin/sh\n", 0644);
    // What a lookup by name finds on this stand-in machine.
    std::map<std::string, std::string, std::less<>> installed = {{"chromedriver", "/usr/bin/chromedriver"},
                                                                 {"geckodriver", executable}};
    const auto find = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = installed.find(name);
        return found != installed.end() ? std::optional<std::string>(found->second) : std::nullopt;
    };
    struct Case {
        std::string name;
        std::string browser;
        std::string driverPath;
        std::string effective;
        std::optional<std::string> path;
        std::optional<std::string> notice;
    };
    const std::string chrome = "/usr/bin/chromedriver";
    const std::string fallback = " is not installed; using Chrome instead.";
    const std::vector<Case> cases = {
        {"ChromeFound", "chrome", "", "chrome", chrome, std::nullopt},
        {"FirefoxFound", "firefox", "", "firefox", executable, std::nullopt},
        {"BraveUsesChromedriver", "brave", "", "brave", chrome, std::nullopt},
        {"EdgeMissing", "edge", "", "chrome", chrome, "msedgedriver" + fallback},
        {"SafariAlwaysFallsBack", "safari", "", "chrome", chrome, "safaridriver" + fallback},
        {"SafariEvenWithADriverPath", "safari", executable, "chrome", chrome, "safaridriver" + fallback},
        {"DriverPathReplacesTheLookup", "edge", executable, "edge", executable, std::nullopt},
        {"DriverPathNotExecutable", "firefox", plain, "chrome", chrome, "geckodriver" + fallback},
        {"DriverPathMissing", "chrome", folder / "missing", "chrome", chrome, "chromedriver" + fallback},
        {"DriverPathIsAFolder", "chrome", folder.path(), "chrome", chrome, "chromedriver" + fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BrowserProfile::DriverChoice choice =
            BrowserProfile::chooseDriver(c.browser, c.driverPath, find);
        EXPECT_EQ(choice.browser, c.effective);
        EXPECT_EQ(choice.driver, BrowserProfile::driver(c.effective == "brave" ? "brave" : c.effective));
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.notice, c.notice);
    }
    // Without chromedriver the fallback has no program; the start then fails to launch it.
    installed.erase("chromedriver");
    const BrowserProfile::DriverChoice none = BrowserProfile::chooseDriver("chrome", "", find);
    EXPECT_EQ(none.browser, "chrome");
    EXPECT_EQ(none.path, std::nullopt);
    EXPECT_EQ(none.notice, "chromedriver" + fallback);
}

TEST(BrowserProfileTest, DriverPathTildeIsExpanded) {
    const auto nothing = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    const Folder folder("orvo-profile-test-");
    // The home folder holds the driver under a name of its own.
    const std::string name = "orvo-driver-" + folder.path().substr(folder.path().rfind('/') + 1);
    const std::string inHome = homeFolder() + "/" + name;
    writeFile(inHome, "#!/bin/sh\n", 0755);
    const BrowserProfile::DriverChoice choice = BrowserProfile::chooseDriver("chrome", "~/" + name, nothing);
    ::unlink(inHome.c_str());
    EXPECT_EQ(choice.path, inHome);
    EXPECT_EQ(choice.notice, std::nullopt);
}

TEST(BrowserProfileTest, DriverArguments) {
    EXPECT_EQ(BrowserProfile::driver("chrome")->arguments(4444), std::vector<std::string>{"--port=4444"});
    EXPECT_EQ(BrowserProfile::driver("brave")->arguments(4444), std::vector<std::string>{"--port=4444"});
    EXPECT_EQ(BrowserProfile::driver("edge")->arguments(40001), std::vector<std::string>{"--port=40001"});
    EXPECT_EQ(BrowserProfile::driver("firefox")->arguments(4444),
              (std::vector<std::string>{"--port", "4444"}));
    EXPECT_EQ(BrowserProfile::driver("Chrome"), nullptr);
    EXPECT_EQ(BrowserProfile::driver("default"), nullptr);
}

TEST(BrowserProfileTest, CapabilitiesOfEachBrowser) {
    const std::string home = homeFolder();
    struct Case {
        std::string name;
        std::string browser;
        bool incognito;
        bool headless;
        std::string browserPath;
        std::string expected;
    };
    const std::string chromePrefs =
        R"("prefs":{"download.default_directory":"/dl","download.prompt_for_download":false})";
    const std::vector<Case> cases = {
        {"ChromePlain", "chrome", false, false, "",
         R"({"browserName":"chrome","goog:chromeOptions":{"args":[],)" + chromePrefs + "}}"},
        {"ChromeBoth", "chrome", true, true, "/opt/c/chrome",
         R"({"browserName":"chrome","goog:chromeOptions":{"args":["--incognito","--headless=new"],"binary":"/opt/c/chrome",)" +
             chromePrefs + "}}"},
        {"ChromeTildeExpanded", "chrome", false, true, "~/bin/chrome",
         R"({"browserName":"chrome","goog:chromeOptions":{"args":["--headless=new"],"binary":")" + home +
             R"(/bin/chrome",)" + chromePrefs + "}}"},
        {"BraveDefaultBinary", "brave", true, false, "",
         R"({"browserName":"chrome","goog:chromeOptions":{"args":["--incognito"],"binary":"/usr/bin/brave-browser",)" +
             chromePrefs + "}}"},
        {"BraveGivenBinary", "brave", false, false, "~/brave",
         R"({"browserName":"chrome","goog:chromeOptions":{"args":[],"binary":")" + home + R"(/brave",)" +
             chromePrefs + "}}"},
        {"EdgeBoth", "edge", true, true, "",
         R"({"browserName":"MicrosoftEdge","ms:edgeOptions":{"args":["--inprivate","--headless=new"],)" +
             chromePrefs + "}}"},
        {"EdgeTildeExpanded", "edge", false, false, "~/edge",
         R"({"browserName":"MicrosoftEdge","ms:edgeOptions":{"args":[],"binary":")" + home + R"(/edge",)" +
             chromePrefs + "}}"},
        {"FirefoxBothTildeKept", "firefox", true, true, "~/firefox",
         R"({"browserName":"firefox","moz:firefoxOptions":{"args":["-private","-headless"],"binary":"~/firefox",)"
         R"("prefs":{"browser.download.dir":"/dl","browser.download.folderList":2}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            JSONValue(BrowserProfile::capabilities(c.browser, c.incognito, c.headless, c.browserPath, "/dl"))
                .jsonText(),
            c.expected);
    }
}

TEST(BrowserProfileTest, DownloadFolderFromUserDirs) {
    struct Case {
        std::string name;
        std::string text;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"HomeRelative", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", "/home/ada/Fetched"},
        {"Absolute", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"/data/in\"\n", "/data/in"},
        {"CommentsAndSpaces",
         "# written by xdg-user-dirs-update\n  XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"  \n",
         "/home/ada/T\u00e9l\u00e9chargements"},
        {"Escaped", "XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n", "/home/ada/a \"b\" $c"},
        {"LaterLineWins", "XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n",
         "/home/ada/two"},
        {"HomeItselfMeansNone", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", std::nullopt},
        {"RelativeIsNotAllowed", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
        {"Unquoted", "XDG_DOWNLOAD_DIR=$HOME/x\n", std::nullopt},
        {"OtherVariableOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
        {"Empty", "", std::nullopt},
        {"NoFinalLineBreak", "XDG_DOWNLOAD_DIR=\"$HOME/x\"", "/home/ada/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrowserProfile::downloadDirFromUserDirs(c.text, "/home/ada"), c.expected);
    }
}

} // namespace
} // namespace vantrel
