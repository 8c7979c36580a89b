// Platform/Qt/QtDesktopServices.h: the desktop services that belong to Qt's GUI thread: alerts, the
// clipboard and the screens.
#pragma once

#include "Platform/Clipboard.h"
#include "Platform/Dialogs.h"
#include "Platform/Screens.h"

#include <memory>

class QObject;

namespace vantrel {

/// Alerts (Qt widgets), the message box, the clipboard (`QClipboard`, which serves the selection and
/// hands it to a clipboard manager when the program ends) and the screens (`QScreen`). Made on the GUI
/// thread, where a `QApplication` runs; every call from another thread is a blocking queued call to
/// that thread, and a call on the GUI thread itself runs at once. An alert's wait also wakes on the
/// stop token: the alert is closed on the GUI thread (or never shown when the stop came first) and
/// `Cancelled` thrown at once. Thread: any.
class QtDesktopServices final : public Dialogs, public Clipboard, public Screens {
public:
    QtDesktopServices();
    ~QtDesktopServices() override;

    bool isProgramHidden() override;
    void activateProgram() override;
    void hideProgram() override;
    /// A modal dialog with the title in bold, the message, the field (keyboard focus on it) and the
    /// buttons in order, the first the default; above every window when `floating`.
    AlertAnswer runAlert(const Alert& alert, std::stop_token stop) override;

    std::optional<std::string> text() override;
    void setText(std::string_view text) override;

    std::vector<ScreenInfo> screens() override;
    std::optional<ScreenInfo> mainScreen() override;

private:
    std::unique_ptr<QObject> m_context; // lives on the GUI thread; queued calls go through it
};

} // namespace vantrel
