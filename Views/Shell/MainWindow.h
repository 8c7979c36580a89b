// Views/Shell/MainWindow.h: the application's main window: header, notice bars, workspace and footer.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <string>

class QVBoxLayout;

namespace vantrel {

class AppModel;
class DesktopServices;
class EditorHeader;
class HomeHeader;
class HomeView;
class NoticeBar;
class SettingsDialog;
class StatusFooter;
class UiServices;
class ViewContext;

/// The main window, titled "Orvo Vantrel" in the window manager's title bar. Top to bottom: the home
/// header or the editor header, the information bar (the model's notice) above the error bar (the
/// store's last error), the workspace (Home, or a fresh editor for each selected project) and the
/// 24-high status footer. It owns no state of its own: it follows the model, the store and the theme.
///
/// Making one: create the `Settings`, the services, the `AppModel` and a `ViewContext` over the
/// model's store, then `MainWindow window(model, ui, desktop, context); window.show();`. Everything
/// must outlive the window. The window opens at 1400 × 900 (cut to the screen), applies the stored
/// theme to itself and to the application's platform controls, remembers the theme as the last light
/// or dark one when first shown and at every change, presents the settings dialog while the model's
/// `showSettings` is set, and hands itself to `ui.setMainWindow` just after it first shows, leaving no
/// field focused. A later owner may add a menu bar; the content is the central widget. GUI thread.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(AppModel& model, UiServices& ui, DesktopServices& desktop, ViewContext& context,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The header shown now: a `HomeHeader` or an `EditorHeader`.
    [[nodiscard]] QWidget* header() const { return m_header; }
    /// The workspace shown now: a `HomeView` or the selected project's `EditorView`.
    [[nodiscard]] QWidget* workspace() const { return m_workspace; }
    /// The project the editor workspace shows; empty on Home.
    [[nodiscard]] const std::string& editorTaskId() const { return m_editorTaskId; }
    [[nodiscard]] NoticeBar* infoBar() const { return m_infoBar; }
    [[nodiscard]] NoticeBar* errorBar() const { return m_errorBar; }
    [[nodiscard]] StatusFooter* footer() const { return m_footer; }
    /// The settings dialog while it is open, else null.
    [[nodiscard]] SettingsDialog* settingsDialog() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followScreen();
    void followNotices();
    void followSettings();
    void applyTheme();
    [[nodiscard]] QWidget* makeEditor(const std::string& taskId);
    /// Puts `next` in the stack's slot in place of `current`, which is discarded.
    void replaceSlot(int slot, QWidget*& current, QWidget* next);

    static constexpr int kHeaderSlot = 0;
    static constexpr int kWorkspaceSlot = 3;

    AppModel& m_model;
    UiServices& m_ui;
    DesktopServices& m_desktop;
    ViewContext& m_context;
    QVBoxLayout* m_stack;
    QWidget* m_header = nullptr;
    QWidget* m_workspace = nullptr;
    std::string m_editorTaskId;
    NoticeBar* m_infoBar;
    NoticeBar* m_errorBar;
    StatusFooter* m_footer;
    QPointer<SettingsDialog> m_settings;
    bool m_shown = false;
};

} // namespace vantrel
