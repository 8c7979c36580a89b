// Support/ProgramSearch.cpp: the program search over PATH and the fixed folders.
#include "VantrelCore/Support/ProgramSearch.h"

#include "VantrelCore/Support/Environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vantrel {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The absolute entries of a PATH value, in order; empty and relative entries would make the lookup
// depend on the working folder.
std::vector<std::string> absoluteEntries(std::string_view path) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t colon = std::min(path.find(':', start), path.size());
        const std::string_view entry = path.substr(start, colon - start);
        if (!entry.empty() && entry.front() == '/') entries.emplace_back(entry);
        start = colon + 1;
    }
    return entries;
}

} // namespace

std::optional<std::string> findProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> folders = absoluteEntries(getEnvironment("PATH").value_or(""));
    folders.insert(folders.end(), kProgramFolders.begin(), kProgramFolders.end());
    for (const std::string& folder : folders) {
        std::string path = folder;
        if (path.back() != '/') path += '/';
        path += name;
        if (isExecutableFile(path)) return path;
    }
    return std::nullopt;
}

std::string programSearchPath(std::string_view path) {
    std::string joined;
    for (const std::string& entry : absoluteEntries(path)) {
        joined += entry;
        joined += ':';
    }
    for (std::string_view folder : kProgramFolders) {
        joined += folder;
        joined += ':';
    }
    joined.pop_back();
    return joined;
}

} // namespace vantrel
