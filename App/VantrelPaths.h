// App/VantrelPaths.h: where the application keeps its projects, its run history and its settings.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

class Settings;

/// The folders of the application's own data. Static members only; every value is worked out afresh
/// at each call (nothing is cached), so a changed setting or environment shows at the next call.
/// Thread: any (reads the environment under its lock).
class VantrelPaths {
public:
    VantrelPaths() = delete;

    /// The data folder: the "dataFolder" setting when it holds more than white space (a leading "~"
    /// expanded; a relative path taken from the home folder, never from the current folder), else
    /// "Orvo Vantrel" in the user's data folder (`xdgFolder("XDG_DATA_HOME", ".local/share")`).
    /// The folder is not created here.
    [[nodiscard]] static std::string root(const Settings& settings);

    /// An XDG base folder: the variable's value when it is an absolute path, else the home folder
    /// joined with `belowHome` (an unset, empty or relative value is ignored, as the XDG rule says).
    [[nodiscard]] static std::string xdgFolder(std::string_view variable, std::string_view belowHome);

    /// Creates the folder and every missing folder above it, each with mode 0700 (the data is the
    /// user's alone); folders that exist are left as they are. True when the path is a folder
    /// afterwards (following links).
    static bool makeFolders(std::string_view path);
};

} // namespace vantrel
