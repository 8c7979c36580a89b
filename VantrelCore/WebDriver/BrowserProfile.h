// WebDriver/BrowserProfile.h: what this platform answers for each browser: its driver program, where the
// driver is found, what happens when it is missing, the capabilities it is sent, and the download folder.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One browser name that a session can be started with, and the driver program that drives it.
/// Constant data. Thread: any.
struct BrowserDriver {
    /// How the driver program takes the port it listens on.
    enum class PortArgument {
        joined,   ///< one argument, "--port=" and the port
        separate, ///< "--port", then the port
    };

    std::string_view browser;
    std::string_view program;
    PortArgument portArgument = PortArgument::joined;
    /// False for a browser that cannot run on this platform at all: asking for it always falls back.
    bool existsHere = true;

    /// The driver's arguments for the port (written in decimal).
    [[nodiscard]] std::vector<std::string> arguments(int port) const;
};

/// The platform's answers about browsers. On Linux the default and the fallback browser is Chrome
/// (Debian's Chromium through chromedriver); Safari cannot run here. No state. Thread: any.
class BrowserProfile {
public:
    BrowserProfile() = delete;

    /// The browser of an empty name and of "default".
    static constexpr std::string_view kDefaultBrowser = "chrome";
    /// The browser used instead when the requested one's driver is missing.
    static constexpr std::string_view kFallbackBrowser = "chrome";
    /// Brave's program when the step names none.
    static constexpr std::string_view kBraveBinary = "/usr/bin/brave-browser";

    /// The driver entry of a lower-cased browser name; null for a name no entry has.
    [[nodiscard]] static const BrowserDriver* driver(std::string_view browser);

    /// Finds a program by name (ProcessTools::find, or a stand-in in tests).
    using ProgramLookup = std::function<std::optional<std::string>(std::string_view name)>;

    /// Which driver a start launches, and the notice it logs first, if any.
    struct DriverChoice {
        /// The effective browser: the requested one, or the fallback.
        std::string browser;
        const BrowserDriver* driver = nullptr;
        /// The program to launch; nothing when even the fallback's driver was not found (the launch
        /// then fails).
        std::optional<std::string> path;
        /// "<program> is not installed; using Chrome instead." after a fallback.
        std::optional<std::string> notice;
    };

    /// The driver of a known, lower-cased browser: `driverPath` (a leading "~" expanded) when not empty,
    /// else the driver program looked up by name. A browser that cannot run here, or a driver that is
    /// not found or is not an executable file, falls back to Chrome with a notice naming the missing
    /// driver program; the fallback's driver is looked up by name and not tested again.
    [[nodiscard]] static DriverChoice chooseDriver(std::string_view browser, std::string_view driverPath,
                                                   const ProgramLookup& find);

    /// The capabilities sent for a new session of the effective browser ("chrome", "brave", "edge" or
    /// "firefox"): "browserName" and the browser's options object with "args" (incognito, then headless
    /// switch), "prefs" (the download folder) and "binary" when `browserPath` is set (a leading "~"
    /// expanded except for Firefox) or, for Brave, `kBraveBinary`.
    [[nodiscard]] static JSONObject capabilities(std::string_view browser, bool incognito, bool headless,
                                                 std::string_view browserPath,
                                                 std::string_view downloadFolder);

    /// The user's download folder: XDG_DOWNLOAD_DIR of the user's `user-dirs.dirs` (in $XDG_CONFIG_HOME
    /// when that is an absolute path, else in ~/.config) when it names a folder other than the home folder
    /// itself, else ~/Downloads. Never fails; nothing is created.
    [[nodiscard]] static std::string downloadsFolder();

    /// The download folder named by the text of a `user-dirs.dirs` file, "$HOME" standing for `home`;
    /// nothing when the file does not name one (or names the home folder, which means none).
    [[nodiscard]] static std::optional<std::string> downloadDirFromUserDirs(std::string_view text,
                                                                            std::string_view home);
};

} // namespace vantrel
