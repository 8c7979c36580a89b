// Support/Paths.cpp: tilde expansion and lexical path normalisation for path properties.
#include "VantrelCore/Support/Paths.h"

#include "VantrelCore/Support/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vantrel {

namespace {

// The password-database home folder of a user (the current one when `name` is empty); empty when
// there is no such user.
[[nodiscard]] std::string passwordHome(const std::string& name) {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int status = name.empty()
                               ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                               : getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (status == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || found == nullptr || found->pw_dir == nullptr) return {};
        return found->pw_dir;
    }
}

[[nodiscard]] std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() >= (1u << 20)) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

} // namespace

std::string homeFolder() {
    // Read under the environment lock: a get_env step may be setting a variable on another thread.
    if (std::optional<std::string> home = getEnvironment("HOME"); home && !home->empty()) return *home;
    std::string home = passwordHome({});
    return home.empty() ? "/" : home;
}

std::string expandTilde(std::string_view path) {
    if (path.empty() || path.front() != '~') return std::string(path);
    const std::size_t slash = path.find('/');
    const std::string_view user =
        path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    const std::string home = user.empty() ? homeFolder() : passwordHome(std::string(user));
    if (home.empty()) return std::string(path); // an unknown user: the text is an ordinary name
    std::string expanded = home;
    if (!rest.empty() && !expanded.empty() && expanded.back() == '/') expanded.pop_back();
    expanded += rest;
    return expanded;
}

std::string standardizedPath(std::string_view path) {
    if (path.empty()) return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == ".") {
            // repeated separators and "." add nothing
        } else if (component == "..") {
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (!absolute) {
                components.push_back(component); // a relative path may climb above its start
            }
        } else {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string_view component : components) {
        if (absolute || !result.empty()) result.push_back('/');
        result.append(component);
    }
    if (result.empty()) return absolute ? "/" : ".";
    return result;
}

std::string resolvedPath(std::string_view path) {
    std::string expanded = expandTilde(path);
    if (expanded.empty() || expanded.front() != '/') expanded = currentFolder() + "/" + expanded;
    return standardizedPath(expanded);
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return {};
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string parentPath(std::string_view path) {
    const std::string standardized = standardizedPath(path);
    if (standardized == "/") return "/";
    const std::size_t slash = standardized.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return standardized.substr(0, slash);
}

} // namespace vantrel
