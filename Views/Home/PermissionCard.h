// Views/Home/PermissionCard.h: the buttons that ask for the two desktop permissions, and the card that
// holds them on Home.
#pragma once

#include "Widgets/Controls/Card.h"

#include <QtWidgets/QWidget>

namespace vantrel {

class AppModel;
class DesktopServices;
class VantrelButton;
class ViewContext;

/// Shows one permission's state on a button: "checkmark.circle.fill" and the whole label in the ready
/// green, disabled, while granted; "circle" in the text colour, enabled, while not.
void showPermissionState(VantrelButton& button, bool granted, const Palette& palette);

/// "Accessibility", "Input Monitoring" (each asks for its permission and opens the place where it is
/// granted; disabled while granted) and "Check again" (reads both flags again; never disabled). The
/// granted states follow the model's flags. GUI thread.
class PermissionButtons : public QWidget {
    Q_OBJECT

public:
    PermissionButtons(AppModel& model, DesktopServices& desktop, const ViewContext& context,
                      QWidget* parent = nullptr);
    [[nodiscard]] VantrelButton* accessibilityButton() const { return m_accessibility; }
    [[nodiscard]] VantrelButton* inputMonitoringButton() const { return m_inputMonitoring; }
    [[nodiscard]] VantrelButton* checkAgainButton() const { return m_checkAgain; }

private:
    void refresh();

    AppModel& m_model;
    const ViewContext& m_context;
    VantrelButton* m_accessibility;
    VantrelButton* m_inputMonitoring;
    VantrelButton* m_checkAgain;
};

/// The card Home shows while a permission is missing: a heading, a note and the permission buttons.
class PermissionCard : public Card {
    Q_OBJECT

public:
    PermissionCard(AppModel& model, DesktopServices& desktop, const ViewContext& context,
                   QWidget* parent = nullptr);
    [[nodiscard]] PermissionButtons* buttons() const { return m_buttons; }

private:
    PermissionButtons* m_buttons;
};

} // namespace vantrel
