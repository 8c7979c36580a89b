// Entry/QtUiServices.h: the window-system services of the application over Qt Widgets.
#pragma once

#include "App/UiServices.h"

#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <optional>

namespace vantrel {

/// File dialogs, message boxes and the main window, for the application model. Every call is modal
/// over the main window. Emits `applicationBecameActive` each time the application becomes the active
/// one, so the model reads the permissions again when the user comes back from granting one.
/// Thread: GUI thread, with a `QApplication`.
class QtUiServices final : public UiServices {
    Q_OBJECT

public:
    explicit QtUiServices(QObject* parent = nullptr);

    /// The main window handed over with `setMainWindow`: the dialogs belong to it and
    /// `hideMainWindow` and `showMainWindow` act on it; null before it is handed over and once it is gone.
    [[nodiscard]] QWidget* window() const { return qobject_cast<QWidget*>(mainWindow()); }

    /// An open dialog captioned with the request's message, offering the name filter (and any file).
    std::vector<std::string> chooseFilesToOpen(const OpenPanelRequest& request) override;
    /// A save dialog with the proposed name; a name typed without an extension gets the filter's
    /// extension (".json" for the JSON filter).
    std::optional<std::string> chooseFileToSave(const SavePanelRequest& request) override;
    /// A warning box with the message, the informative text and the buttons left to right in
    /// the request's order, the first the default and a "Cancel" button the one Esc presses.
    std::optional<std::size_t> showAlert(const AlertRequest& request) override;
    /// Hides the main window; the floating panels stay. Its place and size on screen are kept.
    void hideMainWindow() override;
    /// Shows the main window (restored when minimised), raises it and asks for the focus; a window
    /// manager may refuse the focus, the window is still shown. A window this object hid comes back at
    /// the place and size it had, unless it was maximised or full screen, which it stays.
    void showMainWindow() override;

private:
    /// The window's frame position and its size when it was last hidden here; nothing once shown again.
    std::optional<QRect> m_placeBeforeHiding;
};

} // namespace vantrel
