// Platform/X11/X11Workspace.h: the running applications of an X11 desktop, from the window manager's
// client list.
#pragma once

#include "Platform/Workspace.h"
#include "Platform/X11/DesktopEntry.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class X11Windows;
struct ClientWindow;

/// `Workspace` over EWMH. A running application is a local process of our user with at least one
/// managed top-level window (a window whose client machine is another host, or whose process belongs
/// to another user, is no one's here, so nothing acts on or signals a local process for it); regular
/// when one of its windows is a normal or dialog window. The bundle id and name come from the
/// matching XDG desktop entry (`applicationIdentity`), the order is that of the stacking list, bottom
/// first. Activation is `_NET_ACTIVE_WINDOW` on its topmost window; "active" means the active window is
/// the process's; "hidden" that every window of it is minimised. Quitting closes each window
/// (`_NET_CLOSE_WINDOW`) and signals SIGTERM only to a process without windows; forcing is SIGKILL,
/// both through a pidfd. Thread: any; `m_mutex` guards the processes seen and the entries.
class X11Workspace final : public Workspace {
public:
    /// `windows` may be null (no display): there are then no applications.
    X11Workspace(X11Windows* windows, std::int32_t ownPid);

    [[nodiscard]] std::vector<RunningApplication> runningApplications() override;
    [[nodiscard]] std::optional<RunningApplication> application(std::int32_t pid) override;
    [[nodiscard]] std::int32_t ownProcessId() override { return m_ownPid; }
    [[nodiscard]] std::optional<std::int32_t> processAt(Point point) override;
    /// Names a managed window as `ATSPIAccessibility::focusedWindow` does.
    [[nodiscard]] std::optional<WindowAtPoint> windowAt(Point point) override;
    [[nodiscard]] std::optional<Point> pointerLocation() override;
    [[nodiscard]] std::unique_ptr<RepaintWatch> watchRepaints() override;
    [[nodiscard]] std::optional<std::int32_t> focusedProcess() override;
    bool activate(std::int32_t pid) override;
    void unhide(std::int32_t pid) override;
    bool terminate(std::int32_t pid) override;
    bool forceTerminate(std::int32_t pid) override;
    [[nodiscard]] std::optional<std::string> applicationLocation(std::string_view bundleId) override;
    [[nodiscard]] std::optional<std::string> applicationLocationNamed(std::string_view name) override;
    [[nodiscard]] std::optional<RunningApplication> openApplication(const std::string& location,
                                                                    const std::vector<std::string>& arguments,
                                                                    bool activates) override;
    bool openURL(std::string_view url) override;

private:
    [[nodiscard]] std::vector<RunningApplication> describe(const std::vector<ClientWindow>& clients);
    [[nodiscard]] std::vector<DesktopEntry> entries();

    X11Windows* m_windows;
    std::int32_t m_ownPid;
    std::mutex m_mutex;
    std::map<std::int32_t, RunningApplication> m_seen;
    std::vector<DesktopEntry> m_entries;
    std::chrono::steady_clock::time_point m_entriesRead{};
};

/// The XDG desktop entries of the user's and the system's data folders (`XDG_DATA_HOME`, then
/// `XDG_DATA_DIRS`), the first of each id kept, in the folders' order and by id within a folder; ids
/// are the path below "applications" with "/" as "-" and without ".desktop".
[[nodiscard]] std::vector<DesktopEntry> installedDesktopEntries();

} // namespace vantrel
