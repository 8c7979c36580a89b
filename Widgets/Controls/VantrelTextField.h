// Widgets/Controls/VantrelTextField.h: the application's text field, one line or growing to six.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace vantrel {

/// A field frame: the padded, rounded background with a border in the accent while focused. Shared by
/// the text and number fields, which put their editor inside it. GUI thread.
class FieldFrame : public QWidget {
    Q_OBJECT

public:
    FieldFrame(const Palette& palette, QWidget* parent);
    [[nodiscard]] bool isFieldFocused() const { return m_focused; }
    [[nodiscard]] const Palette& viewPalette() const { return m_palette; }
    /// Repaints the frame and recolours the editor in another palette.
    void setViewPalette(const Palette& palette);

protected:
    /// Colours the editor and watches its focus.
    void adoptEditor(QWidget& editor);
    /// Called when the editor loses keyboard focus (after the frame's border changed).
    virtual void editorLostFocus() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Palette m_palette;
    QWidget* m_editor = nullptr;
    void colorEditor();

    bool m_focused = false;
};

/// Which way a text field lays out its text.
enum class TextFieldAxis { horizontal, vertical };

/// A text field in the application's look. Horizontal: exactly one line (a `QLineEdit`). Vertical: a
/// `QPlainTextEdit` that grows with its text from 1 to 6 lines (Shift+Return starts a new line).
/// `committed` is emitted on Return and again when the field loses keyboard focus, so one edit may be
/// committed twice; gaining focus and first showing emit nothing. `edited` follows every change of the
/// text. GUI thread.
class VantrelTextField : public FieldFrame {
    Q_OBJECT

public:
    VantrelTextField(const QString& placeholder, const Palette& palette,
                     TextFieldAxis axis = TextFieldAxis::horizontal, bool monospaced = false,
                     QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    /// Replaces the text without emitting `committed`.
    void setText(const QString& text);
    [[nodiscard]] TextFieldAxis axis() const { return m_axis; }
    /// The editor inside the frame: a `QLineEdit` or a `QPlainTextEdit`.
    [[nodiscard]] QWidget* editor() const;
    /// The lines a vertical field shows now (1 for a horizontal one).
    [[nodiscard]] int visibleLines() const;

Q_SIGNALS:
    void edited(const QString& text);
    void committed();

protected:
    void editorLostFocus() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();

    TextFieldAxis m_axis;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    int m_visibleLines = 1;
};

} // namespace vantrel
