// WebDriver/BrowserProfile.cpp: the browser table, the driver choice with its fallback, the capabilities and
// the user's download folder on Linux.
#include "VantrelCore/WebDriver/BrowserProfile.h"

#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace vantrel {

namespace {

using Port = BrowserDriver::PortArgument;

// Safari keeps its entry so that asking for it is not an unknown browser: it falls back like a missing
// driver.
constexpr std::array kDrivers = {
    BrowserDriver{"safari", "safaridriver", Port::separate, false},
    BrowserDriver{"chrome", "chromedriver", Port::joined, true},
    BrowserDriver{"brave", "chromedriver", Port::joined, true},
    BrowserDriver{"edge", "msedgedriver", Port::joined, true},
    BrowserDriver{"firefox", "geckodriver", Port::separate, true},
};

// Far more than any real user-dirs.dirs holds; a larger file is not one.
constexpr std::size_t kUserDirsLimit = 64 * 1024;

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

JSONValue::Array textArray(const std::vector<std::string_view>& texts) {
    JSONValue::Array array;
    for (std::string_view text : texts)
        array.emplace_back(text);
    return array;
}

// The value of a user-dirs.dirs line: a double-quoted shell word holding "$HOME" or "$HOME/..." or an
// absolute path, with backslash escapes. Nothing for any other form.
std::optional<std::string> userDirValue(std::string_view quoted, std::string_view home) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string value;
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    for (std::size_t index = 0; index < inner.size(); ++index) {
        if (inner[index] == '\\' && index + 1 < inner.size()) ++index;
        value += inner[index];
    }
    if (value == "$HOME" || value.starts_with("$HOME/")) {
        value = std::string(home) + value.substr(5);
    } else if (!value.starts_with('/')) {
        return std::nullopt;
    }
    return standardizedPath(value);
}

} // namespace

std::vector<std::string> BrowserDriver::arguments(int port) const {
    const std::string number = std::to_string(port);
    if (portArgument == PortArgument::separate) return {"--port", number};
    return {"--port=" + number};
}

const BrowserDriver* BrowserProfile::driver(std::string_view browser) {
    for (const BrowserDriver& entry : kDrivers) {
        if (entry.browser == browser) return &entry;
    }
    return nullptr;
}

BrowserProfile::DriverChoice BrowserProfile::chooseDriver(std::string_view browser,
                                                          std::string_view driverPath,
                                                          const ProgramLookup& find) {
    const BrowserDriver* requested = driver(browser);
    if (requested != nullptr && requested->existsHere) {
        std::optional<std::string> path = driverPath.empty()
                                              ? find(requested->program)
                                              : std::optional<std::string>(expandTilde(driverPath));
        if (path && isExecutableFile(*path)) return {std::string(browser), requested, std::move(path), {}};
    }
    const BrowserDriver* fallback = driver(kFallbackBrowser);
    DriverChoice choice{std::string(kFallbackBrowser), fallback, find(fallback->program), {}};
    const std::string_view missing = requested != nullptr ? requested->program : fallback->program;
    choice.notice = std::string(missing) + " is not installed; using Chrome instead.";
    return choice;
}

JSONObject BrowserProfile::capabilities(std::string_view browser, bool incognito, bool headless,
                                        std::string_view browserPath, std::string_view downloadFolder) {
    const bool isFirefox = browser == "firefox";
    const bool isEdge = browser == "edge";
    std::vector<std::string_view> arguments;
    if (incognito) arguments.push_back(isFirefox ? "-private" : isEdge ? "--inprivate" : "--incognito");
    if (headless) arguments.push_back(isFirefox ? "-headless" : "--headless=new");

    JSONObject prefs;
    if (isFirefox) {
        prefs.set("browser.download.folderList", 2);
        prefs.set("browser.download.dir", downloadFolder);
    } else {
        prefs.set("download.default_directory", downloadFolder);
        prefs.set("download.prompt_for_download", false);
    }

    JSONObject options{{"args", textArray(arguments)}, {"prefs", std::move(prefs)}};
    if (!browserPath.empty()) {
        // Firefox's driver is handed the path as written, as it always has been.
        options.set("binary", isFirefox ? std::string(browserPath) : expandTilde(browserPath));
    } else if (browser == "brave") {
        options.set("binary", kBraveBinary);
    }

    const std::string_view name = isFirefox ? "firefox" : isEdge ? "MicrosoftEdge" : "chrome";
    const std::string_view optionsKey = isFirefox ? "moz:firefoxOptions"
                                        : isEdge  ? "ms:edgeOptions"
                                                  : "goog:chromeOptions";
    return JSONObject{{"browserName", name}, {std::string(optionsKey), std::move(options)}};
}

std::optional<std::string> BrowserProfile::downloadDirFromUserDirs(std::string_view text,
                                                                   std::string_view home) {
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimWhitespace(text.substr(start, end - start));
        start = end + 1;
        // As in the shell that the file is written for, a later line wins.
        if (line.starts_with(key)) found = userDirValue(line.substr(key.size()), home);
    }
    if (found && *found == standardizedPath(home)) return std::nullopt;
    return found;
}

std::string BrowserProfile::downloadsFolder() {
    const std::string home = homeFolder();
    std::string config = getEnvironment("XDG_CONFIG_HOME").value_or("");
    if (!config.starts_with('/')) config = home + "/.config";
    if (const auto text = readRegularFile(config + "/user-dirs.dirs", kUserDirsLimit);
        text && text->size() <= kUserDirsLimit) {
        if (std::optional<std::string> folder = downloadDirFromUserDirs(*text, home))
            return std::move(*folder);
    }
    return standardizedPath(home + "/Downloads");
}

} // namespace vantrel
