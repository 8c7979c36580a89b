// Platform/X11/Permissions.h: the desktop permissions as this desktop has them: the accessibility bus's
// switch and what the X display offers.
#pragma once

#include "Platform/PermissionChecks.h"

#include <optional>
#include <string>

namespace vantrel {

/// Reads the permissions from the desktop each time, remembering nothing:
/// - accessibility: the accessibility bus answers and its `org.a11y.Status` `IsEnabled` is true;
/// - input monitoring: the X display offers RECORD and XTEST;
/// - screen recording: the X display can be opened.
/// Without an X display (Wayland alone) none is granted. Requesting accessibility switches the bus's
/// `IsEnabled` on (the desktop has no grant prompt; this is the session's own switch); the other
/// requests do nothing. The settings open in the desktop's control centre when one is installed and
/// otherwise nothing happens. Thread: the GUI thread.
class Permissions final : public PermissionChecks {
public:
    /// Over the display (the environment's `DISPLAY` when none is named) and the session bus of the
    /// environment.
    explicit Permissions(std::optional<std::string> display = std::nullopt);

    [[nodiscard]] bool isGranted(Permission permission) override;
    void request(Permission permission) override;
    void openSettings(Permission permission) override;

private:
    std::optional<std::string> m_display;
};

} // namespace vantrel
