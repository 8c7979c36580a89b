// App/DesktopServices.h: what the model asks of the desktop platform: permissions, and later the
// recorder and the runner's driver.
#pragma once

namespace vantrel {

/// The desktop platform as the application model sees it. The application's entry supplies the real
/// one; tests supply a fake that records the calls. No check prompts the user; the requests may show
/// the system's own prompt and report nothing, so the caller reads the state again later.
///
/// Thread: GUI thread.
class DesktopServices {
public:
    DesktopServices() = default;
    virtual ~DesktopServices() = default;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    /// The process may read and act on other applications' user-interface elements.
    [[nodiscard]] virtual bool accessibilityGranted() = 0;
    /// The process may listen to input events.
    [[nodiscard]] virtual bool inputMonitoringGranted() = 0;
    /// The process may capture the screen.
    [[nodiscard]] virtual bool screenRecordingGranted() = 0;
    virtual void requestAccessibility() = 0;
    virtual void requestInputMonitoring() = 0;
    virtual void requestScreenRecording() = 0;
    /// Opens the system's settings where the permission is granted; nothing when that is impossible.
    virtual void openAccessibilitySettings() = 0;
    virtual void openInputMonitoringSettings() = 0;
    virtual void openScreenRecordingSettings() = 0;
};

} // namespace vantrel
