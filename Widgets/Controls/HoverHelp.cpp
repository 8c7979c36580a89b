// Widgets/Controls/HoverHelp.cpp: the switch and the tooltips that follow it.
#include "Widgets/Controls/HoverHelp.h"

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

namespace vantrel {
namespace {

// The text lives on the widget, so a second call replaces it and the one connection keeps serving.
constexpr const char* kTextProperty = "vantrelHoverHelpText";

void showOrHide(QWidget& widget, bool on) {
    widget.setToolTip(on ? widget.property(kTextProperty).toString() : QString());
}

} // namespace

HoverHelp::HoverHelp(bool on, QObject* parent)
    : QObject(parent)
    , m_on(on) {}

void HoverHelp::setOn(bool on) {
    if (on == m_on) return;
    m_on = on;
    Q_EMIT switched(on);
}

void setHoverHelp(QWidget& widget, const QString& text, const HoverHelp& help) {
    const bool connected = widget.property(kTextProperty).isValid();
    widget.setProperty(kTextProperty, text);
    if (!connected) {
        QWidget* target = &widget;
        QObject::connect(&help, &HoverHelp::switched, target, [target](bool on) { showOrHide(*target, on); });
    }
    showOrHide(widget, help.isOn());
}

} // namespace vantrel
