// Platform/Workspace.h: the running applications of the desktop and the window system's view of them.
#pragma once

#include "Platform/RepaintWatch.h"
#include "VantrelCore/Recording/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One running application as the workspace reports it at the moment of asking.
struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleId;       // the desktop file id on this platform
    std::optional<std::string> name;           // the name shown to the user
    std::optional<std::string> executableName; // last path component of the executable
    bool isRegular = false;                    // shows windows and is offered in the task switcher
    bool isActive = false;                     // owns the active window
    bool isHidden = false;
    bool isFinishedLaunching = false;
    bool isTerminated = false;
    bool operator==(const RunningApplication&) const = default;
};

/// The window on top at a screen point, as the window system told when asked.
struct WindowAtPoint {
    /// Its name for `AccessibilityTree::elementAt`, the same as `AccessibilityTree::focusedWindow` gives
    /// it, for as long as it is open.
    std::string window;
    /// The process that owns it; absent when unknown.
    std::optional<std::int32_t> pid;
    /// A window the window manager does not manage (an open menu, a tooltip).
    bool isPopup = false;
    bool operator==(const WindowAtPoint&) const = default;
};

/// The applications running on the desktop, their activation and termination, opening applications
/// and URLs, and which process owns a window, as the window system knows it (never through the
/// accessibility tree, so that asking never waits for an application). Thread: any.
class Workspace {
public:
    Workspace() = default;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    virtual ~Workspace() = default;

    /// The running applications in the workspace's own order; ended ones are not listed.
    [[nodiscard]] virtual std::vector<RunningApplication> runningApplications() = 0;
    /// The current state of one application; absent when no such process was ever seen. An ended
    /// application reports `isTerminated`.
    [[nodiscard]] virtual std::optional<RunningApplication> application(std::int32_t pid) = 0;
    /// The process of this program.
    [[nodiscard]] virtual std::int32_t ownProcessId() = 0;
    /// The process owning the top-level window under the screen point, an open menu's included; absent
    /// when none is there.
    [[nodiscard]] virtual std::optional<std::int32_t> processAt(Point point) = 0;
    /// The window on top at the screen point: one the window manager does not manage (an open menu, a
    /// tooltip) when it lies there and its process is known, else the managed window there (the one
    /// `processAt` names); absent when none is there or the window system cannot tell (the default).
    /// Asked of the window system alone, as quickly as `processAt`.
    [[nodiscard]] virtual std::optional<WindowAtPoint> windowAt(Point point) {
        (void)point;
        return std::nullopt;
    }
    /// The process owning the window that has the keyboard focus; absent when none has it.
    [[nodiscard]] virtual std::optional<std::int32_t> focusedProcess() = 0;
    /// Where the user's pointer is now, asked of the window system (never of an application); absent
    /// when it cannot tell.
    [[nodiscard]] virtual std::optional<Point> pointerLocation() { return std::nullopt; }
    /// Watches the drawing on the screen while the object lives; nothing when the window system cannot
    /// tell.
    [[nodiscard]] virtual std::unique_ptr<RepaintWatch> watchRepaints() { return nullptr; }

    /// Asks the application to come to the front; false when the request could not be made. The
    /// application may become active later, or not at all.
    virtual bool activate(std::int32_t pid) = 0;
    virtual void unhide(std::int32_t pid) = 0;
    /// Asks the application to quit (it may refuse or ask the user); false when it could not be asked.
    virtual bool terminate(std::int32_t pid) = 0;
    /// Ends the application without asking it.
    virtual bool forceTerminate(std::int32_t pid) = 0;

    /// Where the application with this id is installed; absent when unknown.
    [[nodiscard]] virtual std::optional<std::string> applicationLocation(std::string_view bundleId) = 0;
    /// Where the application shown to the user under this name (ignoring case) is installed, or else one
    /// whose kind has this name (the desktop's "Text Editor"); absent when none.
    [[nodiscard]] virtual std::optional<std::string> applicationLocationNamed(std::string_view name) = 0;
    /// Starts the application at the location with the arguments, bringing it to the front when
    /// `activates`, and reports it once it runs; absent when it cannot be started (the caller names the
    /// application as its user knows it, never by the location).
    [[nodiscard]] virtual std::optional<RunningApplication>
    openApplication(const std::string& location, const std::vector<std::string>& arguments,
                    bool activates) = 0;
    /// Opens the URL with its default application; false when the desktop refused it.
    virtual bool openURL(std::string_view url) = 0;
};

} // namespace vantrel
