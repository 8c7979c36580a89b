// Views/Home/PermissionCard.cpp: the permission buttons and their card.
#include "Views/Home/PermissionCard.h"

#include "App/AppModel.h"
#include "App/DesktopServices.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

void showPermissionState(VantrelButton& button, bool granted, const Palette& palette) {
    button.setSymbol(granted ? "checkmark.circle.fill" : "circle");
    button.setLabelColor(granted ? readyColor() : palette.text);
    button.setEnabled(!granted);
}

PermissionButtons::PermissionButtons(AppModel& model, DesktopServices& desktop, const ViewContext& context,
                                     QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(context) {
    const Palette& palette = context.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    m_accessibility = new VantrelButton(QStringLiteral("Accessibility"), palette, ButtonKind::outline,
                                        ButtonSize::small, this);
    m_accessibility->setToolTip(
        QStringLiteral("Lets Vantrel find buttons and fields and click or type into them."));
    m_inputMonitoring = new VantrelButton(QStringLiteral("Input Monitoring"), palette, ButtonKind::outline,
                                          ButtonSize::small, this);
    m_inputMonitoring->setToolTip(
        QStringLiteral("Lets Vantrel record your clicks and typing, and stop a run with Esc."));
    m_checkAgain =
        new VantrelButton(QStringLiteral("Check again"), palette, ButtonKind::ghost, ButtonSize::small, this);
    row->addWidget(m_accessibility);
    row->addWidget(m_inputMonitoring);
    row->addWidget(m_checkAgain);
    row->addStretch(1);
    connect(m_accessibility, &VantrelButton::clicked, this, [&desktop] {
        desktop.requestAccessibility();
        desktop.openAccessibilitySettings();
    });
    connect(m_inputMonitoring, &VantrelButton::clicked, this, [&desktop] {
        desktop.requestInputMonitoring();
        desktop.openInputMonitoringSettings();
    });
    connect(m_checkAgain, &VantrelButton::clicked, this, [this] { m_model.refreshPermissions(); });
    connect(&model, &AppModel::permissionsChanged, this, &PermissionButtons::refresh);
    connect(&context, &ViewContext::paletteChanged, this, &PermissionButtons::refresh);
    refresh();
}

void PermissionButtons::refresh() {
    const Palette& palette = m_context.palette();
    showPermissionState(*m_accessibility, m_model.accessibilityGranted(), palette);
    showPermissionState(*m_inputMonitoring, m_model.inputMonitoringGranted(), palette);
}

PermissionCard::PermissionCard(AppModel& model, DesktopServices& desktop, const ViewContext& context,
                               QWidget* parent)
    : Card(context.palette(), 16, 10, false, parent) {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new PanelHeading(
        "hand.raised", QStringLiteral("Orvo Vantrel needs your permission to record and repeat actions"),
        std::nullopt, std::nullopt, context.palette(), context.hoverHelp(), content));
    auto* note = styledLabel(
        QStringLiteral("The desktop asks you to allow this once in Settings. Nothing leaves this computer."),
        12, QFont::Normal, TextRole::muted, context.palette(), content);
    column->addWidget(note);
    m_buttons = new PermissionButtons(model, desktop, context, content);
    column->addWidget(m_buttons);
    addContent(content);
}

} // namespace vantrel
