// Platform/PermissionChecks.h: the desktop permissions the program depends on.
#pragma once

namespace vantrel {

/// Acting on and reading elements and posting input; listening to input; capturing the screen.
enum class Permission { accessibility, inputMonitoring, screenRecording };

/// Reads and requests permissions. Nothing is remembered: every read asks the desktop again.
/// Thread: the GUI thread.
class PermissionChecks {
public:
    PermissionChecks() = default;
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;
    virtual ~PermissionChecks() = default;

    /// Whether the permission is granted now; never asks the user.
    [[nodiscard]] virtual bool isGranted(Permission permission) = 0;
    /// Asks the desktop to let the user grant it (the desktop may show its own prompt).
    virtual void request(Permission permission) = 0;
    /// Shows the place where the user grants it.
    virtual void openSettings(Permission permission) = 0;
};

} // namespace vantrel
