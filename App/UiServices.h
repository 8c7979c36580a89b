// App/UiServices.h: what the model asks of the window system: file panels, alerts, the main window.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

/// An open panel: the files the user may choose and the line shown above them.
struct OpenPanelRequest {
    std::string message;
    /// A name filter such as "JSON files (*.json)"; empty for any file.
    std::string nameFilter;
    bool multipleFiles = false;
    friend bool operator==(const OpenPanelRequest&, const OpenPanelRequest&) = default;
};

/// A save panel with the name proposed in its file-name field.
struct SavePanelRequest {
    std::string proposedName;
    /// A name filter such as "JSON files (*.json)"; empty imposes no file type.
    std::string nameFilter;
    friend bool operator==(const SavePanelRequest&, const SavePanelRequest&) = default;
};

/// A modal alert: a message, an informative text and its buttons, first button the default.
struct AlertRequest {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons;
    friend bool operator==(const AlertRequest&, const AlertRequest&) = default;
};

/// The window system as the application model sees it. The application's entry supplies the real one
/// (widgets and platform code live there); tests supply a fake that records the calls. Every call is
/// modal and returns the user's answer.
///
/// Thread: GUI thread.
class UiServices : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~UiServices() override = default;

    /// Shows an open panel; the chosen files (absolute paths) in the order given, empty when cancelled.
    virtual std::vector<std::string> chooseFilesToOpen(const OpenPanelRequest& request) = 0;
    /// Shows a save panel; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFileToSave(const SavePanelRequest& request) = 0;
    /// Shows a modal alert; the index of the chosen button, or nothing when it was closed otherwise.
    virtual std::optional<std::size_t> showAlert(const AlertRequest& request) = 0;
    /// Puts the main window away (a recording keeps it out of the way).
    virtual void hideMainWindow() = 0;
    /// Shows the main window again and brings the application forward.
    virtual void showMainWindow() = 0;

    /// The main window once the window shell has handed it over; none before that and once the window
    /// is gone (it is held weakly).
    [[nodiscard]] QObject* mainWindow() const { return m_mainWindow.data(); }
    /// Called once by the window shell, shortly after the main window first shows its content.
    void setMainWindow(QObject* window) { m_mainWindow = window; }

private:
    QPointer<QObject> m_mainWindow;

Q_SIGNALS:
    /// The application became the active one (the user came back to it).
    void applicationBecameActive();
};

} // namespace vantrel
