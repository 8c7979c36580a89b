// Support/Environment.cpp: the process environment, read and written under one lock.
#include "VantrelCore/Support/Environment.h"

#include <cstdlib>
#include <set>

extern char** environ;

namespace vantrel {

namespace {

// setenv refuses these; a NUL would silently cut the name short in the C interface.
bool isAcceptableName(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The variables set by `setOwnEnvironment`. Guarded by the environment's lock.
std::set<std::string, std::less<>>& ownNames() {
    static std::set<std::string, std::less<>> names;
    return names;
}

} // namespace

std::mutex& environmentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string> getEnvironment(std::string_view name) {
    if (!isAcceptableName(name)) return std::nullopt;
    const std::string key(name);
    std::lock_guard lock(environmentMutex());
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool setEnvironment(std::string_view name, std::string_view value) {
    if (!isAcceptableName(name)) return false;
    const std::string key(name);
    // A NUL cannot pass through setenv; the value is cut there as the C interface would.
    const std::string text(value.substr(0, value.find('\0')));
    std::lock_guard lock(environmentMutex());
    return ::setenv(key.c_str(), text.c_str(), 1) == 0;
}

void setOwnEnvironment(std::string_view name, std::string_view value) {
    if (!isAcceptableName(name)) return;
    const std::string key(name);
    const std::string text(value.substr(0, value.find('\0')));
    std::lock_guard lock(environmentMutex());
    if (std::getenv(key.c_str()) != nullptr) return;
    if (::setenv(key.c_str(), text.c_str(), 1) == 0) ownNames().insert(key);
}

std::vector<std::string> environmentSnapshot() {
    std::vector<std::string> entries;
    std::lock_guard lock(environmentMutex());
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (ownNames().contains(text.substr(0, text.find('=')))) continue;
        entries.emplace_back(text);
    }
    return entries;
}

} // namespace vantrel
