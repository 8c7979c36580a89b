// Platform/X11/X11Workspace.cpp: applications from the client list, activation, quitting and launching.
#include "Platform/X11/X11Workspace.h"

#include "Platform/X11/DefaultHandler.h"
#include "Platform/X11/ProcessControl.h"
#include "Platform/X11/X11RepaintWatch.h"
#include "Platform/X11/X11Windows.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace vantrel {

namespace {

// Entries are read again at most this often: installing an application is rare, asking is frequent.
constexpr auto kEntriesRefresh = std::chrono::seconds(5);

[[nodiscard]] std::string executableOf(std::int32_t pid) {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : path.string();
}

// A process that has ended, or only waits to be reaped, is no longer running.
[[nodiscard]] bool isAlive(std::int32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

[[nodiscard]] std::vector<std::string> dataFolders() {
    std::vector<std::string> folders;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home != nullptr && *home == '/') {
        folders.emplace_back(home);
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user == '/') {
        folders.push_back(std::string(user) + "/.local/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/') folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

} // namespace

std::vector<DesktopEntry> installedDesktopEntries() {
    std::vector<DesktopEntry> entries;
    std::set<std::string> ids;
    for (const std::string& folder : dataFolders()) {
        const std::filesystem::path applications = std::filesystem::path(folder) / "applications";
        // A folder lists its files in no set order; by id, a name that several entries share finds the
        // same one on every machine.
        std::vector<std::pair<std::string, std::string>> found;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(applications, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(error)) continue;
            std::string id = path.lexically_relative(applications).replace_extension().string();
            std::replace(id.begin(), id.end(), '/', '-');
            found.emplace_back(std::move(id), path.string());
        }
        std::sort(found.begin(), found.end());
        for (auto& [id, path] : found) {
            if (!ids.insert(id).second) continue;
            if (auto entry = DesktopEntry::read(path, id)) entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

X11Workspace::X11Workspace(X11Windows* windows, std::int32_t ownPid)
    : m_windows(windows)
    , m_ownPid(ownPid) {}

std::vector<DesktopEntry> X11Workspace::entries() {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_entriesRead == std::chrono::steady_clock::time_point{} || now - m_entriesRead > kEntriesRefresh) {
        m_entries = installedDesktopEntries();
        m_entriesRead = now;
    }
    return m_entries;
}

std::vector<RunningApplication> X11Workspace::describe(const std::vector<ClientWindow>& clients) {
    // Active is where keys go: a window the window manager has named active but whose application has
    // not yet taken the input focus would let the next keys reach the window before it.
    const auto active = m_windows != nullptr ? m_windows->keyboardWindow() : std::nullopt;
    const std::vector<DesktopEntry> known = entries();
    std::vector<RunningApplication> applications;
    for (const ClientWindow& window : clients) {
        if (!window.pid) continue;
        auto existing = std::find_if(applications.begin(), applications.end(),
                                     [&](const RunningApplication& a) { return a.pid == *window.pid; });
        if (existing == applications.end()) {
            RunningApplication application;
            application.pid = *window.pid;
            const std::string executable = executableOf(application.pid);
            const ApplicationIdentity identity =
                applicationIdentity(known, window.wmClass, executable, std::nullopt);
            application.bundleId = identity.bundleId;
            application.name = identity.name;
            if (!executable.empty())
                application.executableName = std::filesystem::path(executable).filename().string();
            application.isFinishedLaunching = true;
            application.isHidden = true;
            applications.push_back(std::move(application));
            existing = std::prev(applications.end());
        }
        existing->isRegular = existing->isRegular || window.isRegular;
        existing->isActive = existing->isActive || active == window.id;
        existing->isHidden = existing->isHidden && window.isMinimized;
    }
    std::lock_guard lock(m_mutex);
    for (const RunningApplication& application : applications)
        m_seen[application.pid] = application;
    return applications;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    if (m_windows == nullptr) return {};
    return describe(m_windows->clients());
}

std::optional<RunningApplication> X11Workspace::application(std::int32_t pid) {
    for (RunningApplication& application : runningApplications()) {
        if (application.pid == pid) return std::move(application);
    }
    std::lock_guard lock(m_mutex);
    const auto seen = m_seen.find(pid);
    if (seen == m_seen.end()) return std::nullopt;
    RunningApplication application = seen->second;
    // Still running without a window (starting, or between windows): not finished launching.
    if (isAlive(pid)) {
        application.isFinishedLaunching = false;
        application.isActive = false;
        return application;
    }
    application.isTerminated = true;
    application.isActive = false;
    return application;
}

std::optional<std::int32_t> X11Workspace::processAt(Point point) {
    const auto window = windowAt(point);
    if (!window) return std::nullopt;
    return window->pid;
}

std::optional<WindowAtPoint> X11Workspace::windowAt(Point point) {
    if (m_windows == nullptr) return std::nullopt;
    // An open menu lies over the windows below it, its own application's and others'.
    const auto window = m_windows->windowAt(point);
    if (!window) return std::nullopt;
    return WindowAtPoint{std::to_string(window->id), window->pid, window->isPopup};
}

std::optional<Point> X11Workspace::pointerLocation() {
    if (m_windows == nullptr) return std::nullopt;
    return m_windows->pointer();
}

std::unique_ptr<RepaintWatch> X11Workspace::watchRepaints() {
    if (m_windows == nullptr) return nullptr;
    return X11RepaintWatch::connect();
}

std::optional<std::int32_t> X11Workspace::focusedProcess() {
    if (m_windows == nullptr) return std::nullopt;
    const auto active = m_windows->keyboardWindow();
    if (!active) return std::nullopt;
    for (const ClientWindow& window : m_windows->clients()) {
        if (window.id == *active) return window.pid;
    }
    return std::nullopt;
}

bool X11Workspace::activate(std::int32_t pid) {
    if (m_windows == nullptr) return false;
    const auto clients = m_windows->clients();
    for (auto window = clients.rbegin(); window != clients.rend(); ++window) {
        if (window->pid == pid) return m_windows->activate(window->id);
    }
    return false;
}

void X11Workspace::unhide(std::int32_t pid) {
    if (m_windows == nullptr) return;
    for (const ClientWindow& window : m_windows->clients()) {
        if (window.pid == pid && window.isMinimized) (void)m_windows->activate(window.id);
    }
}

bool X11Workspace::terminate(std::int32_t pid) {
    bool asked = false;
    if (m_windows != nullptr) {
        for (const ClientWindow& window : m_windows->clients()) {
            if (window.pid == pid) asked = m_windows->close(window.id) || asked;
        }
    }
    if (asked) return true;
    const auto handle = ProcessHandle::open(pid);
    return handle && handle->signal(SIGTERM);
}

bool X11Workspace::forceTerminate(std::int32_t pid) {
    const auto handle = ProcessHandle::open(pid);
    return handle && handle->signal(SIGKILL);
}

std::optional<std::string> X11Workspace::applicationLocation(std::string_view bundleId) {
    for (const DesktopEntry& entry : entries()) {
        if (entry.id == bundleId) return entry.path;
    }
    return std::nullopt;
}

std::optional<std::string> X11Workspace::applicationLocationNamed(std::string_view name) {
    const std::vector<DesktopEntry> known = entries();
    if (const DesktopEntry* entry = entryNamed(known, name)) return entry->path;
    return std::nullopt;
}

std::optional<RunningApplication>
X11Workspace::openApplication(const std::string& location, const std::vector<std::string>& arguments, bool) {
    const auto pid = launchApplication(location, arguments);
    if (!pid) return std::nullopt;
    RunningApplication application;
    application.pid = *pid;
    const std::string executable = executableOf(*pid);
    if (!executable.empty())
        application.executableName = std::filesystem::path(executable).filename().string();
    std::lock_guard lock(m_mutex);
    m_seen[*pid] = application;
    return application;
}

bool X11Workspace::openURL(std::string_view url) {
    return openWithDefaultHandler(url);
}

} // namespace vantrel
