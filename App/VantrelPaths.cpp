// App/VantrelPaths.cpp: the data folder rule, the XDG base folders and private folder creation.
#include "App/VantrelPaths.h"

#include "App/Settings.h"
#include "VantrelCore/Support/Environment.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

namespace vantrel {

namespace {

constexpr std::string_view kDataFolderName = "Orvo Vantrel";

// The home folder joined with a relative path.
std::string belowHomeFolder(std::string_view relative) {
    std::string home = homeFolder();
    if (!home.ends_with('/')) home += '/';
    return standardizedPath(home + std::string(relative));
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string VantrelPaths::root(const Settings& settings) {
    // A value of blanks only is what an emptied field of a hand-edited file looks like; it must not
    // become a folder named by blanks inside the home folder.
    if (const std::optional<std::string> chosen = settings.dataFolder(); chosen && !isBlank(*chosen)) {
        const std::string expanded = expandTilde(*chosen);
        // Relative to the home folder, never to wherever the application happened to be started.
        if (expanded.starts_with('/')) return expanded;
        return belowHomeFolder(expanded);
    }
    return xdgFolder("XDG_DATA_HOME", ".local/share") + "/" + std::string(kDataFolderName);
}

std::string VantrelPaths::xdgFolder(std::string_view variable, std::string_view belowHome) {
    if (const std::optional<std::string> value = getEnvironment(variable); value && value->starts_with('/')) {
        return standardizedPath(*value);
    }
    return belowHomeFolder(belowHome);
}

bool VantrelPaths::makeFolders(std::string_view pathText) {
    if (pathText.empty()) return false;
    const std::string path = standardizedPath(pathText);
    if (isFolder(path)) return true;
    // Each missing folder from the top down; an existing one (made by someone else meanwhile too) is
    // no failure, and its mode is left alone.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return isFolder(path);
}

} // namespace vantrel
