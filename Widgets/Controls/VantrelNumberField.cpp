// Widgets/Controls/VantrelNumberField.cpp: reading and showing the number.
#include "Widgets/Controls/VantrelNumberField.h"

#include "Widgets/Controls/FieldLogic.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLineEdit>

namespace vantrel {

VantrelNumberField::VantrelNumberField(const QString& placeholder, double value, const Palette& palette,
                                       QWidget* parent)
    : FieldFrame(palette, parent)
    , m_line(new QLineEdit(this))
    , m_value(value) {
    m_line->setFrame(false);
    m_line->setPlaceholderText(placeholder);
    m_line->setFont(uiFont(13));
    connect(m_line, &QLineEdit::returnPressed, this, &VantrelNumberField::readEdit);
    adoptEditor(*m_line);
    setFixedHeight(textFieldHeight(1, m_line->sizeHint().height()));
    showValue();
}

void VantrelNumberField::setValue(double value) {
    m_value = value;
    showValue();
}

void VantrelNumberField::editorLostFocus() {
    readEdit();
}

void VantrelNumberField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) showValue();
    FieldFrame::changeEvent(event);
}

void VantrelNumberField::readEdit() {
    const std::optional<double> number = numberFromFieldText(m_line->text(), locale());
    if (!number) return;
    m_value = *number;
    showValue();
    Q_EMIT valueEdited(m_value);
}

void VantrelNumberField::showValue() {
    m_line->setText(fieldTextFromNumber(m_value, locale()));
}

} // namespace vantrel
