// Widgets/Controls/VantrelNumberField.h: a field that shows and edits one number in the user's locale.
#pragma once

#include "Widgets/Controls/VantrelTextField.h"

class QLineEdit;

namespace vantrel {

/// A one-line field bound to a number through the locale's number format, which both shows and reads
/// it. An edit is read on Return and when the field loses focus: a finite number is written (the field
/// then shows it formatted) and emitted as `valueEdited`; text that does not read as a finite number
/// writes nothing and the value stays. A change of the locale reformats the shown value. GUI thread.
class VantrelNumberField : public FieldFrame {
    Q_OBJECT

public:
    VantrelNumberField(const QString& placeholder, double value, const Palette& palette,
                       QWidget* parent = nullptr);

    [[nodiscard]] double value() const { return m_value; }
    /// Sets and shows the value without emitting `valueEdited`.
    void setValue(double value);
    [[nodiscard]] QLineEdit* editor() const { return m_line; }

Q_SIGNALS:
    void valueEdited(double value);

protected:
    void editorLostFocus() override;
    void changeEvent(QEvent* event) override;

private:
    void readEdit();
    void showValue();

    QLineEdit* m_line;
    double m_value;
};

} // namespace vantrel
