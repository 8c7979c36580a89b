// Platform/X11Desktop/X11Desktop.h: the real desktop of an X11 session, assembled from the X11, AT-SPI and Qt
// services.
#pragma once

#include "Platform/Desktop.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vantrel {

class ATSPIAccessibility;
class InputSource;
class PermissionChecks;
class QtDesktopServices;
class SecretServiceStore;
class SteadyClock;
class TesseractRecognizer;
class X11Windows;
class X11Workspace;
class XCBScreenCapture;
class XTestInputSink;

/// Owns every service of the desktop of the display named by `DISPLAY` and gives the `Desktop` view of
/// them. Listening to input and the permission checks are made by their own code and handed in here
/// (they must outlive this object). Without a display the desktop still works, as one without windows,
/// applications or elements whose input posts all report the display connection lost.
/// Made and destroyed on the GUI thread, where a `QApplication` runs (the clipboard, screens and
/// dialogs belong to it). Thread: the view's services are each usable from any thread.
class X11Desktop {
public:
    X11Desktop(InputSource& inputSource, PermissionChecks& permissions);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    [[nodiscard]] Desktop desktop();
    /// The resource-id base of the input posting connection: the listener leaves out every XTEST event
    /// sent with it, which is how the program's own input is told from the user's. Absent without a
    /// display.
    [[nodiscard]] std::optional<std::uint32_t> ownInputClientBase() const;

private:
    class LostInput;

    InputSource& m_inputSource;
    PermissionChecks& m_permissions;
    std::unique_ptr<X11Windows> m_windows; // null without a display
    std::unique_ptr<X11Workspace> m_workspace;
    std::unique_ptr<ATSPIAccessibility> m_accessibility;
    std::unique_ptr<XTestInputSink> m_input; // null without a display
    std::unique_ptr<LostInput> m_lostInput;
    std::unique_ptr<XCBScreenCapture> m_capture;
    std::unique_ptr<TesseractRecognizer> m_recognizer;
    std::unique_ptr<SecretServiceStore> m_secrets;
    std::unique_ptr<SteadyClock> m_clock;
    std::unique_ptr<QtDesktopServices> m_qt;
};

} // namespace vantrel
