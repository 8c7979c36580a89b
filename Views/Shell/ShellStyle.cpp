// Views/Shell/ShellStyle.cpp: role-coloured labels and the recolouring walk.
#include "Views/Shell/ShellStyle.h"

#include "Widgets/Controls/Card.h"
#include "Widgets/Controls/DashedEmptyState.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/PanelHeading.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QVariant>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>

namespace vantrel {
namespace {

constexpr const char* kRoleProperty = "vantrelTextRole";

void restyleOne(QWidget& widget, const Palette& palette) {
    if (auto* card = qobject_cast<Card*>(&widget)) return card->setViewPalette(palette);
    if (auto* button = qobject_cast<VantrelButton*>(&widget)) return button->setViewPalette(palette);
    if (auto* icon = qobject_cast<IconButton*>(&widget)) return icon->setViewPalette(palette);
    if (auto* field = qobject_cast<FieldFrame*>(&widget)) return field->setViewPalette(palette);
    if (auto* muted = qobject_cast<MutedText*>(&widget)) return muted->setViewPalette(palette);
    if (auto* heading = qobject_cast<PanelHeading*>(&widget)) return heading->setViewPalette(palette);
    if (auto* empty = qobject_cast<DashedEmptyState*>(&widget)) return empty->setViewPalette(palette);
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QVariant role = label->property(kRoleProperty);
        if (role.isValid()) setLabelColor(*label, roleColor(static_cast<TextRole>(role.toInt()), palette));
    }
}

} // namespace

QColor roleColor(TextRole role, const Palette& palette) {
    switch (role) {
    case TextRole::text:
        return palette.text;
    case TextRole::muted:
        return palette.muted;
    case TextRole::attention:
        return attentionColor();
    case TextRole::danger:
        return dangerColor();
    }
    return palette.text;
}

QLabel* styledLabel(const QString& text, int pixelSize, QFont::Weight weight, TextRole role,
                    const Palette& palette, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(uiFont(pixelSize, weight));
    label->setProperty(kRoleProperty, static_cast<int>(role));
    setLabelColor(*label, roleColor(role, palette));
    return label;
}

void setWindowColor(QWidget& widget, const QColor& color) {
    QPalette colors = widget.palette();
    colors.setColor(QPalette::Window, color);
    widget.setPalette(colors);
}

void restyleTree(QWidget& root, const Palette& palette) {
    restyleOne(root, palette);
    // Panel headings and empty states recolour their own parts; their children are skipped.
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<PanelHeading*>(child) || qobject_cast<DashedEmptyState*>(child)) {
            restyleOne(*child, palette);
            continue;
        }
        restyleTree(*child, palette);
    }
    root.update();
}

void paintHeaderBackground(QWidget& header, const Palette& palette) {
    QPainter painter(&header);
    painter.fillRect(header.rect(), palette.surface);
    painter.fillRect(QRect(0, header.height() - 1, header.width(), 1), palette.border);
}

} // namespace vantrel
