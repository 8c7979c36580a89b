// Views/Settings/SettingsDialog.h: the settings dialog: drafts of five settings, the permissions and a
// validating Save.
#pragma once

#include "Views/Settings/SettingsLogic.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vantrel {

class AppModel;
class DesktopServices;
class PermissionButtons;
class VantrelButton;
class VantrelTextField;
class ViewContext;
struct ThemeOption;

/// One theme of the grid: four swatches of the theme's own palette and its name, outlined in the
/// accent when it is the draft's theme. Drawn in the stored theme's colours, not the draft's.
class ThemeTile : public QAbstractButton {
    Q_OBJECT

public:
    ThemeTile(const ThemeOption& option, const ViewContext& context, QWidget* parent = nullptr);
    [[nodiscard]] const std::string& key() const { return m_key; }
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_key;
    QString m_name;
    std::vector<QColor> m_swatches;
    const ViewContext& m_context;
    bool m_selected = false;
};

/// The settings dialog: window-modal, on the surface colour, 460 wide and as high as
/// settingsDialogHeight gives for its screen, set each time it is shown; its form scrolls above Save and
/// Cancel.
/// The drafts are loaded from the stored settings when it is made; Save (the default, Return) checks
/// them, stores all five and closes, or shows why not and stays open; Cancel (Esc) closes and stores
/// nothing. The permission buttons act at once. GUI thread.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(AppModel& model, DesktopServices& desktop, ViewContext& context,
                   QWidget* parent = nullptr);

    [[nodiscard]] const SettingsDrafts& drafts() const { return m_drafts; }
    /// Checks the drafts; stores them and closes when they hold, else shows the message.
    void save();
    /// The message of the last failed Save, empty when none.
    [[nodiscard]] QString errorText() const;

    [[nodiscard]] QComboBox* editorPicker() const { return m_editor; }
    [[nodiscard]] VantrelTextField* gapField() const { return m_gap; }
    [[nodiscard]] VantrelTextField* depthField() const { return m_depth; }
    [[nodiscard]] QCheckBox* toolbarToggle() const { return m_toolbar; }
    [[nodiscard]] const std::vector<ThemeTile*>& themeTiles() const { return m_tiles; }
    [[nodiscard]] QLabel* zeroGapWarning() const { return m_zeroWarning; }
    [[nodiscard]] QLabel* errorLabel() const { return m_error; }
    [[nodiscard]] PermissionButtons* permissionButtons() const { return m_permissions; }
    [[nodiscard]] VantrelButton* screenRecordingButton() const { return m_screenRecording; }
    [[nodiscard]] VantrelButton* saveButton() const { return m_save; }
    [[nodiscard]] VantrelButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel* versionLabel() const { return m_version; }

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showDrafts();
    void fitScreen();
    void refreshScreenRecording();

    DesktopServices& m_desktop;
    ViewContext& m_context;
    SettingsDrafts m_drafts;
    QWidget* m_form;
    QWidget* m_footer;
    QComboBox* m_editor;
    VantrelTextField* m_gap;
    VantrelTextField* m_depth;
    QCheckBox* m_toolbar;
    std::vector<ThemeTile*> m_tiles;
    QLabel* m_zeroWarning;
    QLabel* m_error;
    QLabel* m_version;
    PermissionButtons* m_permissions;
    VantrelButton* m_screenRecording;
    VantrelButton* m_save;
    VantrelButton* m_cancel;
};

} // namespace vantrel
